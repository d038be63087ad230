// The lessons, played as a child would: taps and slides on the field, buttons pressed where
// a finger presses them.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "game/enemies/Coin.h"
#include "game/state/GlobalVariables.h"
#include "tests/game/TutorialScenario.h"

namespace ht::test {
namespace {

// The lesson's zombie stands still and can be hit a second after its text shows.
constexpr int kUntilHittable = 70;
// Half a slide: from at - kRight to at + kRight is 3.2 units, with the target in the middle. kUp
// does the same vertically.
const Vec2 kRight = {1.6f, 0};
const Vec2 kUp = {0, 1.6f};

// Gives an empty string while the title is hidden, so a test can wait for a title by waiting for
// text.
std::string WaveTitle(TutorialScenario& level) {
  return level.Active("Canvas/WaveTitleHolder")
             ? level.TextAt("Canvas/WaveTitleHolder/AnimationHolder/WaveText")
             : "";
}

// The gesture is read from the name of the hand's animator state; without an animator at that path
// the result is empty.
std::string HandGesture(TutorialScenario& level) {
  Animator* a = level.game.Get<Animator>("TutorialHolder/HandHolder/Hand");
  return a ? a->currentStateName() : "";
}

// The pool entry the scheduler spawns next is in play: the held wave goes on.
bool WaveResumed(TutorialScenario& level, size_t poolIndex, double seconds = 6) {
  // The index counts zombies in spawn order, so a test passes the number of those its lesson used
  // up: after "WA#3" that is 3. An index past the pool throws from at() instead of reading beyond
  // it.
  return level.game.RunUntil(
      [&] { return level.manager().spawnedEnemies.at(poolIndex)->activeSelf(); }, seconds);
}

// Walks through the whole first lesson. Zombie 0 teaches the tap, zombies 1 and 2 teach the slide,
// and the coin comes last. At each step with a zombie the wrong gesture is tried first, since
// afterwards the zombie would be dead and could prove nothing.
TEST(RegularZombieLessonTest, TapThenSlideThenCoinThenTheSecondWave) {
  TutorialScenario level(LessonEntry{
      .id = 1, .lesson = "RegularZombie", .wave1 = "WA#3", .place = "BeforeStartWaves"});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.UntilText());
  EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[0]);
  EXPECT_EQ(HandGesture(level), "TutorialHandClick");
  Enemy& a = level.Zombie(0);
  level.game.Frames(20);
  // The same spot is slid over and then tapped, so the gesture is the one thing that differs
  // between surviving and dying.
  level.Slide(level.Position(a) - kRight, level.Position(a) + kRight);
  level.game.Frames(5);
  EXPECT_FALSE(a.enemyDestroyed) << "a slide does not hurt the first zombie";
  level.Tap(level.Position(a));
  EXPECT_TRUE(a.enemyDestroyed) << "a tap does";

  ASSERT_TRUE(level.UntilText());
  EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[1]);
  EXPECT_EQ(HandGesture(level), "TutorialHandSlideRight");
  Enemy& b = level.Zombie(1);
  Enemy& c = level.Zombie(2);
  // The slide below is horizontal, so it can pass through both zombies just when they stand at the
  // same height.
  EXPECT_NEAR(level.Position(b).y, level.Position(c).y, 1e-3);
  level.game.Frames(20);
  level.Tap(level.Position(b));
  level.Tap(level.Position(c));
  level.game.Frames(5);
  EXPECT_FALSE(b.enemyDestroyed || c.enemyDestroyed) << "taps do not kill these two";
  // Runs from 1.6 units left of b to 1.6 units right of c, so b has to be the left one of the
  // pair.
  level.Slide(level.Position(b) - kRight, level.Position(c) + kRight);
  level.game.Frames(2);
  EXPECT_TRUE(b.enemyDestroyed && c.enemyDestroyed) << "one slide kills both";

  ASSERT_TRUE(level.UntilText(3));
  EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[2]);
  std::vector<Coin*> coins = level.game.runtime().FindObjectsOfType<Coin>();
  ASSERT_EQ(coins.size(), 1u);
  // Long enough to show that the coin does not vanish while the player is still reading.
  level.game.Seconds(4);
  EXPECT_TRUE(coins[0]->gameObject().activeInHierarchy()) << "the lesson's coin waits";
  level.Tap(coins[0]->transform().position().xy());
  EXPECT_TRUE(coins[0]->coinCollected);

  ASSERT_TRUE(level.game.RunUntil([&] { return !WaveTitle(level).empty(); }, 4));
  EXPECT_EQ(WaveTitle(level), "WAVE 2") << "the three zombies were the first wave";
  EXPECT_TRUE(level.tutorial().tutorialDone);
  EXPECT_EQ(level.tutorial().RunningLesson(), "");
  // The lesson used pool entries 0 to 2, so entry 3 is the first zombie of the second wave.
  ASSERT_TRUE(WaveResumed(level, 3));
}

