#pragma once

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"

namespace ht {

class EnemyManager;
class GameObject;

// The level-wide mechanisms the wave controller runs for many zombies at once, on the same
// object as EnemyManager: the portal's teleport, Slow Time, the lessons' freeze of the
// zombies in play, and the levitating zombies' hum across a pause. The in-game screens and
// the portal reach it through named calls on that object.
class LevelMechanics : public BehaviourOf<LevelMechanics>, public Singleton<LevelMechanics> {
 public:
  // Below the portal object.
  static constexpr std::string_view kPortalIdlePath = "AnimationHolder/PortalIdle";
  static constexpr std::string_view kPortalDeathParticlePath =
      "AnimationHolder/PortalDeathParticle";
  static constexpr std::string_view kDefaultSlowTimeTintPath = "SlowTimeTint";
  static constexpr std::string_view kSlowTimeTintEnterState = "SlowTimeTintEnter";
  static constexpr std::string_view kSlowTimeTintExitState = "SlowTimeTintExit";
  // The portal's timings, seconds of game time from the zombie's entry.
  static constexpr float kHideDelay = 0.2f;
  static constexpr float kHiddenBeforeIdleOff = 1.0f;
  static constexpr float kIdleOffBeforeMove = 0.3f;
  static constexpr float kExitBeforeShow = 1.0f;
  static constexpr float kShowBeforeParticleOff = 1.25f;
  // Below this the exit row is the lower one, where a zombie walks behind the field's
  // front objects: its depth drops by kLowExitDepthDrop.
  static constexpr float kLowExitY = -2.0f;
  static constexpr float kLowExitDepthDrop = 4.0f;
  static constexpr float kSlowTimeScale = 0.25f;

  LevelMechanics();

  // slowTimeTint="Path": the scene object that tints the field during Slow Time.
  void Configure(const Properties& p) override;
  // Before the first frame: where the portal stands when its start row has no free column.
  void Start() override;

  // Started on the portal by its Portal behaviour when `zombie` enters it.
  Routine RespawnPortal(GameObject& portal, GameObject& zombie);

  // Slow Time: the button sends "SlowAnimatorsRoutine"; both names start the routine.
  void SlowAnimators();
  Routine SlowAnimatorsRoutine();

  // false freezes the current wave's zombies in play and makes them untouchable.
  void FreezePresentEnemiesForTutorial(bool enable);

  void StopAllLevitatingSounds();
  void ContinueAllLevitatingSounds();
  void CancelShouldContinueOnContinuousSounds();

 private:
  EnemyManager* Manager() const;
  void ShowTint(bool on);

  std::string slowTimeTintPath_{kDefaultSlowTimeTintPath};
  float portalHomeX_ = 0;
  bool portalHomeKnown_ = false;
};

}  // namespace ht
