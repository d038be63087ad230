/*
 * Checks what happens when zombies or the finger meet things on the field: the bottom line that
 * costs lives, spikes, portals and depth zones, and also the events that animations send to their
 * zombie. Start positions and walking speed set the moment of each contact; the tests then let
 * time pass and read lives, flags and positions. Spike cooldown and bought items are static and
 * outlast a scenario: FieldScenario clears the cooldown when it is built, while the spikes test
 * resets the bought item itself.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Text.h"
#include "game/enemies/AnimEvents.h"
#include "game/enemies/Portal.h"
#include "game/state/GlobalVariables.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// In units per second. The time gaps below hold only while this equals the template's speed.
constexpr float kRegularSpeed = 1.1f;  // the regular template's

TEST(BoundTest, ASecondCrossingWithinTheRecoveryTimeCostsNothing) {
  struct Case {
    float gap;
    int lives;
  };
  // Both zombies cross in each case. From 3 lives, 2 left means the second crossing was free and 1
  // left means it was charged, so the recovery time lies between 1.0 and 1.3 s.
  for (const Case& c : {Case{1.0f, 2}, Case{1.3f, 1}}) {
    FieldScenario field;
    Enemy& first = field.Place("ZombieRegular", {-2.7f, -8.8f});
    // Starting higher by speed times gap delays the second crossing by the gap: 1.1 units for 1.0
    // s, 1.43 units for 1.3 s.
    Enemy& second = field.Place("ZombieRegular", {2.7f, -8.8f + kRegularSpeed * c.gap});
    field.game.Seconds(c.gap + 1.0);
    EXPECT_TRUE(first.passedBound);
    EXPECT_TRUE(second.passedBound) << "marked even when it costs nothing";
    EXPECT_EQ(field.player().lives, c.lives) << c.gap;
  }
}

TEST(BoundTest, TheChildCrossesForFreeAndIsMarked) {
  FieldScenario field;
  Enemy& child = field.Place("Child", {0.9f, -8.9f});
  field.game.Seconds(1.5);
  EXPECT_TRUE(child.passedBound);
  EXPECT_EQ(field.player().lives, 3);
  field.game.Seconds(3);
  EXPECT_FALSE(child.gameObject().activeSelf()) << "removed below the line";
}

TEST(SpikesTest, OneCooldownForAllSpikesAndNoneWithMightyFinger) {
  struct Case {
    const char* what;
    float gap;
    bool mighty;
    int lives;
  };
  for (const Case& c : {Case{"1.0 s apart", 1.0f, false, 2}, Case{"1.6 s apart", 1.6f, false, 1},
                        Case{"with Mighty Finger", 1.6f, true, 3}}) {
    FieldScenario field;
    // Static, so it is set for every case and cleared at the end of the loop body to keep it out
    // of later tests.
    GlobalVariables::mightyFingerBought = c.mighty;
    field.PlaceObject("ObstacleSpikes", {-2.7f, 0.7f});
    field.PlaceObject("ObstacleSpikes", {2.7f, -1.0f});
    field.game.Frames(1);
    // A slide over the first spikes, which stays on them for a while.
    field.Down({-4.6f, 0.7f});
    field.Move({-3.6f, 0.7f});
    field.Move({-2.7f, 0.7f});
    // Resting on the spikes must not cost further lives, as the expected counts allow one life per
    // touch.
    for (int f = 0; f < 20; ++f) field.Move({-2.7f, 0.7f});
    field.Up({-2.7f, 0.7f});
    // Takes off the 22 frames of the slide, about 0.37 s, so the gap counts from roughly the first
    // contact. For 1.0 s that leaves 0.63 s to wait.
    field.game.Seconds(c.gap - 22.0 / 60);
    field.Tap({2.7f, -1.0f});
    EXPECT_EQ(field.player().lives, c.lives) << c.what;
    // Still set right after the tap: in the first case by the first hit, in the second by the
    // second hit. With Mighty Finger no cooldown starts.
    EXPECT_EQ(Spikes::loseLifeCooldown, !c.mighty) << c.what;
    GlobalVariables::mightyFingerBought = false;
  }
}

TEST(PortalTest, OnlyAZombieFromAboveStartsAPortalThatIsFree) {
  FieldScenario field;
  GameObject& portalObject = field.PlaceObject("Portal", {0.9f, 2.4f});
  Portal& portal = *portalObject.GetComponent<Portal>();
  GameObject* particle = portalObject.Find(Portal::kDeathParticlePath);

  field.Place("ZombieRegular", {0.9f, 2.0f});  // already inside, from below
  field.Place("ZombieProtector", {0.9f, 3.6f});
  field.game.Seconds(0.6);
  EXPECT_FALSE(portal.portalActivated) << "from below and a protector are ignored";

  Enemy& walker = field.Place("ZombieRegular", {0.9f, 3.8f});
  // At 1.1 units per second the walker comes down from 3.8 to about 2.9, still above the portal's
  // centre at 2.4, so it arrives from above.
  field.game.Seconds(0.8);
  EXPECT_TRUE(portal.portalActivated);
  EXPECT_TRUE(particle->activeSelf());
  EXPECT_GT(field.Position(walker).y, portalObject.transform().position().y - 1.5f);
}

TEST(ZPositionTest, ZonesPutTheZombieInFrontOfOrBehindTheObstacle) {
  FieldScenario field;
  // Builds an obstacle with a tagged child zone. The zone gets its own Z, so the test can tell
  // whose depth the zombie takes.
  auto obstacle = [&](const char* zoneTag, Vec3 at, float zoneZ) -> GameObject& {
    GameObject& parent = field.game.runtime().CreateObject("Rock");
    parent.transform().SetPosition(at);
    GameObject& zone = field.game.runtime().CreateObject(zoneTag, &parent.transform());
    zone.tag = zoneTag;
    zone.transform().SetPosition({at.x, at.y, zoneZ});
    zone.AddComponent<BoxCollider2D>().size = {1.5f, 0.4f};
    return parent;
  };
  obstacle("MoveFrontZ", {-2.7f, 2, 5}, 5);
  // The zone is at 30 but its parent at -30. The expected -29 is -30 + 1, so the parent's depth
  // counts and not the zone's.
  obstacle("MoveBackZ", {2.7f, 2, -30}, 30);
  Enemy& passing = field.Place("ZombieRegular", {-2.7f, 3.2f});
  Enemy& walkingIn = field.Place("ZombieRegular", {2.7f, 3.2f});
  passing.allowZMoving = walkingIn.allowZMoving = false;
  // One second brings both zombies from Y 3.2 to about 2.1, inside the zones, which span 1.8 to
  // 2.2.
  field.game.Seconds(1.0);
  EXPECT_NEAR(passing.transform().position().z, 4, 0.05f) << "in front: depth of the obstacle - 1";
  EXPECT_NEAR(walkingIn.transform().position().z, -29, 0.05f) << "behind: depth + 1";
}

TEST(AnimEventsTest, ZombieEventsMoveAndPutAwayTheirZombie) {
  FieldScenario field;
  Enemy& walker = field.Place("ZombieRegular", {-2.7f, 4});
  Enemy& tutor = field.Place("ZombieProtector", {2.7f, 4});
  // Changed before the first frame, so start-up already sees the tutorial type.
  tutor.enemyType = Enemy::Type::TutorialProtector;
  field.game.Frames(1);
  // The events component sits on the animation holder, a child of the zombie, not on its root.
  auto events = [](Enemy& e) {
    return e.gameObject().Find(Enemy::kAnimationHolderPath)->GetComponent<AnimEvents>();
  };
  for (Enemy* e : {&walker, &tutor}) {
    events(*e)->StopMoving();
    events(*e)->ContinueMoving();
  }
  EXPECT_FALSE(walker.stopMoving);
  EXPECT_TRUE(tutor.stopMoving) << "the tutorial protector stays put";

  events(walker)->DestroyEnemy();
  // The zombie is put away with a delay: still active after 0.25 s, gone by 0.35 s.
  field.game.Seconds(0.25);
  EXPECT_TRUE(walker.gameObject().activeSelf());
  field.game.Seconds(0.1);
  EXPECT_FALSE(walker.gameObject().activeSelf());

  field.player().lives = 2;
  // The count was set to 2 directly and the label then reads 2, not 1, so the message brings the
  // text up to date without taking off another life.
  field.game.Find("Canvas/Header/LivesHolder")->SendMessage("ReduceLife");
  EXPECT_EQ(field.game.Get<Text>("Canvas/Header/LivesHolder/LivesNumber")->text, "2");
}

}  // namespace
}  // namespace ht
