#include "platform/common/Monkey.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/JsonWriter.h"
#include "engine/ui/Button.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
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

// Left to chance, the monkey spends most of its events in the menus: a level is a few
// presses away, and a back key or a stray button leaves it again. Out of play it therefore
// takes, most of the time, a button on the way back into a level; the rest of its events
// still wander the menus as before.
constexpr int kWayOnPercent = 75;
// One visit of the menus in this many is left wholly to chance, as the monkey was before:
// the settings, the popups and a back key that closes the app keep their share.
constexpr int kWanderPercent = 20;
// In a level's own scene (its popups, the pause menu) a stray button mostly leaves the level:
// the way back in is taken nearly always.
constexpr int kWayOnInLevelPercent = 95;

// The buttons that lead towards a level in play: the home screen's play, a world, a level,
// the power-ups popup's play, the pause menu's resume, a result screen's next or restart, and
// the closes of the popups that stand in front of them.
bool LeadsToPlay(const GameObject& button) {
  const std::string_view name = button.name;
  static constexpr std::string_view kNames[] = {"ButtonPlay",    "ButtonResume",  "ButtonNext",
                                                "ButtonRestart", "ButtonClose",   "ButtonX",
                                                "ButtonLater",   "ButtonNoThanks"};
  if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) return true;
  for (std::string_view prefix : {"World", "Level"})
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string_view::npos) {
      // A level whose lock shows opens nothing.
      const GameObject* lock = button.Find("Locked");
      return !lock || !lock->activeInHierarchy();
    }
  return false;
}

// A level is in play: its waves run and touches kill (not paused, not over, not before the
// power-ups popup's play).
bool InPlay(const Runtime& runtime) {
  if (runtime.sceneName() != "GameScene" || !Player::playingActive) return false;
  const Player* player = Player::Instance();
  const EnemyManager* manager = EnemyManager::Instance();
  return player && manager && player->playPressed_gameStarted && !player->gameOverCalled &&
         !manager->levelCompletedCalled;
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
    wander_ = lastScene_ == "MainMenu" && random_.Below(100) < kWanderPercent;
  }
  if (resumeAt_ >= 0 && frame >= resumeAt_) {
    runtime.SendAppPause(false);
    resumeAt_ = -1;
  }
  if (sent_ < wanted_ && resumeAt_ < 0 && frame >= nextAt_ && finger_.Free(frame)) {
    const bool inPlay = InPlay(runtime);
    if (SendOne(runtime, frame, inPlay)) {
      ++sent_;
      inPlay_ += inPlay;
    }
    nextAt_ = frame + 1 + random_.Below(kMaxGapFrames);
  }
  finger_.BeforeFrame(runtime);
}

bool Monkey::SendOne(Runtime& runtime, int64_t frame, bool inPlay) {
  int roll = random_.Below(100);
  if (inPlay) {
    // In a level: mostly the field, now and then a power button, rarely a way out.
    roll = roll < 45 ? 0 : roll < 82 ? 35 : roll < 94 ? 55 : roll < 97 ? 85 : 94;
  } else if (!wander_ &&
             random_.Below(100) <
                 (runtime.sceneName() == "GameScene" ? kWayOnInLevelPercent : kWayOnPercent)) {
    std::vector<Vec2> wayOn;
    std::optional<size_t> resume;
    for (const Button* b : runtime.FindObjectsOfType<Button>()) {
      const std::string& name = b->gameObject().name;
      if (!LeadsToPlay(b->gameObject())) continue;
      const ButtonPoint at = FindButtonPoint(runtime, PathOf(b->gameObject()));
      if (!at.ok) continue;
      if (name == "ButtonResume") resume = wayOn.size();
      wayOn.push_back(at.screen);
    }
    // Nothing leads on yet (the loading screen, a popup still flying in): wait for it as a
    // person would, rather than spend the event on a screen that moves on by itself.
    if (wayOn.empty()) return false;
    // The pause menu's restart would load the level again: resume first.
    const size_t pick =
        resume ? *resume : static_cast<size_t>(random_.Below(static_cast<int>(wayOn.size())));
    ++kinds_["button"];
    finger_.Tap(frame, 0, wayOn[pick]);
    return true;
  }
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
  return true;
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
  json.Field("eventsInPlay", inPlay_);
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
