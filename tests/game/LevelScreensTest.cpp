/*
 * Plays levels through ScreensScenario and checks the screens around them: completed, game over,
 * pause, world unlocked and the curtain to the next scene. A test usually builds a scenario with
 * chosen progress, calls StartPlay, then wins, loses or presses buttons, and compares the canvas
 * with GlobalVariables and the store. Much of that state is global, so a test that needs other
 * values sets them after the scenario is built. Screens move on with game time, so checks either
 * run it with Seconds or RunUntil, or deliberately look before it has passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/Image.h"
#include "game/ui/game/LevelServices.h"
#include "game/ui/menu/LoadingScene.h"
#include "tests/game/ScreensScenario.h"

namespace ht {
namespace {

using test::ScreensScenario;

constexpr const char* kCompleted = "Canvas/Popups/LevelCompletedPopup";
constexpr const char* kStars = "Canvas/Popups/LevelCompletedPopup/AnimationHolder/StarsHolder";
// Ends in a slash so that a button's name can be appended directly.
constexpr const char* kCompletedButtons =
    "Canvas/Popups/LevelCompletedPopup/AnimationHolder/Buttons/";

// Progress with the first `open` entries at `entry` and the rest locked.
std::string Progress(int open, const std::string& entry = "0") {
  // Progress(1, "3") gives "3#-1#-1" and so on, 60 entries in all. Entries count from 0 over all
  // worlds, so world 1 level 2 is entry 1 and world 2 level 1 is entry 20.
  std::string s;
  for (int i = 0; i < 60; ++i) s += (i ? "#" : "") + (i < open ? entry : std::string("-1"));
  return s;
}

// Counts the holders whose inner star is active together with all its parents. A star that is not
// found counts as not shown, so a broken path lowers the number instead of crashing.
int StarsShown() {
  int n = 0;
  for (int i = 1; i <= 3; ++i) {
    GameObject* star = FindObjectPath(
        Runtime::Current(), std::string(kStars) + "/Star" + std::to_string(i) + "Holder/Star1");
    n += star && star->activeInHierarchy();
  }
  return n;
}

// Stars equal the lives left, capped at three: five lives still give 3. The same number must reach
// the player, the canvas, the visible stars and the saved entry.
TEST(LevelScreens, StarsComeFromTheLivesLeftAndAreSaved) {
  struct Case {
    int lives;
    int stars;
  };
  // 5 and 4 are only reachable with Extra Lives.
  for (const Case c : {Case{3, 3}, Case{2, 2}, Case{1, 1}, Case{5, 3}, Case{4, 3}}) {
    SCOPED_TRACE("lives " + std::to_string(c.lives));
    ScreensScenario level({.world = 1, .level = 2, .allLevels = Progress(2)});
    ASSERT_TRUE(level.loaded);
    ASSERT_TRUE(level.StartPlay());
    EXPECT_STREQ(level.canvas().OpenScreenName(), "play");
    ASSERT_TRUE(level.Win(c.lives));
    EXPECT_EQ(level.player().starCollected, c.stars);
    EXPECT_EQ(level.canvas().CompletedStars(), c.stars);
    EXPECT_EQ(StarsShown(), c.stars);
    EXPECT_EQ(level.State(std::string(kStars) + "/Star1Holder"), "StarExplosion");
    EXPECT_STREQ(level.canvas().OpenScreenName(), "completed");
    // The scenario plays level 2, which is entry 1; entry 2 is level 3, locked at "-1" until this
    // win.
    EXPECT_EQ(GlobalVariables::LevelEntryAt(1), std::to_string(c.stars));
    EXPECT_EQ(GlobalVariables::LevelEntryAt(2), "0") << "the next level opens";
    EXPECT_EQ(level.game.store().GetString("AllLevels"), GlobalVariables::allLevels);
    EXPECT_EQ(level.TextAt(std::string(kCompleted) + "/AnimationHolder/Header/Text"), "Level 2");
  }
}

// A win with two stars is played over a saved 3 and over a saved 2, so both fewer and equal stars
// are covered.
TEST(LevelScreens, ACompletionWithNoMoreStarsThanSavedChangesNothing) {
  for (const char* saved : {"3", "2"}) {
    SCOPED_TRACE(saved);
    // Level 2 is left locked although level 1 already has stars. Regular play would have opened
    // it, but here an unlock that should not happen becomes visible.
    std::string progress = Progress(1, saved) + "";
    ScreensScenario level({.world = 1, .level = 1, .allLevels = progress});
    ASSERT_TRUE(level.StartPlay());
    // A marker in place of the saved progress: any save would overwrite it, even one that writes
    // the same values again.
    level.game.store().SetString("AllLevels", "untouched");
    ASSERT_TRUE(level.Win(2));
    EXPECT_EQ(GlobalVariables::LevelEntryAt(0), saved);
    EXPECT_EQ(GlobalVariables::LevelEntryAt(1), "-1") << "nothing is unlocked";
    EXPECT_EQ(level.game.store().GetString("AllLevels"), "untouched") << "nothing is saved";
  }
}

TEST(LevelScreens, TheLastLevelOfWorldOneOpensWorldTwoWithItsPopupOnce) {
  {
    ScreensScenario level({.world = 1, .level = 20, .allLevels = Progress(20)});
    ASSERT_TRUE(level.StartPlay());
    // Read before the win, so the check below is on the increase and not on a fixed number of
    // worlds.
    const int worlds = GlobalVariables::numberOfUnlockedWorlds;
    ASSERT_TRUE(level.Win(3));
    EXPECT_EQ(GlobalVariables::LevelEntryAt(20), "0");
    EXPECT_EQ(GlobalVariables::numberOfUnlockedWorlds, worlds + 1);
    EXPECT_TRUE(level.Active("Canvas/Popups/UnlockPopup"));
    EXPECT_STREQ(level.canvas().OpenScreenName(), "worldunlocked");
    // Back closes only the popup on top. Its closing animation still runs, so the object stays
    // active for a moment and the completed screen is the open one again afterwards.
    level.Back();
    EXPECT_EQ(level.canvas().currentLocation, CanvasButtons::location::Default);
    EXPECT_EQ(level.State("Canvas/Popups/UnlockPopup"), "PopupClose");
    level.game.Seconds(0.5);
    EXPECT_FALSE(level.Active("Canvas/Popups/UnlockPopup"));
    EXPECT_STREQ(level.canvas().OpenScreenName(), "completed");
  }
  // Better stars on a level that already opened the next world: no popup.
  ScreensScenario again({.world = 1, .level = 20, .allLevels = Progress(20, "1") + ""});
  // Progress(20, "1") leaves entry 20 at "-1". Setting it to "0" makes world 2 already open, so
  // three stars over one are saved at entry 19 without announcing the world again.
  GlobalVariables::SetLevelEntryAt(20, "0");
  ASSERT_TRUE(again.StartPlay());
  ASSERT_TRUE(again.Win(3));
  EXPECT_EQ(GlobalVariables::LevelEntryAt(19), "3");
  EXPECT_FALSE(again.Active("Canvas/Popups/UnlockPopup"));
}

// The popup announces the world just opened, not always the second one.
TEST(LevelScreens, TheWorldUnlockedPopupShowsTheWorldJustOpened) {
  for (const int world : {1, 2}) {
    SCOPED_TRACE(world);
    // Winning 2-20 starts from 40 open entries, so entry 40 is the one that opens, and the popup
    // must show "world_card_3" and "WORLD 3".
    ScreensScenario level({.world = world, .level = 20, .allLevels = Progress(20 * world)});
    ASSERT_TRUE(level.StartPlay());
    ASSERT_TRUE(level.Win(3));
    ASSERT_TRUE(level.Active("Canvas/Popups/UnlockPopup"));
    const std::string body = "Canvas/Popups/UnlockPopup/AnimationHolder/Body/";
    const Image* picture = level.game.Get<Image>(body + "ItemsHolder/Item");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->sprite, "world_card_" + std::to_string(world + 1));
    EXPECT_EQ(level.TextAt(body + "Text"), "WORLD " + std::to_string(world + 1));
  }
}

// Next goes to the following level, from level 20 to level 1 of the next world, and from 3-20 to
// LastScene. In that last case the current world and level stay as they are and the door makes no
// sound.
TEST(LevelScreens, TheNextButtonGoesOnThroughTheWorldsAndEndsOnTheLastScene) {
  struct Case {
    int world, level;
    const char* scene;
    int nextWorld, nextLevel;
    bool doorSound;
  };
  const Case cases[] = {
      {1, 5, "GameScene", 1, 6, true},
      {1, 20, "GameScene", 2, 1, true},
      {3, 20, "LastScene", 3, 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level));
    ScreensScenario level({.world = c.world, .level = c.level, .allLevels = Progress(60)});
    ASSERT_TRUE(level.StartPlay());
    ASSERT_TRUE(level.Win(3));
    AudioSource* door = SoundManager::Instance()->doorClose;
    ASSERT_NE(door, nullptr);
    // Silenced first, so a door still sounding from earlier cannot pass for the one the button
    // starts.
    door->Stop();
    ASSERT_TRUE(level.Press(std::string(kCompletedButtons) + "ButtonNext"));
    EXPECT_EQ(door->isPlaying(), c.doorSound);
    EXPECT_EQ(LoadingScene::sceneToLoad, c.scene);
    EXPECT_EQ(GlobalVariables::currentWorld, c.nextWorld);
    EXPECT_EQ(GlobalVariables::currentLevel, c.nextLevel);
    // The change goes through LoadingScene first, which then loads the scene named in sceneToLoad,
    // so the two waits must stay in this order.
    ASSERT_TRUE(
        level.game.RunUntil([&] { return level.game.runtime().sceneName() == "LoadingScene"; }, 3));
    ASSERT_TRUE(
        level.game.RunUntil([&] { return level.game.runtime().sceneName() == c.scene; }, 4));
  }
}

TEST(LevelScreens, EveryExitClosesTheCurtainTowardsItsSceneEvenWhilePaused) {
  struct Case {
    const char* what;
    std::vector<std::string> presses;
    bool lose, win;
    const char* scene;
    // Expected value of mainMenuLocation: 1 on every restart and 3 on every way home, whichever
    // screen the exit is on.
    int menuLocation;
  };
  const std::string pause = "Canvas/Popups/PausePopup/AnimationHolder/Buttons/";
  const std::string over = "Canvas/Popups/GameOverPopup/AnimationHolder/Buttons/";
  const Case cases[] = {
      {"pause, restart",
       {"Canvas/Header/ButtonPause", pause + "ButtonRestart"},
       false,
       false,
       "GameScene",
       1},
      {"pause, home",
       {"Canvas/Header/ButtonPause", pause + "ButtonHome"},
       false,
       false,
       "MainMenu",
       3},
      {"game over, restart", {over + "ButtonRestart"}, true, false, "GameScene", 1},
      {"game over, home", {over + "ButtonHome"}, true, false, "MainMenu", 3},
      {"completed, restart",
       {std::string(kCompletedButtons) + "ButtonRestart"},
       false,
       true,
       "GameScene",
       1},
      {"completed, home",
       {std::string(kCompletedButtons) + "ButtonHome"},
       false,
       true,
       "MainMenu",
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScreensScenario level({.world = 1, .level = 3, .allLevels = Progress(3)});
    ASSERT_TRUE(level.StartPlay());
    if (c.lose) {
      level.player().lives = 1;
      level.player().LoseLife();
      ASSERT_TRUE(
          level.game.RunUntil([&] { return level.Active("Canvas/Popups/GameOverPopup"); }, 3));
      EXPECT_STREQ(level.canvas().OpenScreenName(), "gameover");
    }
    if (c.win) {
      ASSERT_TRUE(level.Win(3));
    }
    // The order counts: the pause exits first press the header button, which brings up the popup
    // that holds the second button.
    for (const std::string& press : c.presses) ASSERT_TRUE(level.Press(press)) << press;
    EXPECT_EQ(LoadingScene::sceneToLoad, c.scene);
    EXPECT_EQ(GlobalVariables::mainMenuLocation, c.menuLocation);
    // Checked with no wait after the press, so the curtain must already be moving in, even when
    // the exit was taken from the pause popup.
    EXPECT_EQ(level.State("Canvas/LoadingHolder/AnimationHolder"), "LoadingTransitionArriving");
    ASSERT_TRUE(
        level.game.RunUntil([&] { return level.game.runtime().sceneName() == "LoadingScene"; }, 3));
    // The pause exits get here from a time scale of 0. If it were carried over, the next scene
    // would start frozen.
    EXPECT_EQ(Time::timeScale(), 1) << "the curtain's end gives the next scene normal time";
    ASSERT_TRUE(
        level.game.RunUntil([&] { return level.game.runtime().sceneName() == c.scene; }, 4));
  }
}

TEST(LevelScreens, TheCompletedScreenTakesNoPressUntilItsStarsAreIn) {
  ScreensScenario level({.world = 1, .level = 2, .allLevels = Progress(2)});
  ASSERT_TRUE(level.StartPlay());
  // Called directly instead of through Win, to catch the popup while its stars are still arriving.
  level.canvas().ShowLevelCompleted();
  ASSERT_TRUE(level.game.RunUntil([&] { return level.Active(kCompleted); }, 3));
  level.game.Seconds(0.4);
  // Press succeeds here although the screen ignores the click, so its result proves nothing about
  // the effect. The curtain staying inactive does.
  ASSERT_TRUE(level.Press(std::string(kCompletedButtons) + "ButtonRestart"));
  EXPECT_FALSE(level.Active("Canvas/LoadingHolder")) << "the curtain stays open";
  // This flag is the gate: the same press that did nothing before it was set now starts the
  // curtain.
  ASSERT_TRUE(level.game.RunUntil([&] { return level.canvas().canClickOnCompletedButtons; }, 3));
  ASSERT_TRUE(level.Press(std::string(kCompletedButtons) + "ButtonRestart"));
  EXPECT_TRUE(level.Active("Canvas/LoadingHolder"));
}

TEST(LevelScreens, LosingPaysNoCoinsAndWinningPaysThemOnce) {
  {
    ScreensScenario level({.level = 2, .money = 10, .allLevels = Progress(2)});
    ASSERT_TRUE(level.StartPlay());
    // Set after StartPlay and by hand, so the test depends on no coins being picked up in play.
    CoinsBag::numberOfCollectedCoins = 7;
    level.player().lives = 1;
    level.player().LoseLife();
    ASSERT_TRUE(
        level.game.RunUntil([&] { return level.Active("Canvas/Popups/GameOverPopup"); }, 3));
    // Leaves time for a late payment to arrive before the money is compared.
    level.game.Seconds(3);
    EXPECT_EQ(GlobalVariables::money, 10);
    EXPECT_EQ(level.game.store().GetInt("Kinta"), 10);
    EXPECT_EQ(GlobalVariables::LevelEntryAt(1), "0") << "a lost level saves no stars";
  }
  ScreensScenario level({.level = 2, .money = 10, .allLevels = Progress(2)});
  ASSERT_TRUE(level.StartPlay());
  CoinsBag::numberOfCollectedCoins = 7;
  ASSERT_TRUE(level.Win(2));
  level.canvas().ShowLevelCompleted();  // a second report of the same win
  level.game.Seconds(3);
  // 10 + 7 = 17 in memory, in the store and in the header. If the second report paid again, this
  // would be 24.
  EXPECT_EQ(GlobalVariables::money, 17);
  EXPECT_EQ(level.game.store().GetInt("Kinta"), 17);
  EXPECT_EQ(level.TextAt("Canvas/Header/CoinsHolderHolder/CoinsNumber"), "17");
}

// The coins are saved with the stars as the level is won: the star sequence waits 2 s of real
// time before it shows them, and leaving in that gap must not take them away.
TEST(LevelScreens, AWonLevelsCoinsAreSavedWithItsStarsBeforeTheScreenShowsThem) {
  struct Case {
    const char* saved;     // the level's entry before
    const char* expected;  // and after
  };
  // The second case replays a level that already has three stars. Its entry does not change, yet
  // the seven coins must still be paid and saved, so payment may not depend on better stars.
  for (const Case c : {Case{"0", "3"}, Case{"3", "3"}}) {
    SCOPED_TRACE(c.saved);
    ScreensScenario level({.level = 2, .money = 10, .allLevels = Progress(1, "3") + ""});
    GlobalVariables::SetLevelEntryAt(1, c.saved);
    // Writes the changed entry to the store, so that memory and store agree before the level is
    // won.
    GlobalVariables::SaveAllLevels();
    ASSERT_TRUE(level.StartPlay());
    CoinsBag::numberOfCollectedCoins = 7;
    level.player().lives = 3;
    level.canvas().ShowLevelCompleted();
    MemoryStore& store = level.game.store();
    // No game time has passed since ShowLevelCompleted, so both the coins and the stars must have
    // been saved inside that call, not in a later step of the sequence.
    EXPECT_FALSE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetInt("Kinta"), 17);
    // Four characters cover the first two entries with their separators: "3#0#" before the win
    // becomes "3#3#" after it.
    EXPECT_EQ(store.GetString("AllLevels").substr(0, 4), std::string("3#") + c.expected + "#");
    const std::string header = "Canvas/Header/CoinsHolderHolder/CoinsNumber";
    EXPECT_EQ(level.TextAt(header), "10") << "shown with the first star";
    // Halfway through the two seconds: the popup is not up yet, although everything is already
    // saved.
    level.game.Seconds(1.0);
    EXPECT_FALSE(level.Active(kCompleted));
    ASSERT_TRUE(level.game.RunUntil([&] { return level.canvas().canClickOnCompletedButtons; }, 5));
    EXPECT_EQ(level.TextAt(header), "17");
    // Showing the coins must only update the text. A second payment along with the stars would
    // make this 24.
    EXPECT_EQ(store.GetInt("Kinta"), 17);
  }
}

// A video ready, as in a game started from the menu: only the win screen's video pays.
TEST(LevelScreens, TheGameOverScreenOffersNoVideoThatWouldGrantNothing) {
  // Always reports a video as ready, so a hidden button can only be the screen's own choice. It is
  // declared outside the loop because each scenario's runtime holds a pointer to it.
  struct ReadyVideos final : RewardedVideoService {
    bool IsAvailable() override { return true; }
    void Show(Type) override {}
  } videos;
  for (const bool win : {false, true}) {
    SCOPED_TRACE(win ? "won" : "lost");
    ScreensScenario level({.level = 2, .allLevels = Progress(2)});
    level.game.runtime().SetService<RewardedVideoService>(&videos);
    ASSERT_TRUE(level.StartPlay());
    const std::string popup = win ? kCompleted : "Canvas/Popups/GameOverPopup";
    if (win) {
      ASSERT_TRUE(level.Win(3));
    } else {
      level.player().lives = 1;
      level.player().LoseLife();
      ASSERT_TRUE(level.game.RunUntil([&] { return level.Active(popup); }, 3));
      level.game.Seconds(1);
    }
    // Expects the button exactly when the level was won: absent after a loss, present after a win.
    EXPECT_EQ(level.Active(popup + "/AnimationHolder/Buttons/ButtonWatchVideo"), win);
    // Hiding the video button must not take the others with it: both need a point where they can
    // be pressed.
    for (const char* button : {"ButtonRestart", "ButtonHome"})
      EXPECT_TRUE(
          FindButtonPoint(level.game.runtime(), popup + "/AnimationHolder/Buttons/" + button).ok)
          << button;
    // Takes the pointer out of the runtime while the stub still exists.
    level.game.runtime().SetService<RewardedVideoService>(nullptr);
  }
}

TEST(LevelScreens, TheBackKeyPausesAndResumesKeepingSlowTime) {
  for (const bool slow : {false, true}) {
    SCOPED_TRACE(slow ? "under Slow Time" : "at normal speed");
    ScreensScenario level({.level = 2, .allLevels = Progress(2)});
    // Pressed before StartPlay, where the back key must not lead to the pause state.
    level.Back();
    EXPECT_NE(level.canvas().currentLocation, CanvasButtons::location::Pause)
        << "before play the back key pauses nothing";
    ASSERT_TRUE(level.StartPlay());
    // The flag and the time scale are set together, as both belong to the slow state. Resuming
    // must bring back 0.25 here; simply returning to 1 would end Slow Time early.
    level.game.manager().slowTimeActive = slow;
    Time::SetTimeScale(slow ? 0.25f : 1);
    level.Back();
    EXPECT_EQ(level.canvas().currentLocation, CanvasButtons::location::Pause);
    EXPECT_TRUE(level.Active("Canvas/Popups/PausePopup"));
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(Player::playingActive);
    EXPECT_STREQ(level.canvas().OpenScreenName(), "pause");
    EXPECT_EQ(level.TextAt("Canvas/Popups/PausePopup/AnimationHolder/Text"), "Level 2");
    level.Back();
    EXPECT_EQ(level.canvas().currentLocation, CanvasButtons::location::Default);
    EXPECT_EQ(Time::timeScale(), slow ? 0.25f : 1);
    EXPECT_TRUE(Player::playingActive);
    // The game runs again at once on resume, while the popup needs up to half a second to close.
    level.game.Seconds(0.5);
    EXPECT_FALSE(level.Active("Canvas/Popups/PausePopup"));
  }
}

TEST(LevelScreens, PausingKeepsTheLoopingSoundsMarkedAndBringsThemBack) {
  ScreensScenario level({.level = 2, .allLevels = Progress(2)});
  ASSERT_TRUE(level.StartPlay());
  SoundManager& sound = *SoundManager::Instance();
  sound.Play_FlyAroundZombieMoving();
  ASSERT_TRUE(sound.flyAroundZombieMoving->isPlaying());
  ASSERT_TRUE(level.Press("Canvas/Header/ButtonPause"));
  // While paused, the flag remembers that the loop was sounding. Resuming starts the sound again
  // and clears the flag, so the flag does not say whether the sound is playing now.
  EXPECT_TRUE(sound.flyAroundZombiePlaying);
  EXPECT_FALSE(sound.flyAroundZombieMoving->isPlaying());
  ASSERT_TRUE(level.Press("Canvas/Popups/PausePopup/AnimationHolder/Buttons/ButtonResume"));
  EXPECT_FALSE(sound.flyAroundZombiePlaying);
  EXPECT_TRUE(sound.flyAroundZombieMoving->isPlaying());
}

TEST(LevelScreens, TheAppGoingAwayPausesARunningLevelOnly) {
  ScreensScenario level({.level = 2, .allLevels = Progress(2)});
  ASSERT_TRUE(level.OpenPopup());
  // Only the level's opening popup is up and play has not started, so going to the background must
  // not leave the pause screen waiting on return.
  level.game.Pause();
  level.game.Resume();
  EXPECT_NE(level.canvas().currentLocation, CanvasButtons::location::Pause);
  ASSERT_TRUE(level.Press(ScreensScenario::kPlay));
  // The same call during play must pause the level.
  level.game.Pause();
  EXPECT_EQ(level.canvas().currentLocation, CanvasButtons::location::Pause);
}

TEST(LevelScreens, TheEndScreensCannotBePausedIntoPlayAgain) {
  ScreensScenario level({.level = 2, .allLevels = Progress(2)});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.Win(3));
  // Calls the handlers directly, so the canvas itself has to refuse them, whatever lies over the
  // pause button. Resuming sets playingActive in a running level, and here that would restart play
  // behind the completed screen.
  level.canvas().PauseClick();
  level.canvas().Pause_Resume();
  EXPECT_FALSE(Player::playingActive);
  EXPECT_FALSE(level.Active("Canvas/Popups/PausePopup"));
}

TEST(LevelScreens, ACompletedLevelReportsItsEventOnce) {
  RecordingAnalytics& events = CanvasButtons::RecordedAnalytics();
  ScreensScenario level({.world = 2, .level = 7, .allLevels = Progress(60)});
  ASSERT_TRUE(level.StartPlay());
  // The recorder is shared and not part of the scenario, so earlier events are dropped and the
  // count below covers this win only.
  events.events.clear();
  ASSERT_TRUE(level.Win(3));
  ASSERT_EQ(events.events.size(), 1u);
  EXPECT_EQ(events.events[0].name, "Level Achieved");
  // World 2 level 7 is 20 + 7 = 27, the number counted over all worlds. The name still has its
  // space here; the underscore seen in the event file is put in by the file service.
  EXPECT_EQ(events.events[0].parameters, (AnalyticsService::Parameters{{"Level", 27}}));
  EXPECT_TRUE(Log::Contains("LEVEL COMPLETED START"));
  EXPECT_TRUE(Log::Contains("LEVEL COMPLETED END"));
}

}  // namespace
}  // namespace ht
