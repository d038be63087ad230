/*
 * Steps an object through the states of a shared controller, one step per frame. Enabling
 * registers the animator with the animation system, whose Tick hands a clock delta to Advance:
 * take at most one transition, move the state time, write the pose, then fire the events the step
 * passed. A non-negative state_ is an index into the current controller, so code that checks it
 * may use the controller without a null test. Track writes and events can run game code that
 * re-enters this object, so each entry, controller change and disable bumps generation_, and the
 * running step stops once its saved number no longer matches.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"

namespace ht {
namespace {

// State time sums float frame steps; an event or an end this close counts as reached,
// so a 0.5 s event fires on frame 30 at 60 frames a second, not on frame 31.
constexpr double kTimeEpsilon = 1e-5;
// A looping clip crossed more often than this in one step only fires the last loops'
// events (a huge speed on a tiny clip would otherwise flood the frame).
constexpr int64_t kMaxLoopsPerStep = 64;

}  // namespace

// Registration, state and warnings start from the member defaults. If system_ and serial_ were
// copied too, destroying the copy would remove the original's entry.
Animator::Animator(const Animator& other)
    : BehaviourOf<Animator>(other), settings_(other.settings_) {}

Animator::~Animator() {
  // system_ is set only while registered, so this covers an animator destroyed without a disable
  // first.
  if (system_) system_->Remove(serial_);
}

void Animator::Configure(const Properties& p) {
  // The controller comes first because the defaultState check below looks the name up in it.
  if (p.Has("controller")) SetController(p.GetString("controller"));
  if (p.Has("updateMode")) {
    const std::string mode = p.GetString("updateMode");
    if (mode == "Normal")
      settings_.updateMode = UpdateMode::Normal;
    else if (mode == "UnscaledTime")
      settings_.updateMode = UpdateMode::UnscaledTime;
    else
      Log::Warn(p.Where() + ": updateMode=\"" + mode +
                "\" is not Normal or UnscaledTime; the controller's mode is used");
  }
  SetSpeed(p.GetFloat("speed", settings_.speed));
  if (p.Has("defaultState")) {
    settings_.defaultState = p.GetString("defaultState");
    // An unknown name is only reported; EnterDefault then falls back to the controller's own
    // default.
    if (!HasState(settings_.defaultState))
      Log::Warn(p.Where() + ": defaultState \"" + settings_.defaultState + "\" is not a state of " +
                (controller() ? controller()->where() : std::string("the (missing) controller")));
  }
}

void Animator::SetController(const std::string& name) {
  SetController(AnimatorLibrary::Get().Load(name));
  // Must follow the call above, which clears controllerName.
  settings_.controllerName = name;
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  settings_.controller = std::move(controller);
  settings_.controllerName.clear();
  // Bools restart from the new controller's declared values; anything set earlier is lost.
  settings_.bools.clear();
  if (settings_.controller) settings_.bools = settings_.controller->parameters();
  state_ = -1;
  playedWhileOff_ = false;  // it named a state of the old controller
  // Needed even when no state is entered below, so a step still walking the old clip stops.
  ++generation_;
  if (on_) EnterDefault();
}

void Animator::SetSpeed(float speed) {
  // Negative, NaN and infinite speeds all become 0, which freezes the state.
  settings_.speed = std::isfinite(speed) && speed > 0 ? speed : 0;
}

void Animator::OnEnable() {
  system_ = &gameObject().runtime()->animation();
  serial_ = system_->Add(*this);
  on_ = true;
  if (!playedWhileOff_) EnterDefault();
  // The kept state counts for one enable only; the next one enters the default again.
  playedWhileOff_ = false;
}

void Animator::OnDisable() {
  if (system_) system_->Remove(serial_);
  system_ = nullptr;
  on_ = false;
  // on_ alone would miss an event that disables and re-enables the animator: on_ is true again by
  // then, but the number has changed.
  ++generation_;
}

void Animator::EnterDefault() {
  const AnimatorController* c = controller();
  int s = c ? c->defaultState() : -1;
  if (c && !settings_.defaultState.empty()) {
    const int chosen = c->FindState(settings_.defaultState);
    if (chosen >= 0) s = chosen;
  }
  if (s >= 0)
    Enter(s, 0);
  else
    state_ = -1;
}

void Animator::Enter(int state, double time) {
  state_ = state;
  time_ = time;
  fresh_ = true;
  ++generation_;
}

void Animator::Play(std::string_view state) {
  const int s = controller() ? controller()->FindState(state) : -1;
  if (s < 0) {
    WarnOnce("state:" + std::string(state),
             Describe() + ": no state \"" + std::string(state) + "\" to play");
    return;
  }
  // Applies only while enabled. When off, the same state is entered again and marked, so that
  // enabling does not replace it with the default.
  if (on_ && s == state_) return;
  Enter(s, 0);
  if (!on_) playedWhileOff_ = true;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  if (layer != 0 && layer != -1) {
    WarnOnce("layer:" + std::to_string(layer),
             Describe() + ": there is no layer " + std::to_string(layer) + "; only layer 0");
    return;
  }
  const int s = controller() ? controller()->FindState(state) : -1;
  if (s < 0) {
    WarnOnce("state:" + std::string(state),
             Describe() + ": no state \"" + std::string(state) + "\" to play");
    return;
  }
  const double n = std::isfinite(normalizedTime) && normalizedTime > 0 ? normalizedTime : 0.0;
  // On a 2 s clip 0.5 starts at 1 s, and 1.5 starts at 3 s, halfway through the second loop if it
  // loops. Negative or non-finite input starts at 0.
  Enter(s, n * controller()->states()[s].clip.length);
  if (!on_) playedWhileOff_ = true;
}

void Animator::SetBool(std::string_view name, bool value) {
  for (auto& [n, v] : settings_.bools)
    if (n == name) {
      v = value;
      return;
    }
  WarnOnce("bool:" + std::string(name),
           Describe() + ": bool \"" + std::string(name) + "\" is not declared by the controller");
  // Kept despite the warning, so GetBool and transitions see the value until the controller is
  // replaced.
  settings_.bools.emplace_back(std::string(name), value);
}

bool Animator::GetBool(std::string_view name) const {
  for (const auto& [n, v] : settings_.bools)
    if (n == name) return v;
  // An undeclared bool reads as false, so a condition asking for false holds on it.
  return false;
}

Animator::UpdateMode Animator::updateMode() const {
  if (settings_.updateMode) return *settings_.updateMode;
  return controller() && controller()->unscaledTime() ? UpdateMode::UnscaledTime
                                                      : UpdateMode::Normal;
}

bool Animator::HasState(std::string_view name) const {
  return controller() && controller()->FindState(name) >= 0;
}

bool Animator::IsInState(std::string_view name) const {
  return state_ >= 0 && controller()->states()[state_].name == name;
}

const std::string& Animator::currentStateName() const {
  static const std::string kNone;
  return state_ >= 0 ? controller()->states()[state_].name : kNone;
}

float Animator::normalizedTime() const {
  if (state_ < 0) return 0;
  const float length = controller()->states()[state_].clip.length;
  if (length <= 0) return fresh_ ? 0.0f : 1.0f;
  return static_cast<float>(time_ / length);
}

bool Animator::CanChange(float timeScale) const {
  if (!on_ || !controller() || state_ < 0) return false;
  if (updateMode() == UpdateMode::Normal && timeScale <= 0) return false;
  if (settings_.speed == 0) return false;
  // A fresh state counts even when entered at its end, since its pose has yet to be written.
  return fresh_ || controller()->states()[state_].clip.loop || !Finished();
}

bool Animator::Finished() const {
  const float length = controller()->states()[state_].clip.length;
  // A clip without length ends with its first moving step. Looping clips stay finished once the
  // first loop is over, because time_ is not wrapped.
  return length <= 0 ? !fresh_ : time_ >= length - kTimeEpsilon;
}

double Animator::SampleTime() const {
  const AnimationClip& clip = controller()->states()[state_].clip;
  if (clip.length <= 0) return 0;
  // 2.5 s into a 2 s loop samples at 0.5 s; without looping the last pose is held.
  if (clip.loop) return std::fmod(time_, static_cast<double>(clip.length));
  return std::min(time_, static_cast<double>(clip.length));
}

void Animator::Tick() {
  // An object waiting for the end of the frame to be destroyed is already gone for play.
  if (!on_ || state_ < 0 || gameObject().IsDestroyed()) return;
  const Clock& clock = gameObject().runtime()->clock();
  Advance(updateMode() == UpdateMode::UnscaledTime ? clock.unscaledDeltaTime() : clock.deltaTime());
}

void Animator::CheckTransitions() {
  for (const AnimTransition& t : controller()->transitions()) {
    // An any-state transition skips its own target, otherwise it would restart that state on every
    // step while its conditions hold.
    if (t.from == AnimTransition::kAnyState ? t.to == state_ : t.from != state_) continue;
    if (t.onEnd && !Finished()) continue;
    const bool hold =
        std::all_of(t.conditions.begin(), t.conditions.end(),
                    [&](const AnimCondition& c) { return GetBool(c.parameter) == c.value; });
    if (!hold) continue;
    // The first match in list order wins, and an empty condition list holds. Time past the old
    // clip's end is not carried over.
    Enter(t.to, 0);
    return;
  }
}

void Animator::Advance(double seconds) {
  // Held so that an event replacing the controller leaves the clip being walked intact.
  const std::shared_ptr<const AnimatorController> controller = settings_.controller;
  CheckTransitions();
  const AnimState& state = controller->states()[state_];
  // Delta 0.02 at speed 1.5 in a state of speed 2 moves 0.06 s. The clamp keeps time from running
  // backwards.
  const double step = std::max(0.0, seconds * settings_.speed * state.speed);
  const double from = time_;
  const bool inclusive = fresh_;
  time_ += step;
  // A state entered while its clock stands still keeps its start event for the first
  // step that moves.
  if (step > 0) fresh_ = false;
  // Taken after CheckTransitions, whose own Enter would otherwise end this step at once.
  const uint64_t generation = generation_;
  // Written even when the step is 0, so a state entered on a stopped clock still shows its pose.
  // Events come after it and find the pose in place.
  if (!ApplyPose(state.clip, generation)) return;
  if (step > 0) FireEvents(state.clip, from, time_, inclusive, generation);
}

bool Animator::StillPlaying(uint64_t generation) const {
  return generation == generation_ && on_ && !gameObject().IsDestroyed();
}

bool Animator::ApplyPose(const AnimationClip& clip, uint64_t generation) {
  if (clip.tracks.empty()) return true;
  const float t = static_cast<float>(SampleTime());
  for (const AnimTrack& track : clip.tracks) {
    // Looked up on every step, so children added or renamed later are found; a missing one skips
    // only its own track.
    GameObject* target = track.path.empty() ? &gameObject() : gameObject().Find(track.path);
    if (!target) {
      WarnOnce("path:" + track.path,
               Describe() + ": no child \"" + track.path + "\" for a track to animate");
      continue;
    }
    // Active tracks run other objects' enable hooks, which may do anything.
    track.Apply(*target, t);
    if (!StillPlaying(generation)) return false;
  }
  return true;
}

void Animator::FireEvents(const AnimationClip& clip, double from, double to, bool inclusive,
                          uint64_t generation) {
  if (clip.events.empty()) return;
  // An event at absolute time a is due when the step reaches it and an earlier step did not.
  auto due = [&](double a) {
    const bool reached = a <= to + kTimeEpsilon;
    // Normally the start is excluded and the end included: a step from 0.48 to 0.5 fires an event
    // at 0.5, and the next step from 0.5 does not repeat it. The first moving step includes its
    // start too.
    const bool passed = inclusive ? a < from - kTimeEpsilon : a <= from + kTimeEpsilon;
    return reached && !passed;
  };
  auto fire = [&](const AnimEvent& e) {
    if (!gameObject().SendMessage(e.operation, e.arg))
      WarnOnce("event:" + e.operation,
               Describe() + ": event \"" + e.operation + "\" reached no operation of that name");
    return StillPlaying(generation);
  };

  const double length = clip.length;
  if (!clip.loop) {
    for (const AnimEvent& e : clip.events)
      if (due(e.time) && !fire(e)) return;
    return;
  }
  const int64_t last = static_cast<int64_t>(std::floor((to + kTimeEpsilon) / length));
  // Starts one loop early because an event at the clip's very end falls on the next loop's start:
  // time 2 in loop 1 of a 2 s clip is at 4, and a state entered at exactly 4 must still fire it.
  const int64_t first =
      std::max(std::max<int64_t>(0, static_cast<int64_t>(std::floor(from / length)) - 1),
               last - kMaxLoopsPerStep);
  for (int64_t k = first; k <= last; ++k)
    for (const AnimEvent& e : clip.events) {
      const double a = static_cast<double>(k) * length + e.time;
      // Relies on events being sorted by time.
      if (a > to + kTimeEpsilon) break;
      if (due(a) && !fire(e)) return;
    }
}

void Animator::WarnOnce(const std::string& key, const std::string& line) {
  // The key, not the text, decides what counts as a repeat; its prefix keeps a state and a bool of
  // the same name apart.
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  Log::Warn(line);
}

std::string Animator::Describe() const {
  std::string s = "animator on \"" + (HasOwner() ? gameObject().name : std::string("?")) + "\"";
  if (controller() && !controller()->where().empty()) s += " (" + controller()->where() + ")";
  return s;
}

}  // namespace ht
