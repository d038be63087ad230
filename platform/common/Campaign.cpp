#include "platform/common/Campaign.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/JsonWriter.h"
#include "engine/scene/ObjectPath.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/game/CanvasButtons.h"
#include "platform/common/ButtonFinder.h"

namespace ht {
namespace {

constexpr const char* kGameScene = "GameScene";
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kLastScene = "LastScene";
// How a run ends when it gets where it was going (the report's "endedBy").
constexpr const char* kEndLastScene = "the last scene";
constexpr const char* kEndOutcome = "the level's outcome";

constexpr std::string_view kCompleted = "Canvas/Popups/LevelCompletedPopup";
constexpr std::string_view kNext =
    "Canvas/Popups/LevelCompletedPopup/AnimationHolder/Buttons/ButtonNext";
constexpr std::string_view kGameOver = "Canvas/Popups/GameOverPopup";
constexpr std::string_view kRestart =
    "Canvas/Popups/GameOverPopup/AnimationHolder/Buttons/ButtonRestart";
constexpr std::string_view kUnlockClose = "Canvas/Popups/UnlockPopup/AnimationHolder/ButtonClose";

// The paths from here on, kDismiss included, are tails: Menu() puts this prefix before them, while
// the popup paths above are complete.
constexpr std::string_view kMenu = "Canvas/MainMenu/";
constexpr std::string_view kHomePlay = "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay";
constexpr std::string_view kWorlds =
    "WorldSelectorHolder/AnimationHolder/WorldsHolder/ScrollRect/ScrollObjectHolder/";
constexpr std::string_view kArrowRight = "WorldSelectorHolder/AnimationHolder/ArrowRight";
constexpr std::string_view kArrowLeft = "WorldSelectorHolder/AnimationHolder/ArrowLeft";
constexpr std::string_view kLevels = "LevelSelectorHolder/AnimationHolder/LevelsHolder/Level";
constexpr std::string_view kLevelsBack = "LevelSelectorHolder/AnimationHolder/Header/ButtonBack";
constexpr std::string_view kLevelsWorldText[] = {
    "LevelSelectorHolder/AnimationHolder/Header/WorldTextBack/WorldText",
    "LevelSelectorHolder/AnimationHolder/Header/WorldText"};
// Popups a new player closes without a second look.
constexpr std::string_view kDismiss[] = {"PopUps/PopUpRate/AnimationHolder/ButtonX",
                                         "SettingsHolder/AnimationHolder/ButtonClose"};

// A person waits for a screen to settle before pressing on it.
constexpr double kSettleSeconds = 0.6;
// After a result shows, --until-end lets the screen finish (stars counted) this long.
constexpr double kResultSettleSeconds = 3.0;
// A result screen that offers no button for this long is worth a log line.
constexpr double kResultStuckSeconds = 30;
// One try of a level that runs this long is a bot that cannot finish it.
constexpr double kMaxTrySeconds = 15 * 60;

bool Shown(const Runtime& runtime, std::string_view path) {
  const GameObject* o = FindObjectPath(runtime, path);
  return o && o->activeInHierarchy();
}

std::string Menu(std::string_view tail) {
  return std::string(kMenu) + std::string(tail);
}

}  // namespace

Campaign::Campaign(const AutoplaySkill& skill, uint64_t seed, bool wholeGame)
    : bot_(skill, seed), wholeGame_(wholeGame) {}

// Retries of a level add to the last record, since only a change of world or level starts a new
// one. The reference points into `levels_`, so it must not be kept across a call that may append.
LevelRecord& Campaign::Current() {
  const int w = GlobalVariables::currentWorld, l = GlobalVariables::currentLevel;
  if (levels_.empty() || levels_.back().world != w || levels_.back().level != l) {
    LevelRecord r;
    r.world = w;
    r.level = l;
    levels_.push_back(r);
  }
  return levels_.back();
}

// The first reason stands; a later call cannot replace it.
void Campaign::Finish(const std::string& why) {
  if (done_) return;
  done_ = true;
  endedBy_ = why;
}

void Campaign::BeforeFrame(Runtime& runtime) {
  if (done_) return;
  const double now = bot_.Now(runtime);
  const std::string& scene = runtime.sceneName();
  if (scene != lastScene_) {
    lastScene_ = scene;
    sceneFrames_ = 0;
    resultSeen_ = false;
    stuckLogged_ = false;
    pressNotBefore_ = 0;
    noWayOnSince_ = -1;
    bot_.finger().Cancel(runtime);
    if (scene == kGameScene) {
      ++Current().tries;
      lastMoney_ = GlobalVariables::money;
    }
  }
  ++sceneFrames_;
  if (scene == kGameScene) {
    Measure(runtime);
    InGame(runtime, now);
  } else if (scene == kMenuScene) {
    InMenu(runtime, now);
    bot_.finger().BeforeFrame(runtime);
  } else if (scene == kLastScene) {
    Finish(kEndLastScene);
  }
}

void Campaign::Measure(Runtime& runtime) {
  LevelRecord& r = Current();
  const int money = GlobalVariables::money;
  // Gains and losses are booked apart, by the net change since the last frame: from 120 to 95 adds
  // 25 to `coinsSpent` and leaves `coinsEarned` alone.
  if (money > lastMoney_) r.coinsEarned += money - lastMoney_;
  if (money < lastMoney_) r.coinsSpent += lastMoney_ - money;
  lastMoney_ = money;
  // Counts frames at 60 a second, so 90 frames make 1.5 s however long they really took.
  r.seconds += 1.0 / 60.0;
  const Player* player = Player::Instance();
  const EnemyManager* manager = EnemyManager::Instance();
  if (!player || !manager) return;
  // `resultSeen_` lets this block run once, so `resultSeenAt_` keeps the moment the result was
  // first noticed.
  if (!resultSeen_ && (player->gameOverCalled || manager->levelCompletedCalled)) {
    resultSeen_ = true;
    resultSeenAt_ = bot_.Now(runtime);
    // The level is over: a touch still on its way would land on the result screen.
    bot_.finger().Cancel(runtime);
    // When both flags are set the level counts as lost.
    const bool won = manager->levelCompletedCalled && !player->gameOverCalled;
    bot_.RememberLoss(!won);
    if (won) {
      r.outcome = "won";
      r.livesLeft = player->lives;
    } else if (!wholeGame_) {
      r.outcome = "lost";  // one level's run ends with its outcome: no other try comes
    } else if (r.tries >= kMaxTries) {
      // With tries left none of these branches is taken and the outcome stays untouched, so the
      // same record goes on collecting.
      r.outcome = "lost";
      Log::Warn("campaign: level " + std::to_string(r.world) + "-" + std::to_string(r.level) +
                " lost " + std::to_string(r.tries) + " times; the campaign stops there");
      Finish("a level lost " + std::to_string(kMaxTries) + " times");
    }
  }
  // Asked again on each frame after a win, because the stars are still being counted up; the
  // highest count seen is kept.
  if (r.outcome == "won")
    if (const CanvasButtons* screens = CanvasButtons::Instance())
      r.stars = std::max(r.stars, screens->CompletedStars());
}

void Campaign::InGame(Runtime& runtime, double now) {
  if (done_) return;
  if (sceneFrames_ / 60.0 > kMaxTrySeconds) {
    Finish("a try ran past " + std::to_string(static_cast<int>(kMaxTrySeconds)) + " s");
    return;
  }
  if (resultSeen_ && !wholeGame_) {
    if (now - resultSeenAt_ >= kResultSettleSeconds) Finish(kEndOutcome);
    bot_.finger().BeforeFrame(runtime);
    return;
  }
  Finger& finger = bot_.finger();
  const int64_t frame = runtime.clock().frameCount();
  const bool settled =
      resultSeen_ && now - resultSeenAt_ >= kSettleSeconds + bot_.skill().reactionSeconds;
  if (Shown(runtime, kCompleted) || Shown(runtime, kGameOver)) {
    if (settled && finger.Free(frame) && now >= pressNotBefore_) {
      // A press, then a look at what it did: a popup closing again on every tap never goes.
      if (bot_.PressButton(runtime, kUnlockClose) || bot_.PressButton(runtime, kNext) ||
          bot_.PressButton(runtime, kRestart)) {
        pressNotBefore_ = now + kSettleSeconds + bot_.skill().reactionSeconds;
      } else if (!stuckLogged_ && now - resultSeenAt_ > kResultStuckSeconds) {
        // Say once what keeps the finger off the result screen's ways on.
        stuckLogged_ = true;
        for (std::string_view path : {kUnlockClose, kNext, kRestart})
          Log::Warn("campaign: the result screen's " + std::string(path) +
                    " cannot be pressed: " + FindButtonPoint(runtime, path).why);
      }
    }
    finger.BeforeFrame(runtime);
    return;
  }
  if (Shown(runtime, "Canvas/Popups/UnlockPopup")) {
    if (finger.Free(frame) && now >= pressNotBefore_ && bot_.PressButton(runtime, kUnlockClose))
      pressNotBefore_ = now + kSettleSeconds + bot_.skill().reactionSeconds;
    finger.BeforeFrame(runtime);
    return;
  }
  bot_.BeforeFrame(runtime);
}

void Campaign::InMenu(Runtime& runtime, double now) {
  const int64_t frame = runtime.clock().frameCount();
  Finger& finger = bot_.finger();
  // BeforeFrame hands over the planned events after this method, so returning here still lets a
  // tap finish.
  if (!finger.Free(frame)) return;
  // The next level to play: the one after the last won.
  targetWorld_ = 1;
  targetLevel_ = 1;
  // Later records overwrite earlier ones, so the last win decides: after 1-7 comes 1-8, after 1-20
  // comes 2-1. With no win the target stays 1-1.
  for (const LevelRecord& r : levels_)
    if (r.outcome == "won") {
      targetWorld_ = r.level == 20 ? r.world + 1 : r.world;
      targetLevel_ = r.level == 20 ? 1 : r.level + 1;
    }
  // 0.6 s is 36 frames: counts 1 to 35 return here and 36 goes on.
  if (sceneFrames_ / 60.0 < kSettleSeconds) return;
  bool pressed = false;
  for (std::string_view p : kDismiss)
    if (!pressed) pressed = bot_.PressButton(runtime, Menu(p));
  if (!pressed) {
    std::optional<int> shownWorld;
    for (std::string_view p : kLevelsWorldText)
      if (!shownWorld) shownWorld = LabelNumber(runtime, Menu(p));
    const std::string level = Menu(kLevels) + std::to_string(targetLevel_);
    // The button's path is the same for each world, so the number in the header decides: another
    // world means going back, while the target world, or a label that gives no number, means
    // pressing the level.
    if (FindButtonPoint(runtime, level).ok) {
      pressed = shownWorld && *shownWorld != targetWorld_
                    ? bot_.PressButton(runtime, Menu(kLevelsBack))
                    : bot_.PressButton(runtime, level);
    }
  }
  if (!pressed) {
    const std::string w = std::to_string(targetWorld_);
    pressed = bot_.PressButton(runtime, Menu(kWorlds) + "World" + w + "Holder/World" + w);
    // The carousel shows one world at a time: a person swipes on with the arrows.
    if (!pressed && FindButtonPoint(runtime, Menu(kArrowRight)).ok)
      pressed = targetWorld_ > 1 ? bot_.PressButton(runtime, Menu(kArrowRight))
                                 : bot_.PressButton(runtime, Menu(kArrowLeft));
  }
  if (!pressed) pressed = bot_.PressButton(runtime, Menu(kHomePlay));
  if (pressed) {
    noWayOnSince_ = -1;
    sceneFrames_ = std::min<int64_t>(sceneFrames_, 0);  // settle again after each press
    return;
  }
  // The wait starts at the first attempt that finds nothing to press. A press or a scene change
  // sets it back to -1, so only an unbroken stretch longer than kStuckSeconds ends the run.
  if (noWayOnSince_ < 0) noWayOnSince_ = now;
  if (now - noWayOnSince_ > kStuckSeconds) Finish("no way on from the main menu");
}

void Campaign::WriteReport(JsonWriter& json) const {
  int won = 0, tries = 0, stars = 0;
  double seconds = 0;
  for (const LevelRecord& r : levels_) {
    won += r.outcome == "won";
    tries += r.tries;
    stars += r.stars;
    seconds += r.seconds;
  }
  json.BeginObject();
  json.Field("skill", bot_.skill().name);
  // Finished: the run got to the end it was asked for (the whole game's last scene, or the
  // one level's outcome), not cut short by its length or a level it could not get past.
  json.Field("finished", endedBy_ == kEndLastScene || (!wholeGame_ && endedBy_ == kEndOutcome));
  json.Field("endedBy", endedBy_.empty() ? std::string("the run's length") : endedBy_);
  json.Field("levelsWon", won);
  json.Field("tries", tries);
  json.Field("stars", stars);
  json.Field("seconds", seconds);
  json.Field("taps", bot_.taps());
  json.Field("slides", bot_.slides());
  json.Field("purchases", bot_.purchases());
  json.Field("powersUsed", bot_.powersUsed());
  json.Key("levels");
  json.BeginArray();
  for (const LevelRecord& r : levels_) {
    json.BeginObject();
    json.Field("level", std::to_string(r.world) + "-" + std::to_string(r.level));
    json.Field("outcome", r.outcome);
    json.Field("tries", r.tries);
    json.Field("stars", r.stars);
    json.Field("livesLeft", r.livesLeft);
    json.Field("coinsEarned", r.coinsEarned);
    json.Field("coinsSpent", r.coinsSpent);
    json.Field("seconds", r.seconds);
    json.EndObject();
  }
  json.EndArray();
  json.EndObject();
}

}  // namespace ht
