/*
 * Runs whole level scenes to check the popups shown before play, the lessons that teach a
 * power-up, the paid superpowers and the doubled reward of the win screen. A typical test builds a
 * scenario from a level, a wallet and a progress string, opens the popup or starts play, presses a
 * button by its scene path, then compares labels, animation states and object visibility. Wallet,
 * prices and purchases are global variables, so a test that alters a price must put it back.
 * Several tests compare the wallet in memory with the stored one, because both have to change
 * together.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "game/ui/game/CoinsBagWinScreen.h"
#include "game/ui/game/LevelServices.h"
#include "tests/game/ScreensScenario.h"

namespace ht {
namespace {

using test::CallProbe;
using test::ScreensScenario;

// Both popups hold the same tree of buttons, so one loop can check that they agree.
const std::string kPopups[] = {"Canvas/Popups/PowerUpsPopup",
                               "Canvas/Popups/PowerUpsPopupWatchVideo"};
// The order is shared with the `locks` and `applied` arrays below, which are read with the same
// index.
const std::string kPowerUps[] = {"ButtonMightyFinger", "ButtonFireTouch", "ButtonExtraLives"};
const std::string kSuper = "Canvas/SuperpowersHolder/";

std::string PowerUpButton(const std::string& popup, const std::string& button) {
  return popup + "/AnimationHolder/Buttons/" + button;
}

// Builds a progress string of 60 entries joined by '#', the first `open` of them "0" and the rest
// "-1". Progress(2) gives "0#0#-1#-1" and so on; the first entry gets no separator.
std::string Progress(int open) {
  std::string s;
  for (int i = 0; i < 60; ++i) s.append(i ? "#" : "").append(i < open ? "0" : "-1");
  return s;
}

TEST(PowerUpsPopup, BelowTheirLevelsAllThreeAreLockedWithTheirLevelInBothPopups) {
  ScreensScenario level({.level = 3, .allLevels = Progress(3)});
  ASSERT_TRUE(level.OpenPopup());
  // Levels are counted through the worlds, 20 to each: 24 is level 4 of world 2, where a later
  // test finds extra lives applied.
  const std::string locks[] = {"4", "16", "24"};
  for (const std::string& popup : kPopups)
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(popup + " " + kPowerUps[i]);
      const std::string button = PowerUpButton(popup, kPowerUps[i]);
      EXPECT_FALSE(level.Interactable(button));
      EXPECT_TRUE(level.Find(button + "/LockedHolder")->activeSelf());
      EXPECT_EQ(level.TextAt(button + "/LockedHolder/Text"), locks[i]);
    }
  // Press reports false for a button that cannot be pressed, so the purchase must not have
  // happened either.
  EXPECT_FALSE(level.Press(PowerUpButton(kPopups[0], "ButtonMightyFinger")));
  EXPECT_FALSE(GlobalVariables::mightyFingerBought);
  // The superpowers below their levels: covered, with the level on the cover.
  const std::pair<const char*, const char*> covers[] = {
      {"ButtonBombLocked", "9"}, {"ButtonLaserLocked", "18"}, {"ButtonSlowLocked", "22"}};
  for (const auto& [cover, text] : covers) {
    EXPECT_TRUE(level.Find(kSuper + cover)->activeSelf()) << cover;
    EXPECT_EQ(level.TextAt(kSuper + cover + "/TextHolder/NumberText"), text);
  }
  EXPECT_EQ(level.TextAt(kPopups[0] + "/AnimationHolder/Header/Text"), "Level 3");
  EXPECT_EQ(level.TextAt(kPopups[1] + "/AnimationHolder/Header/Text"), "Level 3");
  EXPECT_STREQ(level.canvas().OpenScreenName(), "powerups");
}

// Every screen of the level names it as the level selector does: world 1 by its number,
// later worlds by world and level.
TEST(PowerUpsPopup, TheTitlesNameTheLevelAsTheLevelSelectorDoes) {
  struct Case {
    int world, level;
    const char* title;
  };
  for (const Case& c :
       {Case{1, 3, "Level 3"}, Case{2, 12, "Level 2-12"}, Case{3, 20, "Level 3-20"}}) {
    // All 60 entries are open, so that levels of worlds 2 and 3 can be entered.
    ScreensScenario level({.world = c.world, .level = c.level, .allLevels = Progress(60)});
    ASSERT_TRUE(level.OpenPopup()) << c.title;
    // Just the popup before play has been opened, yet the titles of the game over, win and pause
    // screens must already be written.
    for (const std::string& path :
         {kPopups[0] + "/AnimationHolder/Header/Text", kPopups[1] + "/AnimationHolder/Header/Text",
          std::string("Canvas/Popups/GameOverPopup/AnimationHolder/Header/Text"),
          std::string("Canvas/Popups/LevelCompletedPopup/AnimationHolder/Header/Text"),
          std::string("Canvas/Popups/PausePopup/AnimationHolder/Text")})
      EXPECT_EQ(level.TextAt(path), c.title) << path;
  }
}

// A finger down and up on the middle of an interface object, wherever it is drawn.
void TapOn(ScreensScenario& level, const std::string& path) {
  const GameObject* o = level.Find(path);
  // A failed ASSERT leaves this helper only; the calling test goes on.
  ASSERT_NE(o, nullptr) << path;
  const UiRect* rect = o->GetComponent<UiRect>();
  const Canvas* canvas = Canvas::Of(*o);
  ASSERT_TRUE(rect && canvas) << path;
  // Computed from the corner and the size, so it holds wherever the pivot is: a corner at (-10, 0)
  // with size (40, 20) gives (10, 10).
  const Vec2 middle = rect->rectMin() + rect->rectSize() * 0.5f;
  const Vec3 world = o->transform().TransformPoint({middle.x, middle.y, 0});
  // The point goes from the object's own space to the canvas and then to screen pixels, the space
  // pointer events use.
  const Vec2 screen = canvas->WorldToScreen().Apply(world.xy());
  // Press and release get a frame each, so the interface handles them as two separate steps of a
  // tap.
  level.game.runtime().input().Push({InputEvent::Type::PointerDown, screen});
  level.game.Frames(1);
  level.game.runtime().input().Push({InputEvent::Type::PointerUp, screen});
  level.game.Frames(1);
}

// A finger on a locked power-up or superpower hears when it opens, for a moment.
TEST(PowerUpsPopup, ALockedPowerSaysAtWhichLevelItUnlocks) {
  const std::string words = "Canvas/LockedMessage/Words";
  ScreensScenario level({.level = 3, .allLevels = Progress(3)});
  ASSERT_TRUE(level.OpenPopup());
  // The target is the cover, which lies over a button that is itself not interactable.
  TapOn(level, PowerUpButton(kPopups[0], "ButtonFireTouch/LockedHolder"));
  EXPECT_TRUE(level.Active(words));
  EXPECT_EQ(level.TextAt(words + "/Text"), "Unlocks at level 16");
  EXPECT_FALSE(GlobalVariables::fireTouchBought);
  level.game.Seconds(2);
  EXPECT_FALSE(level.Active(words)) << "it goes after a moment";
  // The superpower buttons are tapped during play, after the popup is done with.
  ASSERT_TRUE(level.StartPlay());
  TapOn(level, kSuper + "ButtonSlowLocked");
  // The cover counts this level as 22, and the message names it by world: 22 - 20 = 2, so level 2
  // of world 2. World 1 levels keep their plain number, as with 9 below.
  EXPECT_EQ(level.TextAt(words + "/Text"), "Unlocks at level 2-2");
  TapOn(level, kSuper + "ButtonBombLocked");
  EXPECT_EQ(level.TextAt(words + "/Text"), "Unlocks at level 9");
}

TEST(PowerUpsPopup, PowerUpsAreAppliedFromTheirLevelsOnWithoutAnIcon) {
  struct Case {
    int world, level;
    bool mighty, fire, extra;
    int lives;
  };
  // Each row sits on the very level where one more power-up starts: 4, 16, and 2-4, which counts
  // as 24. Extra lives raise the number from 3 to 5.
  const Case cases[] = {
      {1, 4, true, false, false, 3},
      {1, 16, true, true, false, 3},
      {2, 4, true, true, true, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level));
    ScreensScenario level({.world = c.world, .level = c.level, .allLevels = Progress(60)});
    ASSERT_TRUE(level.StartPlay());
    // No power-up button was pressed: starting play alone sets these flags.
    EXPECT_EQ(GlobalVariables::mightyFingerBought, c.mighty);
    EXPECT_EQ(GlobalVariables::fireTouchBought, c.fire);
    EXPECT_EQ(GlobalVariables::extraLivesBought, c.extra);
    EXPECT_EQ(level.player().lives, c.lives);
    EXPECT_EQ(level.TextAt("Canvas/Header/LivesHolder/LivesNumber"), std::to_string(c.lives));
    const bool applied[] = {c.mighty, c.fire, c.extra};
    for (const std::string& popup : kPopups)
      for (int i = 0; i < 3; ++i) {
        const std::string button = PowerUpButton(popup, kPowerUps[i]);
        // False whether the power-up is applied or locked, so it cannot tell the two apart; the
        // cover checked below does.
        EXPECT_EQ(level.Interactable(button), false) << button;
        // Applied: no price; not applied here means locked: the cover instead of a price.
        EXPECT_FALSE(level.Find(button + "/CoinsHolder")->activeSelf()) << button;
        EXPECT_EQ(level.Find(button + "/LockedHolder")->activeSelf(), !applied[i]) << button;
      }
    EXPECT_EQ(level.Find("Player/MightyFinger")->activeSelf(), c.mighty);
    // Power-ups applied this way take no slot, so the counter stays at 0 even with all three on.
    EXPECT_EQ(level.canvas().numberOfActivePowers, 0);
    EXPECT_FALSE(level.Find("Canvas/PowerHolders/PowerHolder1")->activeSelf());
    // Applying never saves an unlock: that happens only where the level teaches it.
    EXPECT_FALSE(level.game.store().HasKey("Unlocked_MightyFinger") &&
                 level.game.store().GetInt("Unlocked_MightyFinger") == 1);
  }
}

TEST(PowerUpsPopup, ASavedUnlockAppliesAPowerUpBelowItsLevel) {
  // Level 2 lies below the levels of both power-ups checked, 4 and 16, so what gets applied can
  // come from the saved unlock alone. The mighty finger, which has none, stays off.
  ScreensScenario level({.level = 2, .allLevels = Progress(2)});
  // Loaded by the game state before the popup prepares its buttons.
  GlobalVariables::unlocked_FireTouch = 1;
  ASSERT_TRUE(level.StartPlay());
  EXPECT_TRUE(GlobalVariables::fireTouchBought);
  EXPECT_FALSE(GlobalVariables::mightyFingerBought);
}

// The level that teaches a power-up leaves it to its lesson: taken from the popup for its
// price, with an icon in the next slot.
class TaughtPowerUp : public ::testing::Test {
 protected:
  // The defaults describe level 4 of world 1, which teaches the mighty finger; other lessons pass
  // their own world and level.
  void Teach(const char* lesson, int money, int world = 1, int index = 4) {
    level.reset();  // one scenario at a time: each holds the asset folder
    // make_unique builds the new scenario before the assignment would free the old one, which is
    // why the reset above is a separate step.
    level = std::make_unique<ScreensScenario>(ScreensScenario::Options{
        .world = world, .level = index, .money = money, .allLevels = Progress(60)});
    ASSERT_TRUE(level->loaded);
    // What the level loader says of a tutorial level, before the scene's first frame.
    level->canvas().tutorialPresent = 1;
    // The lesson's name selects the power-up to leave alone. It must be in place before the popup
    // opens, since opening it prepares the buttons.
    level->game.manager().tutorialUnlockable = lesson;
    ASSERT_TRUE(level->OpenPopup());
  }
  std::unique_ptr<ScreensScenario> level;
};

TEST_F(TaughtPowerUp, IsNotAppliedButUnlockedAndSaved) {
  Teach("MightyFinger", 0);
  // Opening the popup turned the 1 set by Teach into the code of this lesson: 5 here, 6 for
  // FireTouch and 7 for ExtraLives.
  EXPECT_EQ(level->canvas().tutorialPresent, 5);
  EXPECT_FALSE(GlobalVariables::mightyFingerBought);
  // The wallet is empty and the button is still offered: too little money is dealt with at the
  // press, not by disabling the button.
  EXPECT_TRUE(level->Interactable(PowerUpButton(kPopups[0], "ButtonMightyFinger")));
  EXPECT_TRUE(level->Interactable(PowerUpButton(kPopups[1], "ButtonMightyFinger")));
  EXPECT_EQ(level->game.store().GetInt("Unlocked_MightyFinger"), 1);
  EXPECT_EQ(
      level->TextAt(PowerUpButton(kPopups[0], "ButtonMightyFinger") + "/CoinsHolder/CoinsNumber"),
      "25");
}

TEST_F(TaughtPowerUp, ExactPriceLeavesNothingAndOneCoinLessIsRefused) {
  const std::string coins = kPopups[0] + "/AnimationHolder/Body/MoneyHolder/CoinsHolderHolder";
  // The price is 25, so these are the two sides of the limit: 25 - 25 leaves 0, while 24 is
  // refused and stays whole.
  for (const int money : {25, 24}) {
    SCOPED_TRACE(money);
    Teach("MightyFinger", money);
    const std::string button = PowerUpButton(kPopups[0], "ButtonMightyFinger");
    EXPECT_EQ(level->TextAt(coins + "/CoinsNumber"), std::to_string(money));
    // The press itself goes through in both cases; the refusal shows in what it leaves unchanged.
    ASSERT_TRUE(level->Press(button));
    const bool bought = money == 25;
    EXPECT_EQ(GlobalVariables::mightyFingerBought, bought);
    EXPECT_EQ(GlobalVariables::money, bought ? 0 : 24);
    // The stored wallet has to match the one in memory, after a purchase as after a refusal.
    EXPECT_EQ(level->game.store().GetInt("Kinta"), bought ? 0 : 24);
    // A bought power-up cannot be bought twice, while a refused one stays open for another try.
    EXPECT_EQ(level->Interactable(button), !bought);
    EXPECT_EQ(level->Find("Canvas/PowerHolders/PowerHolder1")->activeSelf(), bought);
    EXPECT_EQ(level->Find("Player/MightyFinger")->activeSelf(), bought);
    if (bought) {
      EXPECT_EQ(level->TextAt(coins + "/CoinsNumber"), "0");
      // "-Coins" is both the child object that carries the floating price and the name of the
      // animation state checked next.
      EXPECT_EQ(level->TextAt(coins + "/-Coins/CoinsNumber"), "-25");
      EXPECT_EQ(level->State(coins), "-Coins");
      EXPECT_EQ(level->game.Get<Image>("Canvas/PowerHolders/PowerHolder1/Frame/Icon")->sprite,
                "power_mighty_finger");
      EXPECT_FALSE(level->Interactable(PowerUpButton(kPopups[1], "ButtonMightyFinger")))
          << "the second popup is kept in step";
    }
  }
}

TEST_F(TaughtPowerUp, AtThePriceOfALessonItCostsNothingAndWritesMinusZero) {
  Teach("ExtraLives", 0, 2, 4);
  EXPECT_EQ(level->canvas().tutorialPresent, 7);
  // Changed after the popup has opened, so the press must read the price at that moment; the usual
  // price would be refused with an empty wallet.
  GlobalVariables::price_ExtraLives = 0;
  ASSERT_TRUE(level->Press(PowerUpButton(kPopups[0], "ButtonExtraLives")));
  const std::string coins = kPopups[0] + "/AnimationHolder/Body/MoneyHolder/CoinsHolderHolder";
  EXPECT_EQ(level->TextAt(coins + "/-Coins/CoinsNumber"), "-0");
  EXPECT_NE(level->State(coins), "-Coins") << "nothing was spent, so nothing floats away";
  EXPECT_TRUE(GlobalVariables::extraLivesBought);
  ASSERT_TRUE(level->Press(ScreensScenario::kPlay));
  EXPECT_EQ(level->player().lives, 5);
  // The price is global and would otherwise stay at 0 for the tests that run after this one.
  GlobalVariables::price_ExtraLives = 60;
}

// A video available at the start (as in every game begun at the splash) changes nothing
// for the taught power-up: it is left to its lesson, for each of the three.
TEST_F(TaughtPowerUp, WithAVideoAtTheStartTheTaughtPowerUpIsStillLeftToItsLesson) {
  // Reports a video as available but plays nothing, which is enough to make the popup take its
  // video path.
  struct Videos final : RewardedVideoService {
    bool IsAvailable() override { return true; }
    void Show(Type) override {}
  } videos;
  // Each row pairs a lesson with the level that teaches it, the code the popup should set, its
  // button and the flag that must stay false.
  const struct {
    const char* lesson;
    int world, index, code;
    const char* button;
    bool* active;
  } cases[] = {
      {"MightyFinger", 1, 4, 5, "ButtonMightyFinger", &GlobalVariables::mightyFingerBought},
      {"FireTouch", 1, 16, 6, "ButtonFireTouch", &GlobalVariables::fireTouchBought},
      {"ExtraLives", 2, 4, 7, "ButtonExtraLives", &GlobalVariables::extraLivesBought},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lesson);
    level.reset();
    level = std::make_unique<ScreensScenario>(
        ScreensScenario::Options{.world = c.world, .level = c.index, .allLevels = Progress(60)});
    // Has to be installed before the popup opens, because the check for a video is part of that
    // step.
    level->game.runtime().SetService<RewardedVideoService>(&videos);
    level->canvas().tutorialPresent = 1;
    level->game.manager().tutorialUnlockable = c.lesson;
    ASSERT_TRUE(level->OpenPopup());
    // Confirms that the video was noticed; otherwise the checks below would prove nothing about
    // it.
    EXPECT_TRUE(level->canvas().watchVideoAvailable);
    EXPECT_EQ(level->canvas().tutorialPresent, c.code);
    EXPECT_FALSE(*c.active);
    for (const std::string& popup : kPopups)
      EXPECT_TRUE(level->Interactable(PowerUpButton(popup, c.button))) << popup;
    // The scenario belongs to the fixture and outlives this function's local `videos`, so the
    // pointer must be withdrawn before the test returns.
    level->game.runtime().SetService<RewardedVideoService>(nullptr);
  }
}

TEST(Superpowers, AUsePaysItsPriceExactlyAndOneCoinLessIsRefused) {
  for (const int money : {50, 49}) {
    SCOPED_TRACE(money);
    // Level 9 is the bomb's own level, so its cover is gone and reaching it saves the unlock.
    ScreensScenario level({.level = 9, .money = money, .allLevels = Progress(9)});
    ASSERT_TRUE(level.StartPlay());
    EXPECT_FALSE(level.Find(kSuper + "ButtonBombLocked")->activeSelf());
    EXPECT_EQ(level.TextAt(kSuper + "ButtonBomb/CoinsHolder/CoinsNumber"), "50");
    EXPECT_EQ(level.game.store().GetInt("Unlocked_Bomb"), 1) << "first reached, it is saved";
    // With 49 coins the press is still accepted, but no bomb appears and the wallet stays as it
    // was.
    ASSERT_TRUE(level.Press(kSuper + "ButtonBomb"));
    const bool used = money == 50;
    EXPECT_EQ(GlobalVariables::money, used ? 0 : 49);
    EXPECT_EQ(level.TextAt("Canvas/Header/CoinsHolderHolder/CoinsNumber"), used ? "0" : "49");
    EXPECT_EQ(level.Find("Bomb")->activeSelf(), used);
    EXPECT_EQ(level.Interactable(kSuper + "ButtonBomb"), !used);
    // The header plays a different animation for a payment than for a refusal.
    EXPECT_EQ(level.State("Canvas/Header/CoinsHolderHolder"), used ? "-Coins" : "NoCoins");
    if (used) {
      EXPECT_EQ(level.TextAt("Canvas/Header/CoinsHolderHolder/-Coins/CoinsNumber"), "-50");
    }
  }
}

TEST(Superpowers, TheBombButtonWaitsForTheBlastToEnd) {
  // Enough for four uses at 50, so the second press cannot be failing for lack of money.
  ScreensScenario level({.level = 10, .money = 200, .allLevels = Progress(10)});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.Press(kSuper + "ButtonBomb"));
  ASSERT_TRUE(level.Find("Bomb")->activeSelf());
  EXPECT_FALSE(level.Press(kSuper + "ButtonBomb")) << "a finger cannot press it meanwhile";
  level.game.Seconds(0.8);
  EXPECT_FALSE(level.Interactable(kSuper + "ButtonBomb"));
  // The button comes back once the bomb object is gone, so this waits for the object instead of a
  // fixed time.
  ASSERT_TRUE(level.game.RunUntil([&] { return !level.Find("Bomb")->activeSelf(); }, 2));
  EXPECT_TRUE(level.Interactable(kSuper + "ButtonBomb"));
  // 200 - 50 = 150: the press during the blast was not charged.
  EXPECT_EQ(GlobalVariables::money, 150) << "one use, one payment";
}

TEST(Superpowers, TheLaserStopsKillingAtItsTimeAndGivesItsButtonBack) {
  ScreensScenario level({.level = 18, .money = 40, .allLevels = Progress(18)});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.Press(kSuper + "ButtonLaser"));
  GameObject& laser = *level.Find("Laser");
  ASSERT_TRUE(laser.activeSelf());
  Collider2D* beam = laser.GetComponent<Collider2D>();
  // The laser ends in two stages. Its collider goes off first, which ends the killing, with a
  // second of slack allowed here; the object disappears later, and until then the button stays
  // disabled.
  ASSERT_TRUE(
      level.game.RunUntil([&] { return !beam->enabled(); }, GlobalVariables::laserDuration + 1));
  EXPECT_TRUE(laser.activeSelf()) << "it is still going away";
  EXPECT_FALSE(level.Interactable(kSuper + "ButtonLaser"));
  ASSERT_TRUE(level.game.RunUntil([&] { return !laser.activeSelf(); }, 1));
  EXPECT_TRUE(level.Interactable(kSuper + "ButtonLaser"));
}

TEST(Superpowers, SlowTimeIsPaidSlowsTheGameAndGivesItsButtonBack) {
  ScreensScenario level({.world = 2, .level = 2, .money = 100, .allLevels = Progress(60)});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.Press(kSuper + "ButtonSlow"));
  // The use costs 30: 100 - 30 = 70.
  EXPECT_EQ(GlobalVariables::money, 70);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
  EXPECT_FALSE(level.Interactable(kSuper + "ButtonSlow"));
  EXPECT_EQ(level.State(kSuper + "ButtonSlow"), "Activate");
  // Called directly to give the button back, without waiting for the slow time to run out.
  level.canvas().ActivateButtonSlowTime();
  EXPECT_TRUE(level.Interactable(kSuper + "ButtonSlow"));
}

TEST(Superpowers, AnUnlockReachedOnceHoldsOnLowerLevels) {
  ScreensScenario lower({.level = 2, .allLevels = Progress(9)});
  lower.game.store().SetInt("Unlocked_Bomb", 1);
  // The stored unlock and its loaded copy are set together, so both agree before play starts.
  GlobalVariables::unlocked_Bomb = 1;
  ASSERT_TRUE(lower.StartPlay());
  EXPECT_FALSE(lower.Find(kSuper + "ButtonBombLocked")->activeSelf());
  // The laser has no saved unlock and stays covered, so the bomb's unlock opens nothing else.
  EXPECT_TRUE(lower.Find(kSuper + "ButtonLaserLocked")->activeSelf());
}

TEST(CoinsBagWinScreen, AWatchedVideoPaysTheCoinsAgainAtOnceThenShowsThemDoubled) {
  // With 7 coins the wallet goes 5, 12, 19; with 0 the same steps run and it stays at 5.
  for (const int coins : {7, 0}) {
    SCOPED_TRACE(coins);
    ScreensScenario level({.level = 2, .money = 5, .allLevels = Progress(2)});
    ASSERT_TRUE(level.StartPlay());
    // Sets the bag's count directly in place of tapping coins; it must be there before the win,
    // which pays it out.
    CoinsBag::numberOfCollectedCoins = coins;
    ASSERT_TRUE(level.Win(3));
    const std::string bag = "Canvas/Popups/LevelCompletedPopup/AnimationHolder/CoinsBagHolder";
    EXPECT_EQ(level.TextAt(bag + "/CoinsNumber"), std::to_string(coins));
    // The win has paid the coins once already; the reward below adds the same amount again.
    EXPECT_EQ(GlobalVariables::money, 5 + coins);
    // Stands in for a video watched to its end by calling the reward step itself.
    level.canvas().GiveRewardDoubleCoins();
    level.game.Frames(1);
    EXPECT_EQ(level.TextAt(bag + "/CoinsAmount"), "+" + std::to_string(coins));
    EXPECT_EQ(level.State(bag), "+Coins");
    EXPECT_FALSE(
        level.Active("Canvas/Popups/LevelCompletedPopup/AnimationHolder/Buttons/ButtonWatchVideo"));
    // Saved as "+N" shows: leaving the screen during the animation keeps them.
    EXPECT_EQ(GlobalVariables::money, 5 + 2 * coins);
    EXPECT_EQ(level.game.store().GetInt("Kinta"), 5 + 2 * coins);
    EXPECT_EQ(level.TextAt(bag + "/CoinsNumber"), std::to_string(coins))
        << "doubled a second later";
    // Just past the one second after which the label changes to the doubled number. The money was
    // added earlier and must not move again here.
    level.game.Seconds(1.1);
    EXPECT_EQ(level.TextAt(bag + "/CoinsNumber"), std::to_string(2 * coins));
    EXPECT_EQ(GlobalVariables::money, 5 + 2 * coins);
    // With 7 coins the header still reads 12 while the wallet holds 19.
    EXPECT_EQ(level.TextAt("Canvas/Header/CoinsHolderHolder/CoinsNumber"),
              std::to_string(5 + coins))
        << "the header's label is not refreshed by the reward";
    level.canvas().GiveRewardDoubleCoins();
    // Waits as long as before, so that a late second payment would also be caught.
    level.game.Seconds(1.1);
    EXPECT_EQ(GlobalVariables::money, 5 + 2 * coins) << "a second reward pays nothing";
  }
}

}  // namespace
}  // namespace ht