// One lesson about an object on the field. The obstacles string puts that object into the level,
// and text is the index of the expected line in Tutorial::TutorialTexts.
struct FieldObjectCase {
  const char* lesson;
  int id;
  const char* obstacles;
  int text;
};

TEST(FieldObjectLessonTest, TheFirstSecondsIgnoreTapsThenATapRestartsTheWaves) {
  const FieldObjectCase cases[] = {{"ObstacleSpikes", 3, "OS#3#4", 3},
                                   {"SpeedBoost", 10, "BO#3#4", 11}};
  for (const FieldObjectCase& c : cases) {
    SCOPED_TRACE(c.lesson);
    TutorialScenario level(LessonEntry{.id = c.id,
                                       .lesson = c.lesson,
                                       .wave1 = "WA#2",
                                       .obstacles = c.obstacles,
                                       .place = "BeforeStartWaves"});
    ASSERT_TRUE(level.StartPlay());
    // Waits for the lesson to start, not for its text, so that the taps below begin as early as
    // they can.
    ASSERT_TRUE(level.game.RunUntil([&] { return !level.tutorial().RunningLesson().empty(); }, 4));
    // Six taps with 15 frames after each spread over at least 90 frames. They must neither close
    // the text nor be remembered as the tap the lesson waits for.
    for (int i = 0; i < 6; ++i) {
      level.Tap(TutorialScenario::kElsewhere);
      level.game.Frames(15);
    }
    ASSERT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[static_cast<size_t>(c.text)]);
    EXPECT_FALSE(level.tutorial().expectingColliderClick) << "taps in the first seconds";
    level.game.Seconds(1);
    level.Tap(TutorialScenario::kElsewhere);
    // The flag was false after the early taps and turns true with this one, which shows that the
    // tap itself was accepted.
    EXPECT_TRUE(level.tutorial().expectingColliderClick);
    ASSERT_TRUE(level.UntilNoLesson(1));
    EXPECT_FALSE(level.Active("TutorialHolder/ColliderClick"));
    EXPECT_FALSE(level.Active("TutorialHolder/DontClickX"));
    ASSERT_TRUE(level.game.RunUntil([&] { return !WaveTitle(level).empty(); }, 4));
    EXPECT_EQ(WaveTitle(level), "WAVE 1");
    // This lesson uses up no zombie, so the first wave starts from pool entry 0 and its title
    // still says 1.
    EXPECT_TRUE(WaveResumed(level, 0));
  }
}

