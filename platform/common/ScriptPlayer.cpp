#include "platform/common/ScriptPlayer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"

namespace ht {

int64_t ScriptPlayer::DueFrame(double seconds) {
  return static_cast<int64_t>(std::ceil(seconds / Clock::kStepSeconds - 1e-6));
}

void ScriptPlayer::BeforeFrame(Runtime& runtime) {
  const int64_t frame = runtime.clock().frameCount();
  // Earlier halves first, so a tap's release comes before a press due in the same frame.
  size_t due = 0;
  while (due < pending_.size() && pending_[due].frame <= frame) ++due;
  std::vector<Pending> now(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(due));
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(due));
  for (const Pending& p : now) runtime.input().Push(p.event);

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
  auto later = [&](int64_t at, Type type, Vec2 position) {
    Pending p{at, {}};
    p.event.type = type;
    p.event.position = position;
    // Stable by frame: equal frames keep the order they were made in.
    auto it = std::upper_bound(pending_.begin(), pending_.end(), at,
                               [](int64_t f, const Pending& q) { return f < q.frame; });
    pending_.insert(it, p);
  };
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
      Push(runtime, type, *at);
      if (e.verb == Verb::Tap) later(frame + 1, Type::PointerUp, *at);
      return;
    }
    case Verb::Swipe: {
      const std::optional<Vec2> from = ToPixels(e.from, e.line);
      const std::optional<Vec2> to = ToPixels(e.to, e.line);
      if (!from || !to) return;
      const int64_t steps = std::max<int64_t>(1, std::llround(e.duration / Clock::kStepSeconds));
      Push(runtime, Type::PointerDown, *from);
      for (int64_t k = 1; k < steps; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(steps);
        later(frame + k, Type::PointerMove, *from + (*to - *from) * t);
      }
      later(frame + steps, Type::PointerUp, *to);
      return;
    }
    case Verb::Back:
      Push(runtime, Type::BackKey, runtime.input().pointerPosition());
      return;
    case Verb::Pause:
      runtime.SendAppPause(true);
      return;
    case Verb::Resume:
      runtime.SendAppPause(false);
      return;
    case Verb::Quit:
      quit_ = true;
      return;
    case Verb::Scene:
      runtime.LoadScene(e.scene);
      return;
  }
}

}  // namespace ht
