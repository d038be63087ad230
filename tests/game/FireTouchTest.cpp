#include <gtest/gtest.h>

#include <vector>

#include "engine/assets/Assets.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/ParticleSystem.h"
#include "game/player/FireTouch.h"
#include "game/player/FireTouchPool.h"
#include "tests/game/FieldScenario.h"

namespace ht::test {
namespace {

// The game scene, which holds the Fire Touch pool and burst; the finger's
// touch-held and touch-end steps hand each move and release to the pool.
class FireField {
 public:
  explicit FireField(bool fireTouch = true) {
    GlobalVariables::fireTouchBought = fireTouch;
    pool = FireTouchPool::Instance();
  }
  ~FireField() { GlobalVariables::fireTouchBought = false; }

  void Down(Vec2 at) { field.Down(at); }
  void Move(Vec2 at) { field.Move(at); }
  void Up(Vec2 at) { field.Up(at); }
  // A slide of even steps along X; the first step starts the stroke.
  void Stroke(Vec2 from, float step, int steps, bool release = true) {
    Down(from);
    for (int i = 1; i <= steps; ++i) Move({from.x + step * static_cast<float>(i), from.y});
    if (release) Up({from.x + step * static_cast<float>(steps), from.y});
  }
  FireTouch& Entry(int i) { return *pool->fireTouchInstances.at(i)->GetComponent<FireTouch>(); }
  Collider2D* Burst() { return pool->fireTrail->gameObject().GetComponent<Collider2D>(); }
  bool FlameOn(FireTouch& e) { return e.visual->gameObject().children().front()->activeSelf(); }

