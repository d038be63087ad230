/*
 * Drives the menu scenes through scripted taps and back-key events, then checks what a player
 * would see, what was saved and which addresses were opened. The Menu fixture seeds the store and
 * services, loads the scene and offers presses and queries; the tests read the screen through it
 * and compare the result with GlobalVariables and the store. Tests that begin in another scene, or
 * need the default video service, use a Scenario directly. Seeding has to come before loading, and
 * checks on a moving screen have to wait for its animation or skip that wait on purpose.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/input/Input.h"
#include "engine/services/UrlOpener.h"
#include "engine/services/VideoService.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/AdsManager.h"
#include "game/services/LocalVideoService.h"
#include "game/services/RewardVideoClip.h"
#include "game/ui/menu/LoadingScene.h"
#include "game/ui/menu/MainMenu.h"
#include "game/ui/menu/Rate.h"
#include "platform/common/ButtonFinder.h"
#include "tests/game/ScreensScenario.h"

namespace ht {
namespace {

using test::Scenario;
using test::ScreensScenario;

// The paths below are built from this string. Globals of one source file are initialised from top
// to bottom, so it has to stay above them.
const std::string kMenu = "Canvas/MainMenu/";
const std::string kPlay = kMenu + "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay";
const std::string kSettingsButton =
    kMenu + "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonSettings";
const std::string kWatchVideo = kMenu + "HomeScreenHolder/AnimationHolder/TopBar/ButtonWatchVideo";
const std::string kHomeCoins = kMenu + "HomeScreenHolder/AnimationHolder/TopBar/CoinsHolder/Coins";
const std::string kHomeCoinsPlus =
    kMenu + "HomeScreenHolder/AnimationHolder/TopBar/CoinsHolder/Plus";
const std::string kWorldsBack = kMenu + "WorldSelectorHolder/AnimationHolder/Header/ButtonBack";
// Ends with a slash, as the levels and rate content paths do, because a child's name is appended
// straight to it.
const std::string kStrip =
    kMenu + "WorldSelectorHolder/AnimationHolder/WorldsHolder/ScrollRect/ScrollObjectHolder/";
const std::string kLevelsBack = kMenu + "LevelSelectorHolder/AnimationHolder/Header/ButtonBack";
const std::string kLevelsHolder = kMenu + "LevelSelectorHolder/AnimationHolder/LevelsHolder/";
const std::string kWorldText = kMenu + "LevelSelectorHolder/AnimationHolder/WorldText";
const std::string kLevelsCoins =
    kMenu + "LevelSelectorHolder/AnimationHolder/Header/CoinsHolderHolder/CoinsNumber";
const std::string kSettingsClose = kMenu + "SettingsHolder/AnimationHolder/ButtonClose";
const std::string kRate = kMenu + "PopUps/PopUpRate";
const std::string kRateContent = kRate + "/AnimationHolder/Body/ContentHolder/";

std::string World(int w) {
  const std::string n = std::to_string(w);
  return kStrip + "World" + n + "Holder/World" + n;
}
std::string Level(int l) {
  return kLevelsHolder + "Level" + std::to_string(l);
}

// Progress from a list of entries for the first levels; the rest locked.
std::string Progress(const std::vector<int>& first) {
  // The result has 60 entries joined by "#", with none at the end. Progress({3, 1, 0}) gives
  // "3#1#0#-1#-1" and so on: -1 is locked, 0 is open without stars, 1 to 3 are stars. Entries past
  // the sixtieth would be dropped.
  std::string s;
  for (size_t i = 0; i < 60; ++i)
    s.append(i ? "#" : "").append(std::to_string(i < first.size() ? first[i] : -1));
  return s;
}

// A finger reaches the button: the hit test finds it, and it is on the screen.
bool Reachable(Runtime& rt, const std::string& path) {
  const ButtonPoint at = FindButtonPoint(rt, path);
  // The point is read only if the search succeeded. Zero counts as on the screen, while a
  // coordinate equal to the width or height is already outside.
  return at.ok && at.screen.x >= 0 && at.screen.y >= 0 && at.screen.x < rt.screenWidth &&
         at.screen.y < rt.screenHeight;
}

// The main menu as a player meets it: pressed where a finger would press, through the
// interface's hit test, with our own video and address services.
class Menu {
 public:
  // Set with chained calls: Menu::Options().Levels(...).Money(40).
  struct Options {
    std::string allLevels;            // empty: a first start
    // An empty optional leaves the key out of the store, which is a different start from a saved
    // 0.
    std::optional<int> launches;      // saved "appStartedNumber"
    std::optional<int> alreadyRated;  // saved "alreadyRated"
    bool videoReady = true;
    int money = 0;

    // The comma operator assigns first and then yields *this, so the calls chain. The chain
    // returns a reference to a temporary that lives until the end of the full expression, long
    // enough for the Menu constructor, which keeps no reference to it.
    Options& Levels(std::string s) { return allLevels = std::move(s), *this; }
    Options& Launches(std::optional<int> n) { return launches = n, *this; }
    Options& Rated(std::optional<int> n) { return alreadyRated = n, *this; }
    Options& NoVideo() { return videoReady = false, *this; }
    Options& Money(int n) { return money = n, *this; }
  };

  Menu() : Menu(Options{}) {}
  // Services and saved values are in place before the scene loads, so the menu's start-up code
  // already finds them. The money is written even when it is 0. The closing Settle means a test
  // begins with the opening animations finished; whether the load worked is left in `loaded`.
  explicit Menu(const Options& o) {
    videos.ready = o.videoReady;
    game.runtime().SetService<VideoService>(&videos);
    game.runtime().SetService<UrlOpener>(&urls);
    if (!o.allLevels.empty()) game.store().SetString("AllLevels", o.allLevels);
    if (o.launches) game.store().SetInt("appStartedNumber", *o.launches);
    if (o.alreadyRated) game.store().SetInt("alreadyRated", *o.alreadyRated);
    game.store().SetInt("Kinta", o.money);
    AdsManager::ResetForAppStart();
    loaded = game.Load("MainMenu");
    Settle();
  }

  MainMenu& menu() { return *MainMenu::Instance(); }
  // Lets the screens' animations finish.
  void Settle() { game.Seconds(1.0); }

  bool CanPress(const std::string& path) { return Reachable(game.runtime(), path); }
  // `settle`: wait for the screens' animations afterwards.
  bool Press(const std::string& path, bool settle = true) {
    // The finger goes down and up at one point, computed before the press, so a button that moves
    // meanwhile is not followed. One frame passes between the two events and two after the
    // release. A failed press is reported with ADD_FAILURE, since ASSERT macros cannot be used in
    // a function that returns a value; callers wrap the call in ASSERT_TRUE to stop there.
    const ButtonPoint at = FindButtonPoint(game.runtime(), path);
    if (!at.ok || !CanPress(path)) {
      ADD_FAILURE() << "cannot press " << path << ": " << (at.ok ? "off the screen" : at.why);
      return false;
    }
    game.runtime().input().Push({InputEvent::Type::PointerDown, at.screen});
    game.Frames(1);
    game.runtime().input().Push({InputEvent::Type::PointerUp, at.screen});
    game.Frames(2);
    if (settle) Settle();
    return true;
  }
  void Back(bool settle = true) {
    // The key goes in as an input event and not as a call on the menu, so whatever is in front can
    // take it first.
    game.runtime().input().Push({InputEvent::Type::BackKey, {}});
    game.Frames(1);
    if (settle) Settle();
  }
  bool Active(const std::string& path) {
    GameObject* o = game.Find(path);
    // A missing object counts as inactive, and so does one that is switched on under an inactive
    // parent.
    return o && o->activeInHierarchy();
  }
  std::string TextAt(const std::string& path) {
    Text* t = game.Get<Text>(path);
    // The placeholder carries the path, so a failed comparison names the label that was not found.
    return t ? t->text : "<no label at " + path + ">";
  }
  // The screen in front: the one whose own buttons a finger reaches.
  std::string Front() {
    // Names of all reachable screens are joined, for example "home+settings" if both could be
    // pressed. Comparing with a single name therefore also proves that the other listed screens
    // are covered or gone.
    std::string on;
    const std::pair<const char*, std::string> screens[] = {
        {"home", kPlay},
        {"worlds", kWorldsBack},
        {"levels", kLevelsBack},
        {"settings", kSettingsClose},
        {"rate", kRate + "/AnimationHolder/ButtonX"}};
    for (const auto& [name, button] : screens)
      if (CanPress(button)) on.append(on.empty() ? "" : "+").append(name);
    return on.empty() ? "none" : on;
  }

  // Members are destroyed in reverse order, so the runtime inside `game` goes first, while the
  // services it holds pointers to still exist. Moving `game` above them would break that.
  RecordingVideoService videos;  // outlive the scenario's objects
  RecordingUrlOpener urls;
  Scenario game;
  bool loaded = false;
};

// Locked / stars shown on level button `l` as a value of the progress string.
int Shown(Menu& m, int l) {
  // The holder itself stands for the first star, and each further active star adds one through
  // bool to int conversion. With the holder and Star2 on and Star3 off the result is 1 + 1 + 0 =
  // 2. The lock is tested first, so a locked level gives -1 whatever its stars show.
  const std::string b = Level(l);
  if (m.Active(b + "/Locked")) return -1;
  if (!m.Active(b + "/StarsHolder")) return 0;
  return 1 + m.Active(b + "/StarsHolder/Star2") + m.Active(b + "/StarsHolder/Star3");
}

// Starts from the splash scene with nothing saved, so it uses a Scenario directly where Menu would
// load the main menu at once. The limit of 6 leaves room above the 4.2 seconds the loading bar
// needs at least.
TEST(MainMenuFlow, AFirstLaunchGoesFromTheSplashToTheHomeScreen) {
  RecordingVideoService videos;
  Scenario game;
  game.runtime().SetService<VideoService>(&videos);
  ASSERT_TRUE(game.Load("_Splash"));
  ASSERT_TRUE(game.RunUntil([&] { return game.runtime().sceneName() == "MainMenu"; }, 6));
  EXPECT_GT(game.now(), 4.2) << "the bar takes its 0.2 s and 4 s";
  // The profile had no launch count, so the first start has to write 1.
  EXPECT_EQ(game.store().GetInt("appStartedNumber", 0), 1);
  game.Seconds(1.0);
  EXPECT_TRUE(Reachable(game.runtime(), kPlay));
  EXPECT_FALSE(Reachable(game.runtime(), kLevelsBack));
  EXPECT_EQ(MainMenu::Instance()->currentLocation, MainMenu::location::Default);
  EXPECT_FALSE(FindObjectPath(game.runtime(), kRate)->activeSelf()) << "launch 1 asks nothing";
  // Only world 1 is open on a fresh profile.
  EXPECT_TRUE(FindObjectPath(game.runtime(), World(1))->activeSelf());
  EXPECT_FALSE(FindObjectPath(game.runtime(), World(2))->activeSelf());
}

// Walks forward and back through the screens and checks at each step that the screen in front, the
// menu's own location and the number in GlobalVariables agree. That number is 1 for home, 2 for
// worlds and 3 for levels.
TEST(MainMenuFlow, HomeWorldsLevelsAndBackShowTheirScreenAndMoney) {
  Menu m(Menu::Options().Levels(Progress({3, 1, 0})).Money(345));
  ASSERT_TRUE(m.loaded);
  EXPECT_EQ(m.Front(), "home");
  EXPECT_EQ(m.TextAt(kHomeCoins), "345");
  ASSERT_TRUE(m.Press(kPlay));
  EXPECT_EQ(m.Front(), "worlds");
  EXPECT_EQ(m.menu().currentLocation, MainMenu::location::Worlds);
  EXPECT_EQ(GlobalVariables::mainMenuLocation, 2);
  ASSERT_TRUE(m.Press(World(1)));
  EXPECT_EQ(m.Front(), "levels");
  EXPECT_EQ(m.TextAt(kWorldText), "WORLD 1");
  EXPECT_EQ(m.TextAt(kLevelsCoins), "345");
  // The shared money label has to point at the counter of the screen now shown, or later changes
  // of the sum would go to a hidden one.
  EXPECT_EQ(GlobalVariables::moneyText, m.game.Get<Text>(kLevelsCoins));
  EXPECT_EQ(GlobalVariables::mainMenuLocation, 3);
  // Three, one, open, then locked.
  for (int l = 1; l <= 4; ++l) EXPECT_EQ(Shown(m, l), (std::vector{3, 1, 0, -1})[l - 1]) << l;
  ASSERT_TRUE(m.Press(kLevelsBack));
  EXPECT_EQ(m.Front(), "worlds");
  ASSERT_TRUE(m.Press(kWorldsBack));
  EXPECT_EQ(m.Front(), "home");
  EXPECT_EQ(GlobalVariables::mainMenuLocation, 1);
  // Settings cover the home screen and give it back.
  ASSERT_TRUE(m.Press(kSettingsButton));
  EXPECT_EQ(m.Front(), "settings");
  ASSERT_TRUE(m.Press(kSettingsClose));
  EXPECT_EQ(m.Front(), "home");
}

TEST(MainMenuFlow, ALockedWorldOrLevelOnlyClicks) {
  Menu m(Menu::Options().Levels(Progress({1, 0})));
  ASSERT_TRUE(m.Press(kPlay));
  ASSERT_TRUE(m.Press(kStrip + "World1Holder/World1"));
  AudioSource* locked = SoundManager::Instance()->lockedWorldClick;
  ASSERT_NE(locked, nullptr);
  // Without settling, the sound is checked right after the release, before a second of waiting
  // could let it end.
  ASSERT_TRUE(m.Press(Level(3), false));
  EXPECT_TRUE(locked->isPlaying());
  m.Settle();
  EXPECT_EQ(m.menu().currentLocation, MainMenu::location::Levels);
  EXPECT_FALSE(m.Active(kMenu + "LoadingHolder"));
  // Stopping the first sound makes the next check prove that OpenWorld started it again. The
  // negative number marks a locked world, and the current world has to stay 1.
  locked->Stop();
  m.menu().OpenWorld(-2);  // the locked card of world 2
  EXPECT_TRUE(locked->isPlaying());
  EXPECT_EQ(GlobalVariables::currentWorld, 1);
}

// Level 2 starts open without stars and is won with two, so Star2 must show and Star3 must not.
// Level 3 was locked in the saved progress and has to be open after the win.
TEST(MainMenuFlow, BackFromALevelOpensItsLevelSelectorWithTheNewStars) {
  ScreensScenario level({.world = 1, .level = 2, .allLevels = Progress({3, 0})});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.Win(2));
  ASSERT_TRUE(level.Press("Canvas/Popups/LevelCompletedPopup/AnimationHolder/Buttons/ButtonHome"));
  ASSERT_TRUE(
      level.game.RunUntil([&] { return level.game.runtime().sceneName() == "MainMenu"; }, 8));
  level.game.Seconds(2.0);
  Runtime& rt = level.game.runtime();
  EXPECT_TRUE(Reachable(rt, kLevelsBack))
      << FindButtonPoint(rt, kLevelsBack).why << " at " << FindButtonPoint(rt, kLevelsBack).screen.x
      << "," << FindButtonPoint(rt, kLevelsBack).screen.y;
  EXPECT_FALSE(Reachable(rt, kPlay));
  EXPECT_EQ(MainMenu::Instance()->currentLocation, MainMenu::location::Levels);
  // The scenario here belongs to ScreensScenario, not to Menu, so Menu::Active is not at hand and
  // the same check is repeated.
  auto active = [&](const std::string& p) {
    GameObject* o = FindObjectPath(rt, p);
    return o && o->activeInHierarchy();
  };
  EXPECT_TRUE(active(Level(2) + "/StarsHolder/Star2"));
  EXPECT_FALSE(active(Level(2) + "/StarsHolder/Star3"));
  EXPECT_FALSE(active(Level(3) + "/Locked")) << "the next level is open";
  EXPECT_EQ(level.game.Get<Text>(kMenu + "LoadingHolder/AnimationHolder/Text")->text, "")
      << "the tip has left with the lifted curtain";
  // And the back key steps back from there.
  level.Back();
  level.game.Seconds(1.0);
  EXPECT_EQ(MainMenu::Instance()->currentLocation, MainMenu::location::Worlds);
}

TEST(MainMenuFlow, HomeFromTheLastSceneOpensTheHomeScreen) {
  Scenario game;
  RecordingVideoService videos;
  game.runtime().SetService<VideoService>(&videos);
  // 3 is the number the level selector leaves behind. The last scene's home button has to replace
  // it with 4, or the check for the home screen below would meet a stale location.
  GlobalVariables::mainMenuLocation = 3;  // as the game scene left it
  ASSERT_TRUE(game.Load("LastScene"));
  game.Seconds(2.0);
  const ButtonPoint home = FindButtonPoint(game.runtime(), "Canvas/ButtonHome");
  ASSERT_TRUE(home.ok) << home.why;
  game.runtime().input().Push({InputEvent::Type::PointerDown, home.screen});
  game.Frames(1);
  game.runtime().input().Push({InputEvent::Type::PointerUp, home.screen});
  // The release is processed by the frames RunUntil runs. Catching LoadingScene first proves that
  // the way home leads through it.
  EXPECT_TRUE(game.RunUntil([&] { return game.runtime().sceneName() == "LoadingScene"; }, 3));
  ASSERT_TRUE(game.RunUntil([&] { return game.runtime().sceneName() == "MainMenu"; }, 4));
  game.Seconds(2.0);
  EXPECT_EQ(GlobalVariables::mainMenuLocation, 4);
  EXPECT_TRUE(Reachable(game.runtime(), kPlay));
  EXPECT_FALSE(Reachable(game.runtime(), kLevelsBack));
  EXPECT_EQ(MainMenu::Instance()->currentLocation, MainMenu::location::Default);
}

std::string LevelSelectorPicture(Menu& m) {
  const Image* image = m.game.Get<Image>(kMenu + "LevelSelectorHolder/WorldPicture");
  return image ? image->sprite : "(none)";
}

// Its stars and the world's own ground behind them.
TEST(MainMenuFlow, WorldTwoAfterWorldOneShowsOnlyItsOwnStars) {
  // World 1 all three stars; world 2 a mix, so anything world 1 left on shows up.
  std::vector<int> entries(20, 3);
  // These become entries 21 to 40 of the progress, so level 3 of world 2 is entry 23, with three
  // stars. Both worlds are shown on the same twenty buttons, which is why a star or lock left over
  // from world 1 would give a wrong value here.
  const std::vector<int> world2 = {1, 2, 3, 0, 1, 2, 3, 0, -1, 2, 1, 0, 3, -1, 1, 2, 3, 0, 1, -1};
  entries.insert(entries.end(), world2.begin(), world2.end());
  Menu m(Menu::Options().Levels(Progress(entries)));
  ASSERT_TRUE(m.Press(kPlay));
  ASSERT_TRUE(m.Press(World(1)));
  for (int l = 1; l <= 20; ++l) ASSERT_EQ(Shown(m, l), 3) << "world 1 level " << l;
  EXPECT_EQ(LevelSelectorPicture(m), "bg_world1_graveyard");
  ASSERT_TRUE(m.Press(kLevelsBack));
  ASSERT_TRUE(m.Press(kMenu + "WorldSelectorHolder/AnimationHolder/ArrowRight"));
  // An extra second on top of the press's own wait, so the strip has come to rest before world 2
  // is pressed.
  m.game.Seconds(1.0);
  ASSERT_TRUE(m.Press(World(2)));
  EXPECT_EQ(m.TextAt(kWorldText), "WORLD 2");
  for (int l = 1; l <= 20; ++l) EXPECT_EQ(Shown(m, l), world2[l - 1]) << "world 2 level " << l;
  EXPECT_EQ(LevelSelectorPicture(m), "bg_world2_city");
}

// Division picks the row and the remainder the column. For level 7, 6 / 4 = 1 gives y = 19 and 6 %
// 4 = 2 gives x = 96. Rows are 200 apart and columns 186.
TEST(MainMenuFlow, TheLevelGridIsFourColumnsOfFiveRows) {
  Menu m;
  for (int n = 1; n <= 20; ++n) {
    const Vec3 at = m.game.Find(Level(n))->transform().localPosition();
    EXPECT_FLOAT_EQ(at.y, (std::vector<float>{219, 19, -181, -381, -581})[(n - 1) / 4]) << n;
    EXPECT_FLOAT_EQ(at.x, (std::vector<float>{-276, -90, 96, 282})[(n - 1) % 4]) << n;
  }
}

// Each case builds a fresh menu, makes its presses and sends one back key. Settings leave the
// location at Default, so the key quits from there just as from home. `front` is compared only in
// the cases that neither quit nor start a level.
TEST(MainMenuFlow, TheBackKeyStepsBackByLocationAndQuitsFromHome) {
  struct Case {
    const char* where;
    std::vector<std::string> presses;
    MainMenu::location after;
    bool quits;
    const char* front;
  };
  const Case cases[] = {
      {"home", {}, MainMenu::location::Default, true, "home"},
      {"settings", {kSettingsButton}, MainMenu::location::Default, true, "settings"},
      {"worlds", {kPlay}, MainMenu::location::Default, false, "home"},
      {"levels", {kPlay, World(1)}, MainMenu::location::Worlds, false, "worlds"},
      {"starting a level", {kPlay, World(1), Level(1)}, MainMenu::location::Transition, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    Menu m(Menu::Options().Levels(Progress({0})));
    m.game.UseLevel("WA#1", "WA#1", "WA#1");
    const bool starting = c.after == MainMenu::location::Transition;
    for (size_t i = 0; i < c.presses.size(); ++i)
      ASSERT_TRUE(m.Press(c.presses[i], !starting || i + 1 < c.presses.size()));
    m.Back(!starting);
    EXPECT_EQ(m.menu().currentLocation, c.after);
    EXPECT_EQ(m.game.runtime().quitRequested(), c.quits);
    if (starting) {
      EXPECT_TRUE(m.game.RunUntil([&] { return m.game.runtime().sceneName() == "GameScene"; }, 8))
          << "the level starts all the same";
    } else if (!c.quits) {
      EXPECT_EQ(m.Front(), c.front);
    }
  }
}

// Follows one level start through its scenes. The level press does not settle, so the Transition
// location and the chosen scene are checked while the menu is still loaded.
TEST(MainMenuFlow, StartingALevelClosesTheCurtainAndLoadsTheGameThroughTheTips) {
  Menu m(Menu::Options().Levels(Progress({3, 0})));
  m.game.UseLevel("WA#1", "WA#1", "WA#1");
  ASSERT_TRUE(m.Press(kPlay));
  ASSERT_TRUE(m.Press(World(1)));
  ASSERT_TRUE(m.Press(Level(2), false));
  EXPECT_EQ(GlobalVariables::currentLevel, 2);
  EXPECT_EQ(LoadingScene::sceneToLoad, "GameScene");
  EXPECT_EQ(m.menu().currentLocation, MainMenu::location::Transition);
  ASSERT_TRUE(m.game.RunUntil([&] { return m.game.runtime().sceneName() == "LoadingScene"; }, 3));
  // Copied while LoadingScene is running, so the later comparison does not depend on what happens
  // to the static field afterwards.
  const std::string tip = LoadingScene::selectedMessageForNextScene;
  EXPECT_FALSE(tip.empty());
  ASSERT_TRUE(m.game.RunUntil([&] { return m.game.runtime().sceneName() == "GameScene"; }, 4));
  m.game.Frames(2);
  EXPECT_EQ(m.TextAt("Canvas/LoadingHolder/AnimationHolder/Text"), tip)
      << "the tip leaves on the game's curtain";
}

// --- the rate prompt ---------------------------------------------------------------------

TEST(RatePrompt, ShowsOnEveryFifthLaunchOnceARunUntilAnswered) {
  struct Case {
    std::optional<int> launches;
    std::optional<int> rated;
    bool shown;
  };
  // A saved 0 means the same as no saved answer, and 1 ends the prompt. A missing launch count
  // reads as 0, which divides by five but must still not show it.
  const Case cases[] = {
      {10, {}, true}, {5, 0, true}, {9, {}, false}, {10, 1, false}, {{}, {}, false}, {15, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.launches.value_or(-1)) + " rated " +
                 std::to_string(c.rated.value_or(-1)));
    Menu m(Menu::Options().Launches(c.launches).Rated(c.rated));
    EXPECT_EQ(m.Active(kRate), c.shown);
    EXPECT_EQ(m.Front(), c.shown ? "rate" : "home");
    // The fallback of -7 would appear if the key had never been written, so even the case without
    // a saved count proves that 0 was stored.
    EXPECT_EQ(m.game.store().GetInt("appStartedNumber", -7), c.launches.value_or(0))
        << "the launch count is saved back";
    if (!c.shown) continue;
    EXPECT_EQ(m.menu().currentLocation, MainMenu::location::Popup);
    ASSERT_TRUE(m.Press(kRateContent + "ButtonLater"));
    EXPECT_EQ(m.Front(), "home");
    // The count is still a multiple of five and the prompt is unanswered, so only the once-a-run
    // rule can hold it back. A run here is one Menu: the next case expects its prompt again within
    // the same process.
    m.menu().RateApp();  // the home screen presented again in the same run
    m.Settle();
    EXPECT_EQ(m.Front(), "home") << "once a run";
  }
}

// Later, close and the back key leave the saved answer at 0, so the prompt may return on a later
// launch. No thanks and any star save 1. In every case the prompt closes to the home screen, and
// the back key must not quit the game.
TEST(RatePrompt, EachButtonClosesItAndOnlyAnAnswerEndsItForGood) {
  struct Case {
    const char* what;
    std::string button;  // empty: the back key
    int rated;
    int stars;
  };
  const Case cases[] = {
      {"later", kRateContent + "ButtonLater", 0, 0},
      {"close", kRate + "/AnimationHolder/ButtonX", 0, 0},
      {"back key", "", 0, 0},
      {"no thanks", kRateContent + "ButtonNoThanks", 1, 0},
      {"two stars", kRateContent + "StarsHolder/StarBG2", 1, 2},
      {"five stars", kRateContent + "StarsHolder/StarBG5", 1, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Menu m(Menu::Options().Launches(10));
    ASSERT_EQ(m.Front(), "rate");
    if (c.button.empty())
      m.Back();
    else
      ASSERT_TRUE(m.Press(c.button));
    m.game.Seconds(1.0);  // the star routine's two pauses
    EXPECT_EQ(m.Front(), "home");
    EXPECT_EQ(m.menu().currentLocation, MainMenu::location::Default);
    EXPECT_FALSE(m.game.runtime().quitRequested());
    EXPECT_EQ(m.game.store().GetInt("alreadyRated", 0), c.rated);
    EXPECT_EQ(Rate::alreadyRated, c.rated);
    for (int i = 1; i <= 5; ++i) {
      const std::string n = std::to_string(i);
      Image* star = m.game.Get<Image>(kRateContent + "StarsHolder/StarBG" + n + "/Star" + n);
      ASSERT_NE(star, nullptr);
      // A star is lit only if its object is active and its image enabled. Choosing two lights
      // stars 1 and 2 and leaves 3 to 5 dark; the cases without a star light none.
      EXPECT_EQ(star->gameObject().activeSelf() && star->enabled(), i <= c.stars) << i;
    }
    // Any star opens the store page exactly once, two stars as well as five. The other ways out
    // open nothing.
    const std::vector<std::string> store =
        c.stars ? std::vector<std::string>{m.menu().StorePageAddress()}
                : std::vector<std::string>{};
    EXPECT_EQ(m.urls.opened, store);
  }
}

TEST(RatePrompt, AStarCountsOnceEvenIfPressedAgain) {
  Menu m(Menu::Options().Launches(5));
  Rate* rate = m.game.Get<Rate>(kRate);
  ASSERT_NE(rate, nullptr);
  // Both calls come in one frame, before the star routine can close the prompt. One opened address
  // and a dark fourth star show that the 3 counted and the 5 was ignored.
  rate->RateClicked(3);
  rate->RateClicked(5);
  m.game.Seconds(1.5);
  EXPECT_EQ(m.urls.opened.size(), 1u);
  EXPECT_FALSE(
      m.game.Get<Image>(kRateContent + "StarsHolder/StarBG4/Star4")->gameObject().activeSelf());
}

TEST(MenuLinks, SettingsOpenTheirHttpsAddresses) {
  Menu m;
  ASSERT_TRUE(m.Press(kSettingsButton));
  for (const char* b : {"ButtonRate", "ButtonSocial", "ButtonPrivacy"})
    ASSERT_TRUE(m.Press(kMenu + "SettingsHolder/AnimationHolder/" + b));
  // The addresses are recorded in the order of the presses, so each index below belongs to the
  // button at that place in the list.
  ASSERT_EQ(m.urls.opened.size(), 3u);
  EXPECT_EQ(m.urls.opened[0], m.menu().storePagePrefix + m.menu().appIdentifier);
  EXPECT_EQ(m.urls.opened[1], m.menu().socialPageUrl);
  EXPECT_EQ(m.urls.opened[2], m.menu().privacyPolicyUrl);
  EXPECT_TRUE(m.urls.refused.empty());
}

// --- the free-coins video ----------------------------------------------------------------

TEST(FreeCoinsVideo, AWatchedVideoPaysSixtyOnceEvenIfConfirmedTwice) {
  Menu m(Menu::Options().Money(40));
  ASSERT_TRUE(m.Press(kWatchVideo));
  ASSERT_EQ(m.videos.shownPlacements.size(), 1u);
  ASSERT_TRUE(m.videos.End(VideoService::ShowResult::Finished));
  AdsManager::Instance()->OnAdServiceEvent("REWARDAPPROVED");  // the second confirmation
  m.game.Frames(1);
  EXPECT_EQ(m.TextAt(kHomeCoinsPlus), "+60");
  // Saved as "+60" shows: closing the game during the animation keeps them.
  EXPECT_EQ(GlobalVariables::money, 100);
  EXPECT_EQ(m.game.store().GetInt("Kinta", 0), 100);
  EXPECT_EQ(m.TextAt(kHomeCoins), "40") << "the counter shows them a second later";
  m.game.Seconds(1.2);
  EXPECT_EQ(m.TextAt(kHomeCoins), "100");
  // Two more seconds give a late second payment the time to show up.
  m.game.Seconds(2.0);
  EXPECT_EQ(GlobalVariables::money, 100);
}

// The balance alone would not reveal a reward animation played by mistake, so the animator's state
// and the "+60" label are checked too.
TEST(FreeCoinsVideo, ASkippedVideoPaysNothingAndShowsNoReward) {
  Menu m(Menu::Options().Money(40));
  Animator* holder =
      m.game.Get<Animator>(kMenu + "HomeScreenHolder/AnimationHolder/TopBar/CoinsHolder");
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(m.Press(kWatchVideo));
  ASSERT_TRUE(m.videos.End(VideoService::ShowResult::Skipped));
  m.game.Seconds(2.0);
  EXPECT_EQ(GlobalVariables::money, 40);
  EXPECT_NE(holder->currentStateName(), "CoinsArriving");
  EXPECT_NE(m.TextAt(kHomeCoinsPlus), "+60");
  EXPECT_TRUE(m.CanPress(kWatchVideo)) << "another try stays open";
}

TEST(FreeCoinsVideo, WithNoVideoReadyTheButtonIsHidden) {
  Menu m(Menu::Options().NoVideo());
  EXPECT_FALSE(m.Active(kWatchVideo));
  EXPECT_EQ(m.menu().WatchVideoButton(), m.game.Find(kWatchVideo));
}

// No video service is set here, so the press brings up the game's own RewardVideoClip. The button
// is pressed by hand because Menu would install the recording service.
TEST(FreeCoinsVideo, OurOwnClipPlaysItsCountdownAndPaysWhenWatchedOrNothingWhenClosed) {
  for (const bool watch : {true, false}) {
    SCOPED_TRACE(watch ? "watched" : "closed");
    Scenario game;
    // This value outlives a Scenario. The watched pass leaves 60 in it, so it is cleared before
    // each pass.
    GlobalVariables::money = 0;
    ASSERT_TRUE(game.Load("MainMenu"));
    game.Seconds(1.0);
    const ButtonPoint at = FindButtonPoint(game.runtime(), kWatchVideo);
    ASSERT_TRUE(at.ok) << at.why;
    game.runtime().input().Push({InputEvent::Type::PointerDown, at.screen});
    game.Frames(1);
    game.runtime().input().Push({InputEvent::Type::PointerUp, at.screen});
    game.Frames(2);
    RewardVideoClip* clip = game.runtime().FindObjectOfType<RewardVideoClip>();
    ASSERT_NE(clip, nullptr);
    game.Seconds(1.0);
    EXPECT_FALSE(Reachable(game.runtime(), kPlay)) << "the clip covers the menu";
    if (watch) {
      // With the second already waited, the clip has about 7.5 seconds to finish and remove
      // itself. The other branch closes it after one second, before the countdown is over, and
      // must earn nothing.
      game.Seconds(6.5);
    } else {
      clip->Close();
      game.Frames(2);
    }
    EXPECT_EQ(game.runtime().FindObjectOfType<RewardVideoClip>(), nullptr);
    game.Seconds(1.5);
    EXPECT_EQ(GlobalVariables::money, watch ? 60 : 0);
    EXPECT_TRUE(Reachable(game.runtime(), kPlay));
  }
}

// On the home screen the back key quits: under a video it must reach the video only.
TEST(FreeCoinsVideo, TheBackKeyDuringAVideoNeverReachesTheMenu) {
  {
    // Our own clip, as the game plays it: the key closes it as skipped.
    Scenario game;
    // The enclosing block ends this Scenario before the Menu below creates its own, since both
    // work with the same static money and MainMenu::Instance().
    GlobalVariables::money = 0;
    ASSERT_TRUE(game.Load("MainMenu"));
    game.Seconds(1.0);
    ASSERT_TRUE(game.PressButton(kWatchVideo));
    game.Seconds(1.0);
    ASSERT_NE(game.runtime().FindObjectOfType<RewardVideoClip>(), nullptr);
    game.runtime().input().Push({InputEvent::Type::BackKey, {}});
    game.Frames(2);
    EXPECT_FALSE(game.runtime().quitRequested());
    EXPECT_EQ(game.runtime().FindObjectOfType<RewardVideoClip>(), nullptr);
    // Longer than the clip would have needed to play out, so a payment still pending after the
    // close would be seen.
    game.Seconds(7.0);
    EXPECT_EQ(GlobalVariables::money, 0) << "a skipped video pays nothing";
    EXPECT_TRUE(Reachable(game.runtime(), kPlay));
  }
  // A platform's video keeps the key; the menu does nothing until the video has ended.
  Menu m(Menu::Options().Money(40));
  ASSERT_TRUE(m.Press(kWatchVideo));
  m.Back();
  EXPECT_FALSE(m.game.runtime().quitRequested());
  ASSERT_TRUE(m.videos.End(VideoService::ShowResult::Finished));
  // No frame runs between the end of the video and this check, so the reward has to be saved
  // within the service's callback: 40 + 60 = 100.
  EXPECT_EQ(m.game.store().GetInt("Kinta", 0), 100);
  m.Back();
  EXPECT_TRUE(m.game.runtime().quitRequested()) << "after the video the key is the menu's again";
}

}  // namespace
}  // namespace ht
