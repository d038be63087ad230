#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Behaviour.h"

namespace ht {

class AnimationSystem;

// Plays the states of an animator controller on its object and the object's children:
// tracks write transforms, tints, active flags and sprites; events call operations by
// name on the animator's own object. Advanced once a frame in the "animators" phase.
//
// Each time it becomes enabled it enters the default state, unless a state was played
// while it was off: that one is kept (an object may be told what to play just before it
// is shown). Bool parameters keep their values across disabling.
//
// Events may play states, deactivate or destroy objects: the rest of that step's events
// of the old state are dropped. Like every other callback they must leave freeing to the
// runtime's deferred calls (Destroy, LoadScene), never LoadSceneNow.
class Animator : public BehaviourOf<Animator> {
 public:
  enum class UpdateMode {
    Normal,        // game time: stretches with the time scale, stands still at 0
    UnscaledTime,  // real time, whatever the time scale (curtains, popups over a pause)
  };

  Animator() = default;
  // Copies the settings (controller, mode, speed, bools), not the play position.
  Animator(const Animator& other);
  ~Animator() override;

  // controller="Name" (assets/anims/Name.xml), updateMode="Normal|UnscaledTime",
  // speed="1", defaultState="State" (else the controller's own).
  void Configure(const Properties& p) override;
  void OnEnable() override;
  void OnDisable() override;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  // Through AnimatorLibrary: the file is read once for all animators that name it.
  void SetController(const std::string& name);
  const AnimatorController* controller() const { return settings_.controller.get(); }
  const std::string& controllerName() const { return settings_.controllerName; }

  // Plays the state from its start unless it is already the current one.
  void Play(std::string_view state);
  // Plays the state from `normalizedTime` (0 = its start) even if it is the current one.
  // There is one layer: 0 (or -1, "the layer that has it").
  void Play(std::string_view state, int layer, float normalizedTime);

  float speed() const { return settings_.speed; }
  void SetSpeed(float speed);
  // The animator's own mode when set, else its controller's, else Normal.
  UpdateMode updateMode() const;
  void SetUpdateMode(UpdateMode mode) { settings_.updateMode = mode; }
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  bool HasState(std::string_view name) const;
  bool IsInState(std::string_view name) const;
  // "" before any state was entered (or with an empty controller).
  const std::string& currentStateName() const;
  // Time in the current state over its length; a looping state counts its loops (1.5 is
  // halfway through the second), a finished one stays at 1 or more.
  float normalizedTime() const;
  // Whether a step at this time scale may still move anything: enabled, its clock running,
  // and its state looping or not yet at its end. The window stops drawing without it.
  bool CanChange(float timeScale) const;

 private:
  friend class AnimationSystem;

  // Settings, copied with the behaviour.
  struct Settings {
    std::shared_ptr<const AnimatorController> controller;
    std::string controllerName;
    std::string defaultState;  // overrides the controller's default when set
    std::optional<UpdateMode> updateMode;
    float speed = 1;  // = 1 // times each state's own speed
    std::vector<std::pair<std::string, bool>> bools;
  };

  // The frame's step: transitions, then time, pose and events.
  void Tick();
  void Advance(double seconds);
  void Enter(int state, double time);
  void EnterDefault();
  void CheckTransitions();
  bool Finished() const;
  double SampleTime() const;
  // False when the animator must stop this step (gone, switched state, disabled).
  bool ApplyPose(const AnimationClip& clip, uint64_t generation);
  void FireEvents(const AnimationClip& clip, double from, double to, bool inclusive,
                  uint64_t generation);
  bool StillPlaying(uint64_t generation) const;
  void WarnOnce(const std::string& key, const std::string& line);
  std::string Describe() const;

  Settings settings_;

  int state_ = -1;
  double time_ = 0;          // seconds into the current state, its speed applied
  bool fresh_ = false;       // entered and not yet advanced: an event at its start is due
  uint64_t generation_ = 0;  // bumps on every entry and disable; stops a running step
  bool on_ = false;          // enabled on an active object, registered with the system
  bool playedWhileOff_ = false;
  AnimationSystem* system_ = nullptr;
  uint64_t serial_ = 0;
  std::vector<std::string> warned_;
};

}  // namespace ht