  FieldScenario field;
  FireTouchPool* pool = nullptr;
};

TEST(FireTouchTest, StrokesTakeThePoolEntriesInTurnAndWrap) {
  FireField fire;
  ASSERT_EQ(fire.pool->fireTouchInstances.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(fire.pool->fireTouchInstances[i]->activeSelf());

  // A touch that starts one stroke takes one entry however long it goes on.
  fire.Stroke({-3, -2}, 0.6f, 8);
  EXPECT_TRUE(fire.pool->fireTouchInstances[0]->activeSelf());
  EXPECT_FALSE(fire.pool->fireTouchInstances[1]->activeSelf());
  EXPECT_EQ(fire.pool->fireInstanceIndex, 1);
  EXPECT_FALSE(fire.pool->fireTouchActivated) << "cleared at the release";

  for (int s = 1; s < 4; ++s) fire.Stroke({-3, -2}, 0.6f, 3);
  EXPECT_EQ(fire.pool->fireInstanceIndex, 0) << "wraps after the last entry";
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(fire.pool->fireTouchInstances[i]->activeSelf());

  // The fifth stroke reuses the first entry with a fresh chain.
  fire.Down({2, 3});
  fire.Move({2.6f, 3});
  EXPECT_EQ(fire.pool->fireInstanceIndex, 1);
  EXPECT_TRUE(fire.Entry(0).creatingFire);
  // A fresh chain: at most the stroke's first two points, none of the old chain's.
  EXPECT_LE(fire.Entry(0).verticeIndex, 1);
  EXPECT_LE(fire.Entry(0).colliderVerts.size(), 2u);
}

TEST(FireTouchTest, ChainStartsWithTwoPointsThenOnePerHalfUnit) {
  FireField fire;
  fire.Down({0, -2});
  fire.Move({0.3f, -2});
  EXPECT_FALSE(fire.pool->fireTouchActivated) << "not yet 0.5 from where the touch began";
  fire.Move({0.6f, -2});  // the stroke starts here; points are laid from here on
  ASSERT_TRUE(fire.pool->fireTouchActivated);
  FireTouch& e = fire.Entry(0);
  EXPECT_TRUE(e.colliderVerts.empty());

  fire.Move({1.2f, -2});
  ASSERT_EQ(e.colliderVerts.size(), 2u);
  EXPECT_NEAR(e.colliderVerts[0].x, 1.2f, 1e-4);
  EXPECT_NEAR(e.colliderVerts[0].y, -2.0f, 1e-4);
  EXPECT_NEAR(e.colliderVerts[1].x, 1.7f, 1e-4);
  EXPECT_NEAR(e.colliderVerts[1].y, -1.5f, 1e-4);
  EXPECT_EQ(e.edgeCollider->pointCount(), 2);
  EXPECT_TRUE(e.edgeCollider->enabled());
  EXPECT_TRUE(fire.FlameOn(e));

  fire.Move({1.5f, -2.3f});  // under 0.5 on both axes from the last point
  EXPECT_EQ(e.colliderVerts.size(), 2u);
  fire.Move({1.5f, -2.55f});  // over 0.5 down: enough on one axis
  ASSERT_EQ(e.colliderVerts.size(), 3u);
  EXPECT_NEAR(e.colliderVerts[2].y, -2.55f, 1e-4);
  EXPECT_EQ(e.edgeCollider->pointCount(), 3);

  fire.Up({1.5f, -2.55f});
  EXPECT_FALSE(e.creatingFire) << "the release stops laying at once";
  fire.field.Move({3, 0});  // a move with no touch down lays nothing
  EXPECT_EQ(e.colliderVerts.size(), 3u);
}

TEST(FireTouchTest, EraserEatsFromTheOldEndAfterItsDelayThenTheFlameGoesOut) {
  FireField fire;
  fire.Down({-4, -1});
  fire.Move({-3.4f, -1});
  for (int i = 1; i <= 7; ++i) fire.Move({-3.4f + 0.6f * static_cast<float>(i), -1});
  FireTouch& e = fire.Entry(0);
  ASSERT_EQ(e.colliderVerts.size(), 8u);  // two for the first step, then one a step
  const double firstPoint = fire.field.game.now() - 6.0 / 60;
  fire.Up({0.8f, -1});

  ASSERT_TRUE(fire.field.game.RunUntil([&] { return e.colliderVerts.size() < 8; }));
  const double eraseStart = fire.field.game.now() - firstPoint;
  EXPECT_GE(eraseStart, FireTouch::kEraseDelay + FireTouch::kEraseInterval - 1e-3);
  EXPECT_LE(eraseStart, FireTouch::kEraseDelay + FireTouch::kEraseInterval + 2.0 / 60);
  EXPECT_EQ(e.colliderVerts.size(), 7u);
  EXPECT_NEAR(e.colliderVerts.front().x, -2.3f, 1e-4) << "the oldest point went first";

  ASSERT_TRUE(fire.field.game.RunUntil([&] { return !e.edgeCollider->enabled(); }));
  EXPECT_EQ(e.colliderVerts.size(), 2u) << "the newest two stay";
  EXPECT_EQ(e.verticeIndex, 0);
  // Six removals at one per 0.02 s (each wait ends on a frame boundary).
  EXPECT_LE(fire.field.game.now() - firstPoint, FireTouch::kEraseDelay + 6 * (2.0 / 60) + 0.02);
  EXPECT_TRUE(fire.FlameOn(e));
  fire.field.game.Seconds(FireTouch::kFlameOffDelay - 0.1);
  EXPECT_TRUE(fire.FlameOn(e));
  fire.field.game.Seconds(0.15);
  EXPECT_FALSE(fire.FlameOn(e));
}

TEST(FireTouchTest, AStrokeGoingOnAfterItsEraserStartsAFreshChain) {
  FireField fire;
  fire.Stroke({-3, 2}, 0.6f, 4, false);
  FireTouch& e = fire.Entry(0);
  ASSERT_EQ(e.colliderVerts.size(), 4u);
  ASSERT_TRUE(fire.field.game.RunUntil([&] { return !e.edgeCollider->enabled(); }, 3));
  ASSERT_EQ(e.colliderVerts.size(), 2u);  // the finger rests, still down
  fire.Move({-0.4f, 1});
  ASSERT_EQ(e.colliderVerts.size(), 2u) << "the old chain's last two points are not joined to it";
  EXPECT_NEAR(e.colliderVerts[0].x, -0.4f, 1e-4);
  EXPECT_NEAR(e.colliderVerts[1].y, 1.5f, 1e-4);
  EXPECT_TRUE(e.edgeCollider->enabled());
  fire.Up({-0.4f, 1});
}

TEST(FireTouchTest, EachReleaseKeepsTheBurstBurningForItsOwnSpan) {
  FireField fire;
  Collider2D* burst = fire.Burst();
  ASSERT_NE(burst, nullptr);
  EXPECT_FALSE(burst->enabled());

  // Taps that never move 0.5 lay no trail, but each release drops the burst.
  fire.Down({1, 1});
  fire.Up({1.2f, 1});
  EXPECT_FALSE(fire.pool->fireTouchInstances[0]->activeSelf());
  EXPECT_TRUE(burst->enabled());
  EXPECT_TRUE(fire.pool->fireTrail->isPlaying());
  EXPECT_NEAR(fire.pool->fireTrail->transform().position().x,
              fire.field.player().transform().position().x, 1e-4)
      << "dropped where the touch collider is";
  fire.field.game.Seconds(1.0);
  fire.Down({-1, 0});
  fire.Up({-1, 0});
  const double second = fire.field.game.now();
  ASSERT_TRUE(fire.field.game.RunUntil([&] { return !burst->enabled(); }));
  EXPECT_NEAR(fire.field.game.now() - second, FireTouchPool::kBurstSeconds, 1.5 / 60)
      << "1.5 s after the second release, not the first";
}

TEST(FireTouchTest, WithoutFireTouchNoStrokeAndNoBurst) {
  FireField fire(false);
  fire.Stroke({-3, -2}, 0.6f, 6);
  EXPECT_FALSE(fire.pool->fireTouchInstances[0]->activeSelf());
  EXPECT_FALSE(fire.Burst()->enabled());
  EXPECT_FALSE(fire.pool->fireTrail->isPlaying());
}

TEST(FireTouchTest, TheTrailSetsAZombieOnFireWhereTheFingerPassed) {
  FireField fire;
  Enemy& zombie = fire.field.Place("ZombieRegular", {0, 0});
  zombie.speed = 0;
  fire.field.game.Frames(1);
  // The finger passes below the zombie; its chain then lies under the zombie's feet.
  fire.Stroke({-3, -0.4f}, 0.6f, 10, false);
  fire.field.game.Frames(2);
  EXPECT_TRUE(zombie.enemyDestroyed);
  EXPECT_EQ(FieldScenario::State(zombie), "Burn") << "burnt, not struck by the finger";
  fire.Up({3, -0.4f});
}

TEST(FireTouchTest, ReusedEntryKeepsItsNewChainForTheFullBurn) {
  FireField fire;
  // Four quick strokes wrap the pool while the first entry's eraser is still to come.
  for (int s = 0; s < 4; ++s) fire.Stroke({-3, 4.0f - s}, 0.6f, 4);
  FireTouch& e = fire.Entry(0);
  ASSERT_FALSE(e.colliderVerts.empty());
  fire.field.game.Seconds(0.9);  // the first chain's eraser starts while the next is laid
  fire.Stroke({-4, -3}, 0.6f, 6, false);
  const size_t chain = e.colliderVerts.size();
  ASSERT_GE(chain, 6u);
  const double laid = fire.field.game.now();
  fire.field.game.RunUntil([&] { return fire.field.game.now() - laid > 1.2; });
  EXPECT_EQ(e.colliderVerts.size(), chain) << "the old eraser must not eat the new chain";
  EXPECT_TRUE(e.edgeCollider->enabled());
  fire.Up({-0.4f, -3});
}

TEST(FireTouchTest, TheFireAndSlowTimeTemplatesLoadCleanly) {
  FieldScenario field;
  for (const char* name : {"FireTouch", "FireTouchPool", "FireTrail", "SlowTimeTint"}) {
    Log::Clear();
    EXPECT_NE(Assets::Template(name), nullptr) << name;
    EXPECT_TRUE(Log::Lines().empty()) << name << ": " << Log::Lines().front();
  }
}

}  // namespace
}  // namespace ht::test
