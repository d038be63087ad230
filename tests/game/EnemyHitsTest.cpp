/*
 * Checks how enemies answer the finger, fire and bombs, first as bare gesture thresholds and then
 * on a running field. A field test places enemies, runs a few frames, then taps, slides or lays a
 * tagged trigger over them and reads health, flags, animator states and the player's and manager's
 * counters. Enemies keep walking between steps, so their position is read again right before each
 * touch. The purchase flag is a global that outlives the scene, so the test that sets it also
 * clears it.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/CircleCollider2D.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/enemies/Coin.h"
#include "game/enemies/Gestures.h"
#include "game/state/GlobalVariables.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// An object with a trigger of the given tag over `at`: the fire trail, a bomb, a laser.
GameObject& Trigger(FieldScenario& field, const std::string& tag, Vec2 at, float radius = 0.6f) {
  GameObject& o = field.game.runtime().CreateObject(tag + "Trigger");
  o.tag = tag;
  o.transform().SetPosition(Vec3(at, 0));
  o.AddComponent<CircleCollider2D>().radius = radius;
  return o;
}

// Counts by searching the running scene, so a coin shows up here as soon as a death has created
// it.
int Coins(FieldScenario& field) {
  return static_cast<int>(field.game.runtime().FindObjectsOfType<Coin>().size());
}

// Pairs of cases sit on both sides of each limit. A step of dx 0.16 counts as a slide to the right
// and 0.15 does not; dy 0.25 is still flat enough and 0.26 is too steep.
TEST(GestureTest, ThresholdsOfTheThreeSlides) {
  struct Case {
    const char* what;
    // Either the last step (dx, dy) or the whole way from begin to pos can make a slide. The
    // second needs the flick flag: a way of 2 without it is nothing.
    Gesture g;
    // A held finger gets the easier distance limits: 0.7 sideways and 0.95 upward pass only when
    // this is true.
    bool held;
    bool right, left, up;
  };
  // dx, dy, posX, posY, beginX, beginY, flick
  const Case cases[] = {
      {"a fast step right", {0.16f, -0.25f, 0, 0, 0, 0, false}, false, true, false, false},
      {"just too slow", {0.15f, 0, 0, 0, 0, 0, false}, false, false, false, false},
      {"right but too steep", {0.2f, 0.26f, 0, 0, 0, 0, false}, false, false, false, true},
      {"a fast step left", {-0.16f, -0.25f, 0, 0, 0, 0, false}, false, false, true, false},
      {"a fast step up", {0.25f, 0.3f, 0, 0, 0, 0, false}, false, false, false, true},
      {"a step down is nothing", {0, -0.5f, 0, 0, 0, 0, false}, false, false, false, false},
      {"flick right past 0.7", {0, 0, 0.71f, 0.6f, 0, 0, true}, false, true, false, false},
      {"flick right at 0.7 only when held",
       {0, 0, 0.7f, 0, 0, 0, true},
       false,
       false,
       false,
       false},
      {"held flick right at 0.7", {0, 0, 0.7f, 0, 0, 0, true}, true, true, false, false},
      {"flick right too late", {0, 0, 2, 0, 0, 0, false}, false, false, false, false},
      {"flick right drifting", {0, 0, 1, 0.61f, 0, 0, true}, false, false, false, false},
      {"flick left", {0, 0, -0.71f, 0, 0, 0, true}, false, false, true, false},
      {"flick up past 1.0", {0, 0, 0.6f, 1.01f, 0, 0, true}, false, false, false, true},
      {"flick up of 0.95 only when held", {0, 0, 0, 0.95f, 0, 0, true}, false, false, false, false},
      {"held flick up of 0.95", {0, 0, 0, 0.95f, 0, 0, true}, true, false, false, true},
  };
  // Each gesture goes through all three tests, so a case also proves that the other directions
  // stay silent. The steep step of (0.2, 0.26) must fail as right and pass as up.
  for (const Case& c : cases) {
    EXPECT_EQ(SidewaysRight(c.g, c.held), c.right) << c.what;
    EXPECT_EQ(SidewaysLeft(c.g, c.held), c.left) << c.what;
    EXPECT_EQ(Upward(c.g, c.held), c.up) << c.what;
  }
  // The tutorial has its own limits: dy may equal dx at 0.05 but fails at 0.06, and a skate step
  // of 0.19 is still too short where 0.2 is enough.
  EXPECT_TRUE(TutorialSideways({0.05f, 0.05f, 0, 0, 0, 0, false}));
  EXPECT_FALSE(TutorialSideways({0.05f, 0.06f, 0, 0, 0, 0, false}));
  EXPECT_FALSE(TutorialSkateRight({0.19f, 0, 0, 0, 0, 0, false}));
  EXPECT_TRUE(TutorialSkateLeft({-0.2f, 0.25f, 0, 0, 0, 0, false}));
  EXPECT_FALSE(TutorialUpward({0, 0, 0, 5, 0, 0, true})) << "no flick in the tutorial tests";
}

TEST(EnemyHitsTest, ArmorBreaksTwiceOnTapsThenDiesAndIgnoresSlides) {
  FieldScenario field;
  Enemy& armor = field.Place("ZombieArmor", {0, 3});
  // Set by hand so the count below is fixed: three taps take it 3, 2, 1 and then to death.
  armor.health = 3;
  field.game.Frames(2);

  const Vec2 at = field.Position(armor);
  // The slide runs from 2.5 left of the zombie to 2.5 right of it, so it crosses the body and is
  // ignored for its kind, not for missing.
  field.Slide({at.x - 2.5f, at.y}, {at.x + 2.5f, at.y}, 10);
  EXPECT_EQ(armor.health, 3) << "a slide does not break armour";

  field.Tap(field.Position(armor));
  EXPECT_EQ(armor.health, 2);
  EXPECT_TRUE(armor.stopMoving);
  EXPECT_EQ(FieldScenario::State(armor), "EnemyArmoredRemove");
  field.game.Seconds(0.6);
  EXPECT_FALSE(armor.stopMoving) << "the removal's end lets it walk on";
  field.Tap(field.Position(armor));
  EXPECT_EQ(armor.health, 1);
  EXPECT_FALSE(armor.enemyDestroyed);
  // No wait this time: the last tap follows the second one directly and must still count.
  field.Tap(field.Position(armor));
  EXPECT_TRUE(armor.enemyDestroyed);
  EXPECT_FALSE(armor.collider()->enabled());
  EXPECT_EQ(FieldScenario::State(armor), "Destroy");
  EXPECT_EQ(field.player().kills, 1);
}

TEST(EnemyHitsTest, SkaterLosesItsBoardToASidewaysSlideThenDiesToATap) {
  struct Case {
    float direction;
    const char* state;
  };
  // The sign mirrors the slide. With 1 it runs from x - 2.5 to x + 2.5, with -1 from x + 2.5 to x
  // - 2.5, and each way has its own removal animation.
  for (const Case& c :
       {Case{1, "EnemySkateLeftToRightRemove"}, Case{-1, "EnemySkateRightToLeftRemove"}}) {
    FieldScenario field;
    Enemy& skater = field.Place("ZombieSkater", {0, 3});
    field.game.Frames(2);
    // Kept from before the slide, since losing the board halves the speed.
    const float speed = skater.speed;

    field.Tap(field.Position(skater));
    EXPECT_EQ(skater.health, 2) << "a tap does nothing to a skater on its board";

    const Vec2 at = field.Position(skater);
    field.Slide({at.x - 2.5f * c.direction, at.y}, {at.x + 2.5f * c.direction, at.y}, 10);
    EXPECT_EQ(skater.health, 1) << c.state;
    EXPECT_FLOAT_EQ(skater.speed, speed * 0.5f);
    EXPECT_EQ(FieldScenario::State(skater), c.state);

    field.Tap(field.Position(skater));
    EXPECT_TRUE(skater.enemyDestroyed) << c.state;
  }
}

TEST(EnemyHitsTest, TrashCanComesOffOnlyWithAnUpwardSlide) {
  FieldScenario field;
  Enemy& driver = field.Place("ZombieTrashcan", {0, 3});
  field.game.Frames(2);

  Vec2 at = field.Position(driver);
  // Both wrong gestures come first, and health must still be 2 after them, so the later drop to 1
  // belongs to the upward slide alone.
  field.Slide({at.x - 2.5f, at.y}, {at.x + 2.5f, at.y}, 10);
  field.Tap(field.Position(driver));
  EXPECT_EQ(driver.health, 2) << "sideways slides and taps leave the can on";

  at = field.Position(driver);
  field.Slide({at.x, at.y - 2.5f}, {at.x, at.y + 2.5f}, 10);
  EXPECT_EQ(driver.health, 1);
  EXPECT_EQ(FieldScenario::State(driver), "EnemyTrashRemove");
  field.Tap(field.Position(driver));
  EXPECT_TRUE(driver.enemyDestroyed);
}

// The protector goes 3, 2, 1 and then dies. Shields hang on the step from 2 to 1, not on its
// death: from there it no longer counts as a protector, and the walker can be tapped while the
// protector still lives.
TEST(EnemyHitsTest, ProtectorShieldsOthersUntilItsSecondLayerGoes) {
  FieldScenario field;
  Enemy& protector = field.Place("ZombieProtector", {-2.7f, 5});
  Enemy& walker = field.Place("ZombieRegular", {2.7f, 5});
  // Long enough for the protector to have raised the shields; the walker must be shielded before
  // the taps below mean anything.
  field.game.Seconds(3.4);
  EXPECT_EQ(field.manager().numberOfProtectorsInGame, 1);
  ASSERT_TRUE(walker.shieldOn);
  EXPECT_TRUE(walker.shield->activeSelf());

  field.Tap(field.Position(walker));
  EXPECT_FALSE(walker.enemyDestroyed) << "a shielded zombie ignores taps";

  field.Tap(field.Position(protector));
  EXPECT_EQ(protector.health, 2);
  EXPECT_EQ(FieldScenario::State(protector), "EnemyProtectorRemove1");
  EXPECT_TRUE(walker.shieldOn) << "the first layer leaves the shields up";

  field.Tap(field.Position(protector));
  EXPECT_EQ(protector.health, 1);
  EXPECT_TRUE(protector.protectorNoLonger);
  EXPECT_EQ(field.manager().numberOfProtectorsInGame, 0);
  EXPECT_FALSE(walker.shieldOn);
  EXPECT_FALSE(walker.shield->activeSelf());

  field.Tap(field.Position(walker));
  EXPECT_TRUE(walker.enemyDestroyed);
  field.Tap(field.Position(protector));
  EXPECT_TRUE(protector.enemyDestroyed);

  // A zombie coming after the shields were removed gets none.
  Enemy& late = field.Place("ZombieRegular", {0, 5});
  field.game.Seconds(2.5);
  EXPECT_FALSE(late.shieldOn);
}

// A touched child ends the level by stopping the clock and play, yet is not itself destroyed. The
// bought power changes nothing, and that round uses a slide across the child instead of a tap.
TEST(EnemyHitsTest, TouchingTheChildLosesTheLevelEvenWithFireTouch) {
  for (const bool fireTouch : {false, true}) {
    FieldScenario field;
    GlobalVariables::fireTouchBought = fireTouch;
    Enemy& child = field.Place("Child", {0, 3});
    field.game.Frames(2);
    const Vec2 at = field.Position(child);
    if (fireTouch)
      field.Slide({at.x - 2.5f, at.y}, {at.x + 2.5f, at.y}, 10);
    else
      field.Tap(at);
    EXPECT_TRUE(field.player().gameOverCalled) << fireTouch;
    EXPECT_FALSE(Player::playingActive);
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_FALSE(child.enemyDestroyed);
    // The flag is global, so it is put back before other tests run.
    GlobalVariables::fireTouchBought = false;
  }
}

// The game-over screen says what lost the level; a touched child is ringed and held where
// it was touched while the screen opens.
TEST(EnemyHitsTest, TheGameOverScreenSaysWhyAndRingsTheTouchedChild) {
  const std::string cause = "Canvas/Popups/GameOverPopup/AnimationHolder/Cause";
  for (const bool touchChild : {true, false}) {
    FieldScenario field;
    Enemy& child = field.Place("Child", {0.9f, 3});
    field.game.Frames(2);
    if (touchChild) {
      field.Tap(field.Position(child));
    } else {
      // With one life left, a single loss ends the level without any touch, which gives the other
      // cause text.
      field.player().lives = 1;
      field.player().LoseLife();
    }
    // Taken after the level is lost and before the screen opens, so any later step of the child
    // would show as a difference in y.
    const Vec2 at = field.Position(child);
    field.game.Frames(60);  // the screen opens on the real clock; the field is stopped
    ASSERT_TRUE(field.game.Find("Canvas/Popups/GameOverPopup")->activeInHierarchy()) << touchChild;
    const Text* text = field.game.Get<Text>(cause);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, touchChild ? "You touched a child!" : "Out of lives");
    const GameObject* ring = child.gameObject().Find("TouchedRing");
    // The ring exists in both rounds; only whether it is active tells a touched child from an
    // untouched one.
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->activeInHierarchy(), touchChild);
    if (touchChild) {
      EXPECT_EQ(field.Position(child).y, at.y) << "the child walks on";
    }
  }
}

// Two taps take the lives from 3 to 1. The collider stays on, which is why the second tap costs a
// life as well.
TEST(EnemyHitsTest, TappingAFlyerCostsALifeEachTimeAndNeverKillsIt) {
  FieldScenario field;
  Enemy& flyer = field.Place("ZombieFlyAround", {0, 4});
  field.game.Frames(2);
  field.Tap(field.Position(flyer));
  field.Tap(field.Position(flyer));
  EXPECT_EQ(field.player().lives, 1);
  EXPECT_FALSE(flyer.enemyDestroyed);
  EXPECT_TRUE(flyer.collider()->enabled());

  // A bomb does kill it, with the plain death.
  Trigger(field, "Bomb", field.Position(flyer));
  // The trigger was laid over the flyer by hand, and it takes a frame for the game to notice the
  // overlap.
  field.game.Frames(1);
  EXPECT_TRUE(flyer.enemyDestroyed);
  EXPECT_EQ(FieldScenario::State(flyer), "Destroy");
  EXPECT_EQ(field.manager().numberOfSlainEnemies, 1);
}

TEST(EnemyHitsTest, EverySecondDeathDropsACoinWhereTheZombieDied) {
  FieldScenario field;
  std::vector<Enemy*> zombies;
  for (float x : {-4.5f, -1.5f, 1.5f, 4.5f})
    zombies.push_back(&field.Place("ZombieRegular", {x, 4}));
  field.game.Frames(2);

  // The count is noted after each death, so 0, 1, 1, 2 shows that the second and fourth deaths
  // drop a coin, not just that there are two in the end.
  std::vector<int> coinsAfter;
  for (Enemy* z : zombies) {
    field.Tap(field.Position(*z));
    ASSERT_TRUE(z->enemyDestroyed);
    coinsAfter.push_back(Coins(field));
  }
  EXPECT_EQ(coinsAfter, (std::vector<int>{0, 1, 1, 2}));
  EXPECT_EQ(field.manager().numberOfSlainEnemies, 4);
  const Vec2 coin = field.game.runtime().FindObjectsOfType<Coin>()[0]->transform().position().xy();
  // The first coin belongs to the second zombie, the one placed at x -1.5.
  EXPECT_NEAR(coin.x, -1.5f, 0.01f);
}

TEST(EnemyHitsTest, AZombiePastTheLineIsUntouchableAndCountedOnceWhenRemoved) {
  FieldScenario field;
  // Starts just above the bottom line, so it crosses within the 3 seconds allowed.
  Enemy& zombie = field.Place("ZombieRegular", {0.9f, -8.6f});
  field.game.RunUntil([&] { return zombie.passedBound; }, 3);
  ASSERT_TRUE(zombie.passedBound);
  EXPECT_EQ(field.player().lives, 2);

  field.Tap(field.Position(zombie));
  EXPECT_FALSE(zombie.enemyDestroyed);
  Trigger(field, "Fire", field.Position(zombie));
  Trigger(field, "Bomb", field.Position(zombie));
  field.game.Frames(1);
  EXPECT_FALSE(zombie.enemyDestroyed) << "fire and blasts pass a zombie past the line";

  field.game.RunUntil([&] { return !zombie.gameObject().activeSelf(); }, 5);
  EXPECT_FALSE(zombie.gameObject().activeSelf());
  // One more second after the removal, to show that the count stays at 1.
  field.game.Seconds(1);
  EXPECT_EQ(field.manager().numberOfSlainEnemies, 1);
}

TEST(EnemyHitsTest, FireBurnsAShieldedZombieButNotAGhost) {
  FieldScenario field;
  Enemy& walker = field.Place("ZombieRegular", {-2.7f, 3});
  Enemy& ghost = field.Place("ZombieLevitating", {2.7f, 3});
  field.game.Frames(2);
  // The shield is put up by hand, flag and bubble together, so no protector is needed. Fire has to
  // clear it as it burns the walker.
  walker.shieldOn = true;
  walker.shield->SetActive(true);
  ghost.indestructible = true;

  Trigger(field, "Fire", field.Position(walker));
  Trigger(field, "Fire", field.Position(ghost));
  field.game.Frames(1);
  EXPECT_TRUE(walker.enemyDestroyed);
  EXPECT_EQ(FieldScenario::State(walker), "Burn");
  EXPECT_FALSE(walker.shield->activeSelf());
  EXPECT_FALSE(ghost.enemyDestroyed);
  // A burnt zombie is destroyed but does not add to the player's kills.
  EXPECT_EQ(field.player().kills, 0) << "fire is not the finger";
}

// Fire does not reach a zombie in its untouchable phase: a shielded ghost keeps its bubble
// (and is still counted shielded), and its phase runs its full length.
TEST(EnemyHitsTest, FireLeavesAShieldedGhostAsItWas) {
  FieldScenario field;
  Enemy& ghost = field.Place("ZombieLevitating", {0, 3});
  field.game.Frames(2);
  // Both states are set directly, which puts the ghost in its untouchable phase and under a shield
  // at the same moment.
  ghost.indestructible = true;
  ghost.shieldOn = true;
  ghost.shield->SetActive(true);
  Trigger(field, "Fire", field.Position(ghost));
  field.game.Frames(1);
  EXPECT_FALSE(ghost.enemyDestroyed);
  EXPECT_TRUE(ghost.indestructible) << "still in its untouchable phase";
  EXPECT_TRUE(ghost.shieldOn);
  EXPECT_EQ(ghost.shield->activeSelf(), ghost.shieldOn) << "the bubble shows what counts";
}

// A zigzag has separate holders for its front, right and left views, each with its own animator,
// so the death has to play on the one in view. One zombie dies before its first side step and the
// other after it.
TEST(EnemyHitsTest, AZigZagDiesOnTheSideItFaces) {
  FieldScenario field;
  Enemy& front = field.Place("ZombieZigZag", {-2.7f, 5});
  Enemy& side = field.Place("ZombieZigZag", {2.7f, 5});
  field.game.Frames(2);
  field.Tap(field.Position(front));
  EXPECT_EQ(FieldScenario::State(front, "ObjectToDisable/FrontHolder/AnimationHolder"), "Destroy");
  field.game.Seconds(3.2);
  EXPECT_EQ(front.speedX, 0) << "its pending side step was dropped";
  // The direction may be either sign, so the holder is picked at run time: above 0 means the right
  // side. With 0 the choice below would wrongly fall to the left, hence the hard stop.
  ASSERT_NE(side.zigZagDirection, 0);
  field.Tap(field.Position(side));
  const char* holder = side.zigZagDirection > 0 ? "ObjectToDisable/RightSideHolder/AnimationHolder"
                                                : "ObjectToDisable/LeftSideHolder/AnimationHolder";
  EXPECT_EQ(FieldScenario::State(side, holder), "Destroy");
}

}  // namespace
}  // namespace ht