TEST(ChildLessonTest, TappingTheChildLosesTappingElsewhereLetsItWalkOn) {
  // The two outcomes exclude each other, since tapping the child ends the game, so each gets a
  // fresh level.
  for (const bool tapChild : {true, false}) {
    SCOPED_TRACE(tapChild ? "the child" : "elsewhere");
    TutorialScenario level(LessonEntry{.id = 5, .lesson = "Child", .wave1 = "CH#1--1__WA#1"});
    ASSERT_TRUE(level.StartPlay());
    // The pool entry can be fetched before the child is on the field; the next line waits until it
    // is active.
    Enemy& child = level.Zombie(0);
    ASSERT_TRUE(level.game.RunUntil([&] { return child.gameObject().activeSelf(); }, 6));
    // Kept from before the lesson stops the child, so the end of the test can check that exactly
    // this speed comes back.
    const float walking = child.speed;
    ASSERT_GT(walking, 0);
    ASSERT_TRUE(level.UntilText());
    EXPECT_EQ(HandGesture(level), "TutorialHandDontClick");
    EXPECT_TRUE(level.Active("TutorialHolder/DontClickX"));
    // The tap has to wait until the child stands still and can be hit, or neither outcome would
    // show anything.
    level.game.Frames(kUntilHittable);
    EXPECT_EQ(child.speed, 0);
    level.Tap(tapChild ? level.Position(child) : TutorialScenario::kElsewhere);
    level.game.Frames(3);
    EXPECT_EQ(level.player().gameOverCalled, tapChild);
    // The rest is about the wave going on, which does not apply after game over.
    if (tapChild) continue;
    EXPECT_FALSE(level.Active("TutorialHolder/ColliderClick"));
    EXPECT_FALSE(level.Active("TutorialHolder/DontClickX"));
    EXPECT_EQ(child.speed, walking);
    const float y = level.Position(child).y;
    level.game.Frames(30);
    // Walking on means a falling y, so the speed is not just restored but moves the child again.
    EXPECT_LT(level.Position(child).y, y);
    EXPECT_TRUE(WaveResumed(level, 1));
  }
}

// In these lessons the player just watches. A tap on the zombie must count as a tap on the
// overlay: it ends the text and leaves the zombie alive.
TEST(WatchLessonTest, TheZombieCannotBeHitUntilTheOverlayIsTapped) {
  struct Case {
    const char* lesson;
    int id;
    const char* wave1;
    const char* obstacles;
  };
  // The portal case needs the "PO#2" obstacle as well as the zombie; the zigzag case needs just
  // its zombie type. In both, a group of one comes first, so pool entry 1 belongs to the group
  // held back.
  const Case cases[] = {{"ZigZagZombie", 6, "ZZ#1--1__WA#1", ""},
                        {"Portal", 30, "WA#1--1__WA#1", "PO#2"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    TutorialScenario level(
        LessonEntry{.id = c.id, .lesson = c.lesson, .wave1 = c.wave1, .obstacles = c.obstacles});
    ASSERT_TRUE(level.StartPlay());
    ASSERT_TRUE(level.UntilText());
    Enemy& zombie = level.Zombie(0);
    level.game.Frames(kUntilHittable);
    // The tap goes through the zombie to the overlay behind it.
    level.Tap(level.Position(zombie));
    level.game.Frames(3);
    EXPECT_FALSE(zombie.enemyDestroyed);
    EXPECT_TRUE(level.tutorial().ShownText().empty()) << "the tap ended the lesson's watch";
    ASSERT_TRUE(WaveResumed(level, 1, 8));
    EXPECT_TRUE(level.tutorial().tutorialDone);
  }
}

// The flyer hangs still while the text shows, is released by a tap elsewhere and then leaves by
// itself. It must not cost a life, and the next group must still come.
TEST(WatchLessonTest, TheFlyingZombieIsLeftAloneAndGoesAway) {
  TutorialScenario level(
      LessonEntry{.id = 20, .lesson = "FlyAroundZombie", .wave1 = "FL#1--1__WA#1"});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.UntilText());
  EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[17]);
  Enemy& flyer = level.Zombie(0);
  EXPECT_TRUE(flyer.stopMoving);
  level.game.Frames(kUntilHittable);
  level.Tap(TutorialScenario::kElsewhere);
  level.game.Frames(2);
  EXPECT_FALSE(flyer.stopMoving);
  EXPECT_TRUE(level.game.RunUntil([&] { return flyer.flyAroundLeaving; }, 4));
  EXPECT_EQ(level.player().lives, 3);
  EXPECT_TRUE(WaveResumed(level, 1));
}

