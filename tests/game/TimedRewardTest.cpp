/*
 * Checks a countdown box that pays coins, from its first second to the payout, along with the date
 * text it saves and the coin counter it pays into. Two clocks drive it: game time is stepped
 * through the Scenario, and a ManualWallClock installed as a service is advanced by hand to stand
 * for time away. What a box leaves behind passes to the next one through the store keys
 * "TimerFreeCoinsBox" and "SavedDate". Log lines show how that state was read back, so some tests
 * clear the log just before the step they check.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/services/WallClock.h"
#include "engine/ui/Text.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/menu/MainSceneCoins.h"
#include "game/ui/menu/TimerTickMainScene.h"
#include "tests/game/Scenario.h"

namespace ht {
namespace {

using test::Scenario;

// The home screen's box as the menu scene holds it: a label and the timer on "FreeCoinsBox".
struct Box {
  // The label is made before the timer, which is told its name through "timerText". Configure runs
  // before AddBehaviour, so the period and the label name are already set when the timer joins its
  // object.
  explicit Box(Scenario& game, int seconds, const std::string& name = "FreeCoinsBox") {
    GameObject& label = game.runtime().CreateObject(name + "Label");
    text = &label.AddComponent<Text>();
    GameObject& o = game.runtime().CreateObject(name);
    object = &o;
    auto t = std::make_unique<TimerTickMainScene>();
    Properties p("test");
    p.Set("timeInSeconds", std::to_string(seconds));
    p.Set("timerText", name + "Label");
    t->Configure(p);
    timer = static_cast<TimerTickMainScene*>(&o.AddBehaviour(std::move(t)));
  }
  GameObject* object;
  Text* text;
  TimerTickMainScene* timer;
};

struct TimedRewardTest : ::testing::Test {
  // The runtime is handed the address of the fixture's clock, and this happens before a test body
  // can create a Box that needs the time.
  TimedRewardTest() { game.runtime().SetService<WallClock>(&clock); }
  // The wall clock and the game clock move together while the game runs.
  void Run(double seconds) {
    game.Seconds(seconds);
    clock.Advance(static_cast<int64_t>(seconds));
  }
  ManualWallClock clock;  // outlives the game: the box saves as the scene goes
  Scenario game;
};

// The first frame already takes one second off: 3600 becomes 3599, which is 59 * 60 + 59. One
// second of game time later 3598 is left.
TEST_F(TimedRewardTest, AnHourShows005959FirstAndCountsDown) {
  Box box(game, 3600);
  game.Frames(1);
  EXPECT_EQ(box.text->text, "00:59:59");
  game.Seconds(1.0);
  EXPECT_EQ(box.text->text, "00:59:58");
  EXPECT_EQ(box.timer->activeRemainingTimeInSeconds, 3598);
}

// Showing zero and being due are a second apart. The first frame gives 9, nine more seconds give
// 0, and the reward waits for one more; the extra 0.05 keeps the check clear of the boundary.
TEST_F(TimedRewardTest, TenSecondsEndInCollectAfterTen) {
  Box box(game, 10);
  game.Frames(1);
  EXPECT_EQ(box.text->text, "00:00:09");
  game.Seconds(9.0);
  EXPECT_EQ(box.text->text, "00:00:00");
  EXPECT_FALSE(box.timer->CanCollectReward());
  game.Seconds(1.05);
  EXPECT_TRUE(box.timer->CanCollectReward());
  EXPECT_EQ(box.text->text, "COLLECT");
}

TEST_F(TimedRewardTest, LeavingAndComingBackTakesTheTimeAwayOff) {
  struct Case {
    int away;
    int expectedLeft;  // -1: collectable
  };
  // With 100 seconds saved, 30 away leaves 70 and 0 away leaves 100. Being away for exactly 100 is
  // already enough to collect, just like 200.
  for (const Case c : {Case{30, 70}, Case{200, -1}, Case{100, -1}, Case{0, 100}}) {
    // This clock and game hide the fixture's, so a case starts with its own store and time.
    ManualWallClock clock;
    Scenario game;
    game.runtime().SetService<WallClock>(&clock);
    {
      Box box(game, 3600);
      box.timer->activeRemainingTimeInSeconds = 100;
      // The menu goes: the box saves as it leaves.
      game.runtime().Destroy(*box.object);
      // The label goes too, so that the second box's label is the one object with that name.
      game.runtime().Destroy(box.text->gameObject());
      game.Frames(1);
    }
    EXPECT_EQ(game.store().GetInt("TimerFreeCoinsBox"), 100);
    clock.Advance(c.away);
    // Without this the checks below could match lines that the first box wrote.
    Log::Clear();
    Box again(game, 3600, "FreeCoinsBox");
    if (c.expectedLeft >= 0) {
      // The resumed value is logged; the first second is already under way.
      EXPECT_TRUE(Log::Contains("Nastavak FreeCoinsBox " + std::to_string(c.expectedLeft)))
          << c.away;
      // No frame has run yet, but the field is already one below the logged value: 100 - 30 logs
      // 70 and holds 69.
      EXPECT_EQ(again.timer->activeRemainingTimeInSeconds, c.expectedLeft - 1) << c.away;
      EXPECT_TRUE(Log::Contains("DIFFERENCE: " + std::to_string(c.away)));
    } else {
      EXPECT_FALSE(again.timer->CanCollectReward()) << "collectable only after a frame";
      game.Frames(1);
      EXPECT_TRUE(again.timer->CanCollectReward()) << c.away;
      EXPECT_EQ(again.text->text, "COLLECT");
    }
    // This is the stamp saved as the first box left, before the clock advanced, so it is the same
    // however long the case stays away.
    EXPECT_TRUE(Log::Contains("PAUSED TIME: 2024-05-01 13:45:07 +02:00"));
    EXPECT_TRUE(Log::Contains("Nastavak FreeCoinsBox"));
  }
}

// Here the same box lives through the pause, so resuming has to take the time off without a new
// box being made: 100 - 40 logs 60, and the next frame shows 59.
TEST_F(TimedRewardTest, PauseAndResumeCountTheTimeAway) {
  Box box(game, 3600);
  box.timer->activeRemainingTimeInSeconds = 100;
  game.Pause();
  EXPECT_EQ(game.store().GetInt("TimerFreeCoinsBox"), 100);
  clock.Advance(40);
  Log::Clear();
  game.Resume();
  EXPECT_TRUE(Log::Contains("Nastavak FreeCoinsBox 60"));
  game.Frames(1);
  EXPECT_EQ(box.text->text, "00:00:59");
}

TEST_F(TimedRewardTest, AClockSetBackOrAnUnreadableDateCountsAsNoTime) {
  // The clock starts at 13:45:07, so the first date lies an hour ahead and gives -3600. The other
  // two do not parse and give 0. The saved 100 seconds survive in all three cases.
  for (const std::string& date : {std::string("2024-05-01 14:45:07 +02:00"),
                                  std::string("yesterday"), std::string("01/05/2024 13:45")}) {
    ManualWallClock clock;
    Scenario game;
    game.runtime().SetService<WallClock>(&clock);
    // Both keys are written before the box exists, because it reads them while it is being set up.
    game.store().SetInt("TimerFreeCoinsBox", 100);
    game.store().SetString("SavedDate", date);
    Box box(game, 3600);
    // The clock went back an hour: logged as it is, counted as no time.
    const bool readable = date.starts_with("2024");
    EXPECT_TRUE(Log::Contains(readable ? "DIFFERENCE: -3600" : "DIFFERENCE: 0")) << date;
    EXPECT_TRUE(Log::Contains("Nastavak FreeCoinsBox 100")) << date;
  }
}

// Away in the background and closed there: the stamp of the pause stays, so the next start
// counts all the time since the game went away.
TEST_F(TimedRewardTest, QuittingWhilePausedKeepsThePauseStampSoTheTimeAwayCounts) {
  Box box(game, 3600);
  box.timer->activeRemainingTimeInSeconds = 100;
  // Taken before the pause, so it can be compared with the stamp left in the store after quitting.
  const std::string pausedAt = FormatLocalDateTime(clock.Now());
  game.Pause();
  clock.Advance(29);
  game.Quit();
  // Leaving the scene after the quit is one more chance to save; it must not replace the stamp
  // with a time 29 seconds later.
  game.runtime().Destroy(*box.object);
  game.Frames(1);
  EXPECT_EQ(game.store().GetInt("TimerFreeCoinsBox"), 100);
  EXPECT_EQ(game.store().GetString("SavedDate"), pausedAt);
  EXPECT_FALSE(game.store().HasUnsavedChanges());
  clock.Advance(40);
  Log::Clear();
  Box again(game, 3600);
  // 29 seconds paused plus 40 closed make 69, which leaves 31 of the 100. A stamp renewed at quit
  // would give 40 and 60.
  EXPECT_TRUE(Log::Contains("DIFFERENCE: 69"));
  EXPECT_TRUE(Log::Contains("Nastavak FreeCoinsBox 31"));
}

TEST_F(TimedRewardTest, CollectOnlyWhenDueThenANewPeriodWithoutTheSavedKey) {
  // The box finds its counter by the name "Coins" set below, and the counter object needs both a
  // label and the coin behaviour.
  GameObject& counter = game.runtime().CreateObject("Coins");
  counter.AddComponent<Text>();
  counter.AddComponent<MainSceneCoins>();
  Box box(game, 5);
  box.timer->coinsCounter = "Coins";
  box.timer->rewardAmount = 15;
  const int before = box.timer->activeRemainingTimeInSeconds;
  box.timer->CollectReward();
  EXPECT_EQ(box.timer->activeRemainingTimeInSeconds, before) << "counting: nothing happens";

  game.Seconds(6.0);
  ASSERT_TRUE(box.timer->CanCollectReward());
  // Pausing at zero puts the key in the store, so its absence after collecting shows that
  // CollectReward removed it.
  game.Pause();  // saves the zero
  game.Resume();
  EXPECT_TRUE(game.store().HasKey("TimerFreeCoinsBox"));
  game.Frames(1);
  box.timer->CollectReward();
  EXPECT_FALSE(box.timer->CanCollectReward());
  EXPECT_FALSE(game.store().HasKey("TimerFreeCoinsBox"));
  EXPECT_EQ(box.text->text, "00:00:04") << "a full new period";
  // Saved with the restart: leaving before the animation pays nothing twice and loses nothing.
  EXPECT_EQ(GlobalVariables::money, 15);
  EXPECT_EQ(game.store().GetInt("Kinta"), 15);

  // The money was added when the reward was collected, so this call must leave it at 15; what
  // changes is the label, a second later.
  box.timer->PayTimeReward();  // the collect animation's event shows them arriving
  game.Seconds(1.1);
  EXPECT_EQ(GlobalVariables::money, 15);
  EXPECT_EQ(game.store().GetInt("Kinta"), 15);
  EXPECT_EQ(counter.GetComponent<Text>()->text, "15");
}

// A period of -1 turns the box off. Keys left from earlier are removed during setup, and hiding
// the object, which could otherwise save, must not bring the timer key back.
TEST_F(TimedRewardTest, SwitchedOffItNeitherCountsNorSaves) {
  game.store().SetInt("TimerFreeCoinsBox", 40);
  game.store().SetString("SavedDate", "2024-05-01 13:45:07 +02:00");
  Box box(game, -1);
  EXPECT_FALSE(box.timer->hasBallToUnlock);
  EXPECT_FALSE(game.store().HasKey("TimerFreeCoinsBox"));
  EXPECT_FALSE(game.store().HasKey("SavedDate"));
  box.object->SetActive(false);
  EXPECT_FALSE(game.store().HasKey("TimerFreeCoinsBox"));
}

TEST(SavedDate, OneFixedFormReadsBackToTheSecond) {
  // The samples cover a positive, a zero and a negative offset and one with a half hour, 19800
  // seconds being +05:30. The third is the last second before 29 February 2000 in UTC.
  for (const LocalDateTime when :
       {LocalDateTime{1714563907, 7200}, LocalDateTime{0, 0}, LocalDateTime{951782399, -18000},
        LocalDateTime{4102444800, 19800}}) {
    const std::string text = FormatLocalDateTime(when);
    LocalDateTime back;
    ASSERT_TRUE(ParseLocalDateTime(text, back)) << text;
    EXPECT_EQ(back, when) << text;
  }
  EXPECT_EQ(FormatLocalDateTime({951782399, -18000}), "2000-02-28 18:59:59 -05:00");
  LocalDateTime out;
  // Rejected are an empty text, a day, month, hour or offset out of range, a T between date and
  // time, and missing seconds.
  for (const char* bad : {"", "2024-02-30 10:00:00", "2024-13-01 10:00:00", "2024-05-01 24:00:00",
                          "2024-05-01T13:45:07", "2024-05-01 13:45:07 +99:00", "2024-05-01 13:45"})
    EXPECT_FALSE(ParseLocalDateTime(bad, out)) << bad;
  // Without the offset the text is local time in the offset given.
  ASSERT_TRUE(ParseLocalDateTime("2024-05-01 13:45:07", out, 7200));
  // 13:45:07 less the 7200 seconds of the offset is 11:45:07 UTC, the same moment as the first
  // sample above.
  EXPECT_EQ(out.epochSeconds, 1714563907);
}

TEST(CoinCounter, PaymentsAreSavedAtOnceAndShownArrivingASecondLater) {
  Scenario game;
  GameObject& label = game.runtime().CreateObject("Plus");
  Text& plus = label.AddComponent<Text>();
  GameObject& o = game.runtime().CreateObject("Coins");
  Text& balance = o.AddComponent<Text>();
  auto c = std::make_unique<MainSceneCoins>();
  Properties p("test");
  p.Set("coinsAmountText", "Plus");
  c->Configure(p);
  auto* coins = static_cast<MainSceneCoins*>(&o.AddBehaviour(std::move(c)));
  EXPECT_EQ(balance.text, "0");
  coins->GiveRewardFreeCoins();
  EXPECT_EQ(game.store().GetInt("Kinta"), 60) << "saved before \"+60\" shows";
  game.Seconds(0.5);
  // The second payment comes while the first is still arriving. Money and store go to 67 at once,
  // but the balance label keeps its old text.
  coins->TimeReward(7);
  game.Frames(1);
  EXPECT_EQ(plus.text, "+7");
  EXPECT_EQ(GlobalVariables::money, 67);
  EXPECT_EQ(game.store().GetInt("Kinta"), 67);
  EXPECT_EQ(balance.text, "0");
  // 0.5 + 0.55 seconds pass the first payment's second but not the second one's. The label then
  // shows the whole balance, 67, not just the first 60.
  game.Seconds(0.55);
  EXPECT_EQ(balance.text, "67") << "the first payment's second is up: the balance shows";
}

}  // namespace
}  // namespace ht
