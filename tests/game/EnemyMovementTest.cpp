/*
 * Runs the game scene frame by frame and checks how placed zombies move: side steps, flight, speed
 * boosts and ghost phases. Each test builds its own FieldScenario, places enemies from templates,
 * lets game time pass through field.game and then reads the enemies' public fields, positions or
 * visible child objects. An enemy's start-up runs in the frame after Place, so tests that need
 * start-up values such as the speed advance one frame first. Timed changes are sampled shortly
 * before and shortly after the expected moment, so rounding to whole frames does not decide the
 * result.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// A missing holder counts as not shown. Only the holder's own active flag is read, not those of
// its parents.
bool Shown(Enemy& e, std::string_view holder) {
  GameObject* o = e.gameObject().Find(holder);
  return o && o->activeSelf();
}

TEST(EnemyMovementTest, AZigZagWalksDownThenSwitchesSidesEveryPeriodOrAtAWall) {
  FieldScenario field;
  Enemy& zigzag = field.Place("ZombieZigZag", {0, 8});
  field.game.Frames(1);
  // Sideways units per second. It must not be zero, or the distance check below would also pass
  // for a zombie that never steps aside.
  const float sideSpeed = zigzag.startSpeedX * zigzag.speed;
  ASSERT_GT(sideSpeed, 0);

  field.game.Seconds(2.9);
  EXPECT_FLOAT_EQ(field.Position(zigzag).x, 0) << "straight down for 3 s";
  EXPECT_TRUE(Shown(zigzag, Enemy::kFrontHolderPath));

  field.game.Seconds(0.2);
  EXPECT_EQ(zigzag.zigZagDirection, 1);
  EXPECT_TRUE(Shown(zigzag, Enemy::kRightSideHolderPath));
  EXPECT_FALSE(Shown(zigzag, Enemy::kFrontHolderPath));
  const float x0 = field.Position(zigzag).x;
  field.game.Seconds(0.5);
  EXPECT_NEAR(field.Position(zigzag).x - x0, sideSpeed * 0.5f, 0.05f);

  // 1.5 s after the first side step it turns.
  field.game.Seconds(1.0);
  // About 4.6 s have run here: 3 s straight down plus 1.5 s to the right puts the turn at 4.5 s.
  EXPECT_EQ(zigzag.zigZagDirection, -1);
  EXPECT_TRUE(Shown(zigzag, Enemy::kLeftSideHolderPath));
  EXPECT_FALSE(Shown(zigzag, Enemy::kRightSideHolderPath));

  // At a wall it turns at once and the period starts again.
  Vec3 p = zigzag.transform().position();
  // The zombie is walking left and is only about 0.1 s into this period, so a turn within the next
  // two frames comes from the wall and not from the timer.
  zigzag.transform().SetPosition({EnemyManager::leftBoundForEnemy - 0.05f, p.y, p.z});
  field.game.Frames(2);
  EXPECT_EQ(zigzag.zigZagDirection, 1);
  EXPECT_NEAR(field.Position(zigzag).x, EnemyManager::leftBoundForEnemy + 0.1f, 0.1f);
  field.game.Seconds(1.3);
  EXPECT_EQ(zigzag.zigZagDirection, 1) << "the wall restarted the 1.5 s";
  field.game.Seconds(0.4);
  EXPECT_EQ(zigzag.zigZagDirection, -1);
}

TEST(EnemyMovementTest, AZigZagWithoutSideSpeedKeepsItsFrontAndLine) {
  FieldScenario field;
  Enemy& zigzag = field.Place("ZombieZigZag", {0.9f, 8});
  // Set before the first frame, so start-up already sees a zombie without side speed.
  zigzag.speedX = 0;
  // Long enough for the 3 s walk down and a full 1.5 s period, when a normal zigzag would have
  // turned.
  field.game.Seconds(6);
  EXPECT_FLOAT_EQ(field.Position(zigzag).x, 0.9f);
  EXPECT_EQ(zigzag.zigZagDirection, 0);
  EXPECT_TRUE(Shown(zigzag, Enemy::kFrontHolderPath));
}

TEST(EnemyMovementTest, AFlyerTurnsAtTheTopOnlyAfterItsFirstVerticalChange) {
  FieldScenario field;
  Enemy& flyer = field.Place("ZombieFlyAround", {0, 10});
  field.game.Frames(1);
  // Coming down from Y 10 it passes the top line untouched.
  bool pushedBack = false;
  // Three seconds of frames, which ends before the first vertical change at 4 s.
  for (int f = 0; f < 60 * 3; ++f) {
    const float before = field.Position(flyer).y;
    field.game.Frames(1);
    // Being put back from Y 9 to 8.75 would show as a jump of about 0.25 in one frame; 0.1 per
    // frame would already be 6 units per second. A negative speed means rising.
    if (std::fabs(field.Position(flyer).y - before) > 0.1f || flyer.speed < 0) pushedBack = true;
  }
  EXPECT_FALSE(pushedBack);
  EXPECT_FALSE(flyer.flyAroundSummonned);
  field.game.Seconds(1.2);
  EXPECT_TRUE(flyer.flyAroundSummonned) << "first change 4 s after start-up";

  // Now, rising through Y 9, it is put back at 8.75 and turns down.
  Vec3 p = flyer.transform().position();
  flyer.transform().SetPosition({p.x, 9.05f, p.z});
  flyer.speed = -std::fabs(flyer.startSpeedY);
  field.game.Frames(2);
  EXPECT_NEAR(field.Position(flyer).y, 8.75f, 0.05f);
  EXPECT_GT(flyer.speed, 0);
}

TEST(EnemyMovementTest, AFlyerLeavesSidewaysAfterTenSecondsAndIsRemoved) {
  FieldScenario field;
  Enemy& flyer = field.Place("ZombieFlyAround", {0, 4});
  field.game.Seconds(1);
  EXPECT_TRUE(SoundManager::Instance()->flyAroundZombieMoving->isPlaying()) << "its hum";
  // 9.9 s in total, just short of the ten; the next 0.2 s crosses it.
  field.game.Seconds(8.9);
  EXPECT_FALSE(flyer.flyAroundLeaving);
  field.game.Seconds(0.2);
  ASSERT_TRUE(flyer.flyAroundLeaving);
  EXPECT_EQ(flyer.speed, 0);
  const float y = field.Position(flyer).y;

  ASSERT_TRUE(field.game.RunUntil([&] { return !flyer.gameObject().activeSelf(); }, 10));
  EXPECT_FLOAT_EQ(field.Position(flyer).y, y) << "no vertical movement while leaving";
  EXPECT_GT(std::fabs(field.Position(flyer).x), EnemyManager::rightBoundForEnemy);
  EXPECT_TRUE(flyer.flyAroundFadeOutSound);
  EXPECT_FALSE(SoundManager::Instance()->flyAroundZombieMoving->isPlaying())
      << "its hum faded out before it was removed";
  // Leaving the field counts towards the slain enemies, yet costs the player no life.
  EXPECT_EQ(field.manager().numberOfSlainEnemies, 1);
  EXPECT_EQ(field.player().lives, 3);
}

TEST(EnemyMovementTest, ABoostMultipliesTheSpeedOnceForASecond) {
  struct Case {
    const char* kind;
    float factor;
  };
  // A factor of 1 means the kind keeps its speed, though the boost sound still plays and the boost
  // still ends.
  for (const Case& c : {Case{"ZombieRegular", 2.5f}, Case{"ZombieProtector", 4.5f},
                        Case{"Child", 1.0f}, Case{"ZombieFlyAround", 1.0f}}) {
    FieldScenario field;
    Enemy& z = field.Place(c.kind, {0, 6});
    field.game.Frames(1);
    const float speed = z.speed;
    AudioSource* boostSound = SoundManager::Instance()->speedBoostActivated;
    z.SpeedBoostDetected();
    field.game.Frames(3);
    // The second call comes while the first boost is running. If it multiplied again, a regular
    // zombie would reach 2.5 * 2.5 = 6.25 times its speed.
    z.SpeedBoostDetected();
    EXPECT_FLOAT_EQ(z.speed, speed * c.factor) << c.kind << ": boosted once";
    EXPECT_TRUE(boostSound->isPlaying()) << c.kind;
    field.game.Seconds(1.1);
    EXPECT_FLOAT_EQ(z.speed, speed) << c.kind;
    EXPECT_FALSE(z.boostActivated);
  }
}

TEST(EnemyMovementTest, ALevitatingZombieAlternatesFourSecondPhases) {
  FieldScenario field;
  Enemy& ghost = field.Place("ZombieLevitating", {0, 8});
  field.game.Frames(1);
  std::vector<bool> phases;
  // The samples fall at about 3.9, 4.1, 7.9, 8.1, 11.9 and 12.1 s, on both sides of the changes at
  // 4, 8 and 12 s.
  for (const double t : {3.9, 0.2, 3.8, 0.2, 3.8, 0.2}) {
    field.game.Seconds(t);
    phases.push_back(ghost.indestructible);
  }
  EXPECT_EQ(phases, (std::vector<bool>{false, true, true, false, false, true}));
  EXPECT_EQ(FieldScenario::State(ghost), "Ghost");
}

TEST(EnemyMovementTest, AGhostCrossingABoostFieldIsBoostedOnlyIfItLeavesItSolid) {
  struct Case {
    const char* what;
    float ghostFor;  // seconds of its ghost phase left as it enters the field
    bool boosted;
  };
  for (const Case& c : {Case{"ghost all the way through", 8, false},
                        Case{"solid again inside the field", 0.3f, true}}) {
    FieldScenario field;
    Enemy& ghost = field.Place("ZombieLevitating", {0.9f, 3.5f});
    field.PlaceObject("SpeedBoost", {0.9f, 2.4f});
    field.game.Frames(1);
    // Drops the zombie's own pending phase calls, so that only the SetNormal call below ends this
    // ghost phase. With 8 s it outlasts the 3 s loop.
    ghost.CancelInvoke();
    ghost.indestructible = true;
    ghost.Invoke("SetNormal", c.ghostFor);
    const float speed = ghost.speed;
    bool boosted = false;
    for (int f = 0; f < 60 * 3; ++f) {
      field.game.Frames(1);
      // Remembered frame by frame, because a boost lasts only about a second and would be over
      // again by the end of the loop.
      if (ghost.speed > speed) boosted = true;
    }
    EXPECT_EQ(boosted, c.boosted) << c.what;
  }
}

}  // namespace
}  // namespace ht