// Does what the kill lesson's text asks until the zombie is dead.
void KillAsTaught(TutorialScenario& level, Enemy& zombie) {
  // Eight tries at most, so a zombie that cannot be killed fails the caller's check instead of
  // looping forever. The position is read again for each try, because the zombie may have moved
  // since the last.
  for (int attempt = 0; attempt < 8 && !zombie.enemyDestroyed; ++attempt) {
    const Vec2 at = level.Position(zombie);
    // More than one health left means the cover is still on. With the cover gone, a tap finishes
    // the zombie whatever its type.
    const bool covered = zombie.health > 1;
    if (covered && zombie.enemyType == Enemy::Type::TutorialLiquid)
      level.Slide(at - kRight, at + kRight);
    else if (covered && zombie.enemyType == Enemy::Type::TutorialDriver)
      level.Slide(at - kUp, at + kUp);
    else
      level.Tap(at);
    // Gives the hit time to take effect before health and position are read again.
    level.game.Frames(40);
  }
}

// The cases differ in the zombie, the text and the gesture the hand shows first. Two start with a
// slide that removes a cover, and for these the hand must have changed to a tap by the end.
TEST(KillLessonTest, EachTaughtZombieIsKilledAsItsTextSaysAndTheWaveGoesOn) {
  struct Case {
    const char* lesson;
    int id;
    const char* wave1;
    int text;
    const char* gesture;
  };
  const Case cases[] = {
      {"RunningZombie", 2, "RU#1--1__WA#1", 4, "TutorialHandClick"},
      {"ArmorZombie", 7, "AR#1--1__WA#1", 8, "TutorialHandClick"},
      {"SkateZombie", 12, "SK#1--1__WA#1", 12, "TutorialHandSlideRight"},
      {"TrashcanZombie", 14, "TR#1--1__WA#1", 14, "TutorialHandSlideRight"},
      {"LevitatingZombie", 26, "LE#1--1__WA#1", 18, "TutorialHandClick"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    TutorialScenario level(LessonEntry{.id = c.id, .lesson = c.lesson, .wave1 = c.wave1});
    ASSERT_TRUE(level.StartPlay());
    // Compared at the end of the case: a taught zombie may not cost a life, however long the
    // lesson holds it.
    const int lives = level.player().lives;
    ASSERT_TRUE(level.UntilText(12));
    EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[static_cast<size_t>(c.text)]);
    EXPECT_EQ(HandGesture(level), c.gesture);
    Enemy& zombie = level.Zombie(0);
    level.game.Frames(kUntilHittable);
    KillAsTaught(level, zombie);
    EXPECT_TRUE(zombie.enemyDestroyed);
    if (std::string(c.gesture) == "TutorialHandSlideRight") {
      EXPECT_EQ(HandGesture(level), "TutorialHandClick") << "the cover went; now a tap";
    }
    // The lesson's zombie counts as one finished mini-wave, which lets the scheduler go on to pool
    // entry 1.
    EXPECT_EQ(level.tutorial().customZombies, 1);
    ASSERT_TRUE(WaveResumed(level, 1));
    EXPECT_TRUE(level.tutorial().tutorialDone);
    EXPECT_EQ(level.player().lives, lives);
  }
}

