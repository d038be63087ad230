#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace ht {

struct AnimState {
  std::string name;
  float speed = 1;
  AnimationClip clip;
};

struct AnimCondition {
  std::string parameter;
  bool value = true;
};

// Leaves `from` for `to` when every condition holds and, with `onEnd`, the clip has run
// to its end (a looping clip: its first loop).
struct AnimTransition {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  // state index; any state but `to` itself when kAnyState
  int to = 0;
  bool onEnd = false;
  std::vector<AnimCondition> conditions;
};

// The states, bool parameters and transitions of one animator controller file
// (format: assets/anims/README.md). Immutable once loaded; animators share it.
class AnimatorController {
 public:
  AnimatorController() = default;

  // Parses a controller file's text. `where` names it in log lines. A damaged file is
  // logged and yields an empty controller; a damaged element is logged with its line and
  // skipped, the rest still loads.
  static AnimatorController FromXml(std::string_view text, std::string where);

  const std::string& where() const { return where_; }
  bool empty() const { return states_.empty(); }
  const std::vector<AnimState>& states() const { return states_; }
  const std::vector<AnimTransition>& transitions() const { return transitions_; }
  // Declared bool parameters with their starting values, in file order.
  const std::vector<std::pair<std::string, bool>>& parameters() const { return parameters_; }

  // Index of the named state, -1 when there is none.
  int FindState(std::string_view name) const;
  bool HasParameter(std::string_view name) const;
  // The state an animator enters when enabled; -1 for an empty controller.
  int defaultState() const { return states_.empty() ? -1 : defaultState_; }
  // The file's clock for its animators (an animator's own setting wins): curtains and
  // popups shown over a paused game say so once here instead of in every scene.
  bool unscaledTime() const { return unscaledTime_; }

 private:
  friend class ControllerParser;

  std::string where_;
  std::vector<AnimState> states_;
  std::vector<AnimTransition> transitions_;
  std::vector<std::pair<std::string, bool>> parameters_;
  int defaultState_ = 0;
  bool unscaledTime_ = false;
};

}  // namespace ht
