/*
 * Feeds script events to the runtime's input queue and app calls, one batch before each frame.
 * BeforeFrame first releases the halves left over from earlier frames, then plays the script
 * events that have come due. A gesture that lasts longer than one frame pushes its press at once
 * and queues the rest through Later; a swipe queues itself again after each step, so one entry
 * carries it to its end.
 */
#include "platform/common/ScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/render/Camera.h"
#include "platform/common/ButtonFinder.h"

namespace ht {

int64_t ScriptPlayer::DueFrame(double seconds) {
  // Held in range here too, where the cast is: a time past an int64 of frames (or NaN)
  // would make the cast undefined.
  const double s = seconds > 0 ? std::min(seconds, kMaxRunSeconds) : 0.0;
  // Rounds up to the first frame at or after the time. At 60 frames a second 0.5 s gives frame 30
  // and 0.51 s (30.6) gives 31. The small subtraction keeps a quotient that rounding left a hair
  // above 30 from becoming 31.
  return static_cast<int64_t>(std::ceil(s / Clock::kStepSeconds - 1e-6));
}

void ScriptPlayer::Later(Pending p) {
  // upper_bound lands after entries of the same frame, which keeps them in the order they were
  // made. BeforeFrame relies on the list being sorted by frame.
  auto it = std::upper_bound(pending_.begin(), pending_.end(), p.frame,
                             [](int64_t f, const Pending& q) { return f < q.frame; });
  pending_.insert(it, std::move(p));
}

// Zero steps marks a single stored event. A swipe of 3 steps, pressed in frame f, moves to 1/3 in
// f+1 and 2/3 in f+2, and is released at its end point in f+3.
void ScriptPlayer::Release(Runtime& runtime, const Pending& p) {
  if (p.steps == 0) {
    runtime.input().Push(p.event);
  } else if (p.step < p.steps) {
    const float t = static_cast<float>(p.step) / static_cast<float>(p.steps);
    Push(runtime, InputEvent::Type::PointerMove, p.from + (p.to - p.from) * t);
    Pending next = p;
    ++next.frame;
    ++next.step;
    Later(std::move(next));
  } else {
    Push(runtime, InputEvent::Type::PointerUp, p.to);
  }
}

void ScriptPlayer::BeforeFrame(Runtime& runtime) {
  const int64_t frame = runtime.clock().frameCount();
  // Earlier halves first, so a tap's release comes before a press due in the same frame.
  size_t due = 0;
  while (due < pending_.size() && pending_[due].frame <= frame) ++due;
  // The due entries are copied out and erased before any is released, because Release may insert
  // into pending_ through Later and so invalidate references into it.
  std::vector<Pending> now(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(due));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(due));
  for (const Pending& p : now) Release(runtime, p);

  // A quit stops the loop, so events after it are not played even when they are due in the same
  // frame.
  while (!quit_ && next_ < script_.events.size() && DueFrame(script_.events[next_].time) <= frame)
    Play(runtime, script_.events[next_++], frame);
}

std::optional<Vec2> ScriptPlayer::ToPixels(const ScriptPoint& p, int line) const {
  if (p.pixels) return p.value;
  const Camera* camera = Camera::main();
  if (!camera) {
    Log::Error("script line " + std::to_string(line) +
               ": no main camera to place a world point; event skipped");
    return std::nullopt;
  }
  return camera->WorldToScreenPoint(Vec3(p.value)).xy();
}

void ScriptPlayer::Push(Runtime& runtime, InputEvent::Type type, Vec2 at) {
  InputEvent e;
  e.type = type;
  e.position = at;
  runtime.input().Push(e);
}

void ScriptPlayer::Play(Runtime& runtime, const ScriptEvent& e, int64_t frame) {
  using Verb = ScriptEvent::Verb;
  using Type = InputEvent::Type;
  switch (e.verb) {
    case Verb::Down:
    case Verb::Move:
    case Verb::Up:
    case Verb::Tap: {
      const std::optional<Vec2> at = ToPixels(e.from, e.line);
      if (!at) return;
      const Type type = e.verb == Verb::Move ? Type::PointerMove
                        : e.verb == Verb::Up ? Type::PointerUp
                                             : Type::PointerDown;
      // The press goes out now and the release a frame later, so a tap spans a frame boundary
      // instead of arriving whole in one batch.
      Push(runtime, type, *at);
      if (e.verb == Verb::Tap) {
        Pending up;
        up.frame = frame + 1;
        up.event.type = Type::PointerUp;
        up.event.position = *at;
        Later(std::move(up));
      }
      return;
    }
    case Verb::Swipe: {
      const std::optional<Vec2> from = ToPixels(e.from, e.line);
      // Both ends are converted before the press, so the swipe keeps its path on the screen if the
      // camera moves meanwhile, and a failed conversion leaves no press without a release.
      const std::optional<Vec2> to = ToPixels(e.to, e.line);
      if (!from || !to) return;
      // 0.3 s at 60 frames a second makes 18 steps. A duration of 0 still gets one step, which
      // releases at the end point in the next frame.
      const int64_t steps = std::max<int64_t>(1, std::llround(e.duration / Clock::kStepSeconds));
      Push(runtime, Type::PointerDown, *from);
      Pending next;
      next.frame = frame + 1;
      next.from = *from;
      next.to = *to;
      next.step = 1;
      next.steps = steps;
      Later(std::move(next));
      return;
    }
    case Verb::Back:
      // The script gives a back key no place, so the event carries the pointer's current one.
      Push(runtime, Type::BackKey, runtime.input().pointerPosition());
      return;
    case Verb::Pause:
      runtime.SendAppPause(true);
      return;
    case Verb::Resume:
      runtime.SendAppPause(false);
      return;
    case Verb::Quit:
      // Only raises the flag; the caller has to ask quitRequested() before it runs the frame.
      quit_ = true;
      return;
    case Verb::Scene:
      runtime.LoadScene(e.scene);
      return;
    case Verb::Button: {
      // Pressed and released where a finger would, so the interface's own rules decide.
      const ButtonPoint at = FindButtonPoint(runtime, e.path);
      if (!at.ok) {
        ++failed_;
        Log::Error("script line " + std::to_string(e.line) + ": button " + PrintableText(e.path) +
                   " cannot be pressed (" + at.why + "); event skipped");
        return;
      }
      Push(runtime, Type::PointerDown, at.screen);
      Pending up;
      up.frame = frame + 1;
      up.event.type = Type::PointerUp;
      // Released at the pixel that was pressed, even if the button has moved by then.
      up.event.position = at.screen;
      Later(std::move(up));
      return;
    }
  }
}

}  // namespace ht