// The lesson sets the taught power's price to 0 and locks the rest of the popup, the play button
// included. Taking the power ends the lesson, restores the price and frees the play button, while
// the other two powers stay locked.
TEST(PowerUpLessonTest, TheTaughtPowerIsFreeAndNothingElseInThePopupReactsUntilTaken) {
  struct Case {
    const char* lesson;
    int id;
    const char* button;
    // These point at the game's global values, so the checks read what the lesson has just
    // written, not a copy made when the table was built.
    bool* taken;
    int* price;
    int normalPrice;
    std::vector<const char*> others;
  };
  const Case cases[] = {
      {"MightyFinger",
       4,
       "ButtonMightyFinger",
       &GlobalVariables::mightyFingerBought,
       &GlobalVariables::price_MightyFinger,
       25,
       {"ButtonFireTouch", "ButtonExtraLives"}},
      {"FireTouch",
       16,
       "ButtonFireTouch",
       &GlobalVariables::fireTouchBought,
       &GlobalVariables::price_FireTouch,
       100,
       {"ButtonMightyFinger", "ButtonExtraLives"}},
      {"ExtraLives",
       24,
       "ButtonExtraLives",
       &GlobalVariables::extraLivesBought,
       &GlobalVariables::price_ExtraLives,
       60,
       {"ButtonMightyFinger", "ButtonFireTouch"}},
  };
  const std::string buttons = std::string(TutorialScenario::kPopup) + "/AnimationHolder/Buttons/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    // 7 coins are fewer than the lowest normal price in the table, 25, so taking the power can
    // succeed just because it is free.
    TutorialScenario level(TutorialScenario::Options{
        .entries = {{.id = c.id, .lesson = c.lesson, .place = "PowerUps"}}, .money = 7});
    ASSERT_TRUE(level.OpenPopup());
    ASSERT_TRUE(level.UntilText(3));
    EXPECT_EQ(*c.price, 0);
    EXPECT_EQ(level.TextAt(buttons + c.button + "/CoinsHolder/CoinsNumber"), "0");
    EXPECT_FALSE(level.Interactable(TutorialScenario::kPlay));
    // Either the press finds no working button or it has no effect; both are fine as long as the
    // popup stays open.
    EXPECT_FALSE(level.Press(TutorialScenario::kPlay) && !level.Active(TutorialScenario::kPopup));
    EXPECT_FALSE(*c.taken);

    ASSERT_TRUE(level.Press(buttons + c.button));
    EXPECT_TRUE(*c.taken);
    EXPECT_EQ(GlobalVariables::money, 7) << "free the first time";
    ASSERT_TRUE(level.UntilNoLesson(1));
    EXPECT_EQ(*c.price, c.normalPrice);
    // The price is back to normal, but the label of the power already taken keeps showing 0.
    EXPECT_EQ(level.TextAt(buttons + c.button + "/CoinsHolder/CoinsNumber"), "0");
    for (const char* other : c.others) EXPECT_FALSE(level.Interactable(buttons + other)) << other;
    EXPECT_TRUE(level.Interactable(TutorialScenario::kPlay));
    // The popup is still open here, so StartPlay passes its opening step at once and goes on to
    // press play.
    EXPECT_TRUE(level.StartPlay());
  }
}

// The zombies are frozen on the field while the lesson waits for the taught power. Touch is tried
// on one of them first and must do nothing, so pressing the power's button is the way on.
TEST(SuperpowerLessonTest, ZombiesFreezeTouchKillsNoneAndTheTaughtPowerCostsNothing) {
  struct Case {
    const char* lesson;
    int id;
    const char* button;
    int* price;
    int normalPrice;
    std::vector<const char*> others;
  };
  const Case cases[] = {
      {"Bomb", 9, "ButtonBomb", &GlobalVariables::price_Bomb, 50, {"ButtonLaser", "ButtonSlow"}},
      {"Laser", 18, "ButtonLaser", &GlobalVariables::price_Laser, 40, {"ButtonBomb", "ButtonSlow"}},
      {"SlowTime",
       22,
       "ButtonSlow",
       &GlobalVariables::price_SlowTime,
       30,
       {"ButtonBomb", "ButtonLaser"}},
  };
  const std::string holder = "Canvas/SuperpowersHolder/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    // 3 coins are below the normal prices of 50, 40 and 30, so the press can work just because the
    // lesson made the power free.
    TutorialScenario level(TutorialScenario::Options{
        .entries =
            {{.id = c.id, .lesson = c.lesson, .wave1 = "WA#3--3__WA#1", .place = "Superpower"}},
        .money = 3});
    ASSERT_TRUE(level.StartPlay());
    ASSERT_TRUE(level.game.RunUntil([&] { return level.game.ActiveZombies().size() == 3; }, 4))
        << "the wave comes at once";
    EXPECT_TRUE(Enemy::preventFromKillingOnTrigger);
    ASSERT_TRUE(level.UntilText(6));
    Enemy& zombie = level.Zombie(0);
    EXPECT_TRUE(zombie.stopMoving) << "frozen";
    // The zombie is frozen, so one reading of its position serves both the tap and the slide.
    const Vec2 at = level.Position(zombie);
    level.Tap(at);
    level.Slide(at - kRight, at + kRight);
    level.game.Frames(5);
    EXPECT_FALSE(zombie.enemyDestroyed) << "touch kills nothing";
    EXPECT_EQ(*c.price, 0);
    EXPECT_EQ(level.TextAt(holder + c.button + "/CoinsHolder/CoinsNumber"), "0");
    for (const char* other : c.others) EXPECT_FALSE(level.Interactable(holder + other)) << other;

    ASSERT_TRUE(level.Press(holder + c.button));
    EXPECT_EQ(GlobalVariables::money, 3) << "free the first time";
    ASSERT_TRUE(level.UntilNoLesson(1));
    EXPECT_EQ(*c.price, c.normalPrice);
    // Unlike the powers in the popup, a superpower can be bought again, so its label returns to
    // the normal price.
    EXPECT_EQ(level.TextAt(holder + c.button + "/CoinsHolder/CoinsNumber"),
              std::to_string(c.normalPrice));
    EXPECT_FALSE(Enemy::preventFromKillingOnTrigger);
    EXPECT_FALSE(level.Active("TutorialHolder/EnemiesBlocker"));
    // The power may have killed this zombie. Dead or moving are both fine; alive and still frozen
    // is not.
    EXPECT_FALSE(zombie.stopMoving && !zombie.enemyDestroyed) << "free again";
  }
}

