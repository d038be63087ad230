#include "platform/common/Monkey.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/JsonWriter.h"
#include "engine/ui/Button.h"
#include "platform/common/ButtonFinder.h"

namespace ht {
namespace {

// Frames between two events: quick enough that a long soak stays a matter of minutes,
// slow enough that animations and scene changes run between them.
constexpr int kMaxGapFrames = 6;
constexpr int kMaxSlideFrames = 20;
constexpr int kMaxPauseFrames = 30;

std::string PathOf(const GameObject& o) {
  return o.parent() ? PathOf(*o.parent()) + "/" + o.name : o.name;
}

}  // namespace

Vec2 Monkey::AnyPoint(const Runtime& runtime) {
  return {static_cast<float>(random_.Unit() * runtime.screenWidth),
          static_cast<float>(random_.Unit() * runtime.screenHeight)};
}

void Monkey::BeforeFrame(Runtime& runtime) {
  const int64_t frame = runtime.clock().frameCount();
  lastFrame_ = frame;
  if (runtime.sceneName() != lastScene_) {
    lastScene_ = runtime.sceneName();
    ++scenes_[lastScene_];
  }
  if (resumeAt_ >= 0 && frame >= resumeAt_) {
    runtime.SendAppPause(false);
    resumeAt_ = -1;
  }
  if (sent_ < wanted_ && resumeAt_ < 0 && frame >= nextAt_ && finger_.Free(frame)) {
    SendOne(runtime, frame);
    ++sent_;
    nextAt_ = frame + 1 + random_.Below(kMaxGapFrames);
  }
  finger_.BeforeFrame(runtime);
}

void Monkey::SendOne(Runtime& runtime, int64_t frame) {
  const int roll = random_.Below(100);
  if (roll < 35) {
    ++kinds_["tap"];
    finger_.Tap(frame, 0, AnyPoint(runtime));
  } else if (roll < 55) {
    ++kinds_["slide"];
    const Vec2 from = AnyPoint(runtime), to = AnyPoint(runtime);
    const int steps = 2 + random_.Below(kMaxSlideFrames);
    std::vector<Vec2> path;
    for (int i = 0; i <= steps; ++i)
      path.push_back(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
    finger_.Slide(frame, 0, path);
  } else if (roll < 85) {
    // Only the buttons a finger can reach now; with none, a tap somewhere instead.
    std::vector<Vec2> reachable;
    for (const Button* b : runtime.FindObjectsOfType<Button>()) {
      const ButtonPoint at = FindButtonPoint(runtime, PathOf(b->gameObject()));
      if (at.ok) reachable.push_back(at.screen);
    }
    ++kinds_[reachable.empty() ? "tap" : "button"];
    finger_.Tap(
        frame, 0,
        reachable.empty()
            ? AnyPoint(runtime)
            : reachable[static_cast<size_t>(random_.Below(static_cast<int>(reachable.size())))]);
  } else if (roll < 94) {
    // On the home screen this closes the app; the runner opens it again (Relaunched).
    ++kinds_["back"];
    finger_.Back(frame);
  } else {
    ++kinds_["pause"];
    runtime.SendAppPause(true);
    resumeAt_ = frame + 1 + random_.Below(kMaxPauseFrames);
  }
}

void Monkey::Relaunched() {
  ++relaunches_;
  finger_ = Finger();
  nextAt_ = lastFrame_ = 0;
  resumeAt_ = -1;
  lastScene_.clear();
  checks_.Relaunched();
}

void Monkey::AfterFrame(Runtime& runtime) {
  ++frames_;
#ifdef NDEBUG
  // Release soaks are for speed: the deep checks twice a second.
  const bool deep = runtime.clock().frameCount() % 30 == 0;
#else
  const bool deep = true;
#endif
  checks_.AfterFrame(runtime, deep);
}

void Monkey::WriteReport(JsonWriter& json) const {
  json.BeginObject();
  json.Field("events", sent_);
  json.Field("frames", frames_);
  json.Field("relaunches", relaunches_);
  json.Key("kinds");
  json.BeginObject();
  for (const auto& [k, n] : kinds_) json.Field(k, n);
  json.EndObject();
  json.Key("scenes");
  json.BeginObject();
  for (const auto& [k, n] : scenes_) json.Field(k, n);
  json.EndObject();
  checks_.WriteReport(json);
  json.EndObject();
}

}  // namespace ht