// With the game's own first waves of the three lesson levels: while the lesson blocks every
// touch the field holds still (no zombie walks on, no group comes, no life is lost however
// long the player reads), and once the power is used the wave goes on.
TEST(SuperpowerLessonTest, TheFieldHoldsStillWhileTheLessonBlocksTouches) {
  // Unlike the short waves above, these bring several groups with pauses between them, so a timer
  // that kept running during the lesson would show as a new group.
  const struct {
    const char* lesson;
    int id;
    const char* wave1;
    const char* button;
  } cases[] = {
      {"Bomb", 9, "WA#4--4__RU#1ZZ#1--3__WA#2", "ButtonBomb"},
      {"Laser", 18, "RU#3--3__WA#3--2.5__AR#2--2.5__ZZ#2SK#1", "ButtonLaser"},
      {"SlowTime", 22, "RU#4--3__RU#2ZZ#2--2__WA#3", "ButtonSlow"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lesson);
    TutorialScenario level(
        LessonEntry{.id = c.id, .lesson = c.lesson, .wave1 = c.wave1, .place = "Superpower"});
    ASSERT_TRUE(level.StartPlay());
    const int lives = level.player().lives;
    ASSERT_TRUE(level.UntilText(12));
    // The spawn index at the moment the text shows. It must not move during the wait and has to
    // grow after the power is used.
    const int came = level.manager().spawnEnemyIndex;
    std::vector<std::pair<Enemy*, Vec2>> field;
    for (GameObject* z : level.game.ActiveZombies()) {
      Enemy* e = z->GetComponent<Enemy>();
      field.push_back({e, level.Position(*e)});
    }
    // With no zombie on the field the position check below would pass without testing anything.
    ASSERT_FALSE(field.empty());
    // Far longer than the 2 to 3 second gaps in these waves, so a group that was not held back
    // would have come by now.
    level.game.Seconds(40);
    EXPECT_EQ(level.player().lives, lives);
    EXPECT_FALSE(level.player().gameOverCalled);
    EXPECT_EQ(level.manager().spawnEnemyIndex, came) << "no group came";
    // Zombies walk along y, so y is what must not change. The comparison is exact because a held
    // zombie takes no step at all.
    for (const auto& [e, at] : field) EXPECT_EQ(level.Position(*e).y, at.y) << "held still";

    ASSERT_TRUE(level.Press(std::string("Canvas/SuperpowersHolder/") + c.button));
    ASSERT_TRUE(level.UntilNoLesson(1));
    EXPECT_TRUE(level.game.RunUntil([&] { return level.manager().spawnEnemyIndex > came; }, 12))
        << "the wave goes on";
  }
}

// A lesson's price of 0 is put back by every way out of the level, not only the pause
// screen's: lost during the lesson and restarted, the taught power costs its price again.
TEST(SuperpowerLessonTest, ThePriceOfZeroIsPutBackOnEveryWayOut) {
  const struct {
    const char* what;
    const char* button;  // pressed on the game-over screen; null: the app quits
  } cases[] = {
      {"game over, restart", "Canvas/Popups/GameOverPopup/AnimationHolder/Buttons/ButtonRestart"},
      {"game over, home", "Canvas/Popups/GameOverPopup/AnimationHolder/Buttons/ButtonHome"},
      {"quit", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      TutorialScenario level(LessonEntry{
          .id = 18, .lesson = "Laser", .wave1 = "RU#3--3__WA#3", .place = "Superpower"});
      ASSERT_TRUE(level.StartPlay());
      ASSERT_TRUE(level.UntilText(8));
      // Makes sure the lesson has really lowered the price; otherwise finding 40 afterwards would
      // prove nothing.
      ASSERT_EQ(GlobalVariables::price_Laser, 0);
      if (c.button) {
        level.player().GameOver();
        // Game over stops the game clock: wait on frames.
        auto within = [&](const std::function<bool()>& done) {
          for (int f = 0; f < 600 && !done(); ++f) level.game.Frames(1);
          return done();
        };
        // The button counts as ready when the interface can give a point at which to press it, not
        // merely when the object exists.
        ASSERT_TRUE(within([&] { return FindButtonPoint(level.game.runtime(), c.button).ok; }));
        level.game.Frames(60);  // the popup opens
        ASSERT_TRUE(level.Press(c.button));
        ASSERT_TRUE(within([&] { return level.game.runtime().sceneName() == "LoadingScene"; }));
        // Read while the level object still exists: the change of scene has to restore the price,
        // not the scenario's teardown.
        EXPECT_EQ(GlobalVariables::price_Laser, 40);
        continue;
      }
      level.game.Quit();
    }
    EXPECT_EQ(GlobalVariables::price_Laser, 40);
  }
}

// Slow Time bought just before a lesson's text, still running when the lesson ends: the end
// of the lesson gives back the controls it locked, but not that button, so the one effect is
// not bought twice; Slow Time's own end gives it back.
TEST(LessonControlsTest, TheEndOfALessonLeavesARunningSuperpowerDisabled) {
  TutorialScenario level(TutorialScenario::Options{
      .entries = {{.id = 22, .lesson = "ZigZagZombie", .wave1 = "ZZ#1--1__WA#1"}}, .money = 100});
  // A global value, so the last line of the test sets it back to 10 for the tests that run after
  // it.
  GlobalVariables::slowTimeDuration = 40;  // outlasts the lesson
  const std::string slow = "Canvas/SuperpowersHolder/ButtonSlow";
  ASSERT_TRUE(level.StartPlay());
  // The order matters: Slow Time has to be bought after the lesson has started but before its text
  // locks the controls.
  ASSERT_TRUE(level.game.RunUntil([&] { return !level.tutorial().RunningLesson().empty(); }, 8));
  ASSERT_TRUE(level.Press(slow));
  // 100 coins less the price of 30. The same 70 further down shows that the second press bought
  // nothing.
  ASSERT_EQ(GlobalVariables::money, 70);
  ASSERT_TRUE(level.UntilText());
  EXPECT_FALSE(level.Interactable("Canvas/Header/ButtonPause")) << "locked by the lesson";
  level.game.Frames(kUntilHittable);
  level.Tap(level.Position(level.Zombie(0)));
  level.game.Frames(3);
  ASSERT_TRUE(level.tutorial().ShownText().empty()) << "the lesson's text is gone";
  // The next checks mean something just while the effect is running; if it had ended, an enabled
  // button would be correct.
  ASSERT_TRUE(level.manager().slowTimeActive);
  // The pause button is the counterpart: the lesson locked it and nothing else holds it, so it
  // comes back with the lesson's end.
  EXPECT_TRUE(level.Interactable("Canvas/Header/ButtonPause"));
  EXPECT_FALSE(level.Interactable(slow)) << "Slow Time still runs";
  EXPECT_FALSE(level.Press(slow));
  EXPECT_EQ(GlobalVariables::money, 70) << "nothing paid twice";
  ASSERT_TRUE(level.game.RunUntil([&] { return !level.manager().slowTimeActive; }, 15));
  EXPECT_TRUE(level.Interactable(slow)) << "given back by its end";
  GlobalVariables::slowTimeDuration = 10;
}

// Pool entries 0 and 1 are the shielded zombies, 2 is the protector and 3 is the next mini-wave.
// Fire Touch is taken away for the length of the lesson and given back when the wave resumes.
TEST(ProtectorLessonTest, FireTouchRestsDuringTheLessonAndTheWaveResumesFromMiniWaveOne) {
  TutorialScenario level(
      LessonEntry{.id = 28, .lesson = "ProtectorZombie", .wave1 = "WA#2PR#1--1__WA#1"});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(GlobalVariables::fireTouchBought) << "Fire Touch is the level's from 16 on";
  ASSERT_TRUE(level.UntilText(15));
  EXPECT_FALSE(GlobalVariables::fireTouchBought);
  EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[19]);
  Enemy& protector = level.Zombie(2);
  EXPECT_EQ(protector.enemyType, Enemy::Type::TutorialProtector);
  EXPECT_TRUE(level.Zombie(0).shieldOn && level.Zombie(1).shieldOn);
  level.game.Frames(15);
  // Taps until the lesson needs no more kills, four times at most, with 30 frames after each for
  // the hit to take effect.
  for (int i = 0; i < 4 && level.tutorial().requiredToKill > 0; ++i) {
    level.Tap(level.Position(protector));
    level.game.Frames(30);
  }
  ASSERT_LE(level.tutorial().requiredToKill, 0);
  const double broken = level.game.now();
  ASSERT_TRUE(WaveResumed(level, 3));
  // The expected gap is 3.25 seconds, so with the tolerance the next zombie may come between 2.65
  // and 3.85 seconds after the protector is beaten.
  EXPECT_NEAR(level.game.now() - broken, 0.75 + 2 + 0.5, 0.6);
  EXPECT_TRUE(GlobalVariables::fireTouchBought) << "given back";
  EXPECT_EQ(level.tutorial().customZombies, 1) << "three zombies, one mini-wave";
}

// Each level lacks something its lesson needs: a portal, a protector, or the second and third
// zombie. The lesson has to log that, clear its text and mark itself done, so the level does not
// stay stuck in it.
TEST(LessonNeedsTest, AMissingZombieOrPortalEndsTheLessonAndTheLevelGoesOn) {
  struct Case {
    const char* lesson;
    int id;
    const char* wave1;
    const char* place;
    bool tapFirst;  // the lesson teaches the tap on the one zombie it has, then ends
  };
  const Case cases[] = {
      {"Portal", 30, "WA#2", "ResolveWaves", false},
      {"ProtectorZombie", 28, "WA#2", "ResolveWaves", false},
      {"RegularZombie", 1, "WA#1", "BeforeStartWaves", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lesson);
    TutorialScenario level(
        LessonEntry{.id = c.id, .lesson = c.lesson, .wave1 = c.wave1, .place = c.place});
    ASSERT_TRUE(level.StartPlay());
    // With one zombie the first step of the lesson still works, and the gap shows when the slide
    // needs two more. The tap brings the lesson to that point.
    if (c.tapFirst) {
      ASSERT_TRUE(level.UntilText());
      level.game.Frames(20);
      level.Tap(level.Position(level.Zombie(0)));
    }
    ASSERT_TRUE(level.game.RunUntil([&] { return level.tutorial().tutorialDone; }, 12));
    EXPECT_TRUE(Log::Contains("cannot go on"));
    EXPECT_TRUE(level.tutorial().ShownText().empty());
    EXPECT_TRUE(level.game.RunUntil([&] { return level.manager().spawnEnemyIndex > 1; }, 8))
        << "the waves come";
  }
}

}  // namespace
}  // namespace ht::test
