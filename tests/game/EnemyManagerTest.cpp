/*
 * Runs the game scene with level strings and checks how they become a pool of inactive zombies,
 * timed mini-waves, titles, obstacles and finally the level-completed call. The usual path is to
 * build a Level, which loads the scene and its pool, call LoadWavesInLevel, then advance time with
 * RunUntil and compare counts and times. Zombies have to be removed from play for the next wave to
 * come, so tests do that themselves. Other tests load shipped or broken level data, where the log
 * is part of the result.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Portal.h"
#include "game/levels/EnemyCodes.h"
#include "game/tutorial/Tutorial.h"
#include "tests/game/Scenario.h"

namespace ht {
namespace {

using test::CallProbe;
using test::Scenario;

// Events are only noticed at frame boundaries, so timing checks allow one frame plus a tiny
// rounding margin.
constexpr double kFrame = 1.0 / 60.0;
// Column n, counted from 1, lies at -4.5 + 1.8 * (n - 1) on a 9:16 screen, so column 3 is -0.9.
const std::vector<float> kWideColumns{-4.5f, -2.7f, -0.9f, 0.9f, 2.7f, 4.5f};

// A game scene playing one level made of the given strings.
struct Level {
  explicit Level(const std::string& wave1, const std::string& wave2 = "WA#1",
                 const std::string& wave3 = "WA#1", const std::string& obstacles = "",
                 Scenario::Options options = {})
      : game(options) {
    // Must come before Load, because the pool and the obstacles are built while the scene loads.
    game.UseLevel(wave1, wave2, wave3, obstacles);
    loaded = game.Load("GameScene");
    if (!loaded) return;
    title = game.Get<Text>("Canvas/WaveTitleHolder/AnimationHolder/WaveText");
    // The probe records calls with their times, which lets tests check both that the call came
    // once and when it came.
    completed = &game.Probe("Canvas", "ShowLevelCompleted");
    Player::playingActive = true;
  }
  EnemyManager& manager() { return game.manager(); }
  int active() { return static_cast<int>(game.ActiveZombies().size()); }
  // Kills every zombie as soon as it is in play, until the level-completed screen is asked for.
  bool PlayThrough(double maxSeconds = 120) {
    // The predicate does the work here: it clears the field and then looks at the probe, so waves
    // follow one another without waiting for zombies to walk off. The result is false if the call
    // has not come within maxSeconds.
    manager().LoadWavesInLevel();
    return game.RunUntil(
        [&] {
          game.RemoveAllInPlay();
          return completed->count() > 0;
        },
        maxSeconds);
  }

  Scenario game;
  bool loaded = false;
  Text* title = nullptr;
  CallProbe* completed = nullptr;
};

// Sorting makes the comparison independent of which zombie took which column.
std::vector<float> SortedX(const std::vector<GameObject*>& objects) {
  std::vector<float> xs;
  for (const GameObject* o : objects) xs.push_back(o->transform().position().x);
  std::sort(xs.begin(), xs.end());
  return xs;
}

void ExpectColumns(const std::vector<float>& actual, const std::vector<float>& expected) {
  // ASSERT leaves only this helper, not the calling test, but it keeps the loop from indexing past
  // the shorter list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4) << i;
}

std::vector<GameObject*> RootsNamed(Scenario& game, const std::string& name) {
  std::vector<GameObject*> out;
  // Only top-level objects are searched, and those already destroyed but still listed are left
  // out.
  for (const auto& root : game.runtime().roots())
    if (root->name == name && !root->IsDestroyed()) out.push_back(root.get());
  return out;
}

// Both pieces must be in the same line, which ties a fault message to the level it was reported
// for.
int LogLinesWith(std::string_view a, std::string_view b = "") {
  int n = 0;
  for (const std::string& line : Log::Lines())
    if (line.find(a) != std::string::npos && line.find(b) != std::string::npos) ++n;
  return n;
}

TEST(GameScene, HoldsEveryObjectAndTemplateTheWavesUse) {
  Scenario game;
  ASSERT_TRUE(game.Load("GameScene"));
  EnemyManager& manager = game.manager();
  EXPECT_EQ(manager.canvas, game.Find("Canvas"));
  ASSERT_NE(game.Get<Text>("Canvas/WaveTitleHolder/AnimationHolder/WaveText"), nullptr);
  Animator* title = game.Get<Animator>("Canvas/WaveTitleHolder/AnimationHolder");
  ASSERT_NE(title, nullptr);
  EXPECT_TRUE(title->HasState("WaveTitleEnter"));
  EXPECT_EQ(manager.tutorialScript, manager.gameObject().GetComponent<Tutorial>());
  ASSERT_NE(manager.tutorialScript, nullptr);
  GameObject* camera = game.runtime().FindWithTag("MainCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_NE(camera->Find("LeftBound"), nullptr);
  EXPECT_NE(camera->Find("RightBound"), nullptr);
  // The enemy bounds are static values, read after one frame has run in the loaded scene.
  game.Frames(1);
  EXPECT_FLOAT_EQ(EnemyManager::leftBoundForEnemy, -4.9f);
  EXPECT_FLOAT_EQ(EnemyManager::rightBoundForEnemy, 4.9f);

  // The order must match kEnemyCodes, because the loop below pairs the two by index. A new enemy
  // code needs its template added at the same position.
  const GameObject* templates[] = {
      manager.regularEnemy, manager.runningEnemy,  manager.zigZagEnemy, manager.armorEnemy,
      manager.liquidEnemy,  manager.levitateEnemy, manager.driverEnemy, manager.protectorEnemy,
      manager.child,        manager.flyAroundEnemy};
  for (size_t i = 0; i < kEnemyCodes.size(); ++i) {
    SCOPED_TRACE(kEnemyCodes[i].code);
    ASSERT_NE(templates[i], nullptr);
    const Enemy* enemy = templates[i]->GetComponent<Enemy>();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->enemyType, kEnemyCodes[i].type);
    // The child is the only kind tagged "Friend"; the tag has to agree with the type on the
    // template itself, since spawned zombies are made from it.
    EXPECT_EQ(templates[i]->tag, kEnemyCodes[i].type == EnemyType::Child ? "Friend" : "Enemy");
  }
  EXPECT_NE(manager.obstacleSpikes, nullptr);
  EXPECT_NE(manager.speedBoost, nullptr);
  ASSERT_NE(manager.portal, nullptr);
  EXPECT_NE(manager.portal->GetComponent<Portal>(), nullptr);
  // Only the reminder and the event service's log lines: no unknown component, setting,
  // template or path.
  std::vector<std::string> lines = Log::Lines();
  // These lines may or may not appear, so they are dropped before the exact comparison.
  std::erase_if(lines, [](const std::string& l) {
    return l == "YES IT INITIALIZED" || l == "IS NOT INITIALIZED";
  });
  EXPECT_EQ(lines, std::vector<std::string>{"TREBA DA CANCELUJE NOTIFIKACIJE"});
}

TEST(GameScene, ShippedLevelLoadsAndCanBeWon) {
  Scenario game;
  ASSERT_TRUE(game.Load("GameScene"));
  CallProbe& completed = game.Probe("Canvas", "ShowLevelCompleted");
  EXPECT_EQ(game.manager().totalLevel, 1);
  // The pool is filled by loading alone, before any wave is started.
  EXPECT_FALSE(game.manager().spawnedEnemies.empty());
  game.manager().LoadWavesInLevel();
  EXPECT_TRUE(game.RunUntil(
      [&] {
        game.RemoveAllInPlay();
        return completed.count() > 0;
      },
      120));
}

TEST(GameScene, EveryShippedLevelLoadsCleanly) {
  for (int index = 1; index <= 60; ++index) {
    SCOPED_TRACE(index);
    Scenario::Options options;
    // Twenty levels make a world: index 20 gives world 1, level 20, and index 41 gives world 3,
    // level 1.
    options.world = (index - 1) / 20 + 1;
    options.level = (index - 1) % 20 + 1;
    Scenario game(options);
    ASSERT_TRUE(game.Load("GameScene"));
    EnemyManager& manager = game.manager();
    EXPECT_EQ(manager.totalLevel, index);
    size_t named = 0;
    // Counts the zombies the strings ask for and compares them with the pool, so a missing
    // template or a dropped entry shows up as a difference. The check for more than zero keeps an
    // empty level from passing.
    for (const std::string& wave : manager.waves) named += ParseWave(wave).PoolOrder().size();
    EXPECT_GT(named, 0u);
    EXPECT_EQ(manager.spawnedEnemies.size(), named);
    EXPECT_EQ(Log::Lines(), std::vector<std::string>{"TREBA DA CANCELUJE NOTIFIKACIJE"});
  }
}

TEST(Waves, WorkedExampleBuildsThePoolAndSpawnsWithItsPauses) {
  // Wave 1 has three mini-waves of 3, 3 and 2 zombies with pauses of 2.5 and 4 seconds between
  // them. The active count therefore climbs 3, 6, 8.
  Level level("WA#3--2.5__RU#1ZZ#2--4__AR#1PR#1", "RU#1", "CH#1");
  ASSERT_TRUE(level.loaded);
  EnemyManager& manager = level.manager();
  using T = EnemyType;
  // The pool follows the strings from left to right across all three waves: eight zombies from
  // wave 1, then the runner of wave 2 and the child of wave 3.
  const std::vector<T> expected{T::Regular, T::Regular, T::Regular,   T::Running, T::ZigZag,
                                T::ZigZag,  T::Armor,   T::Protector, T::Running, T::Child};
  ASSERT_EQ(manager.spawnedEnemies.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    const GameObject& zombie = *manager.spawnedEnemies[i];
    EXPECT_EQ(zombie.GetComponent<Enemy>()->enemyType, expected[i]) << i;
    // Pooled zombies wait switched off above the field, at the height where they later appear.
    EXPECT_FALSE(zombie.activeSelf()) << i;
    EXPECT_FLOAT_EQ(zombie.transform().position().y, 10.0f) << i;
  }

  manager.LoadWavesInLevel();
  ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 0; }, 10));
  const double first = level.game.now();
  EXPECT_EQ(level.active(), 3);
  EXPECT_EQ(manager.numberOfSpawnedEnemies, 8) << "the whole wave is counted at its start";
  EXPECT_EQ(manager.currentWave, 1);

  ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 3; }, 10));
  const double second = level.game.now();
  // The pause runs from one mini-wave's appearance to the next; nothing is killed in this test, so
  // it does not depend on the field being empty.
  EXPECT_NEAR(second - first, 2.5, kFrame + 1e-6);
  EXPECT_EQ(level.active(), 6);
  ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 6; }, 10));
  EXPECT_NEAR(level.game.now() - second, 4.0, kFrame + 1e-6);
  EXPECT_EQ(level.active(), 8);
  // The index points at the next pool entry to use, here the runner of wave 2.
  EXPECT_EQ(manager.spawnEnemyIndex, 8);
  EXPECT_TRUE(manager.spawnedEnemies[7]->activeSelf()) << "the protector comes last";
}

TEST(Waves, OneMiniWaveAppearsInOneFrameAtDistinctColumns) {
  // Columns are drawn at random, so several fixed seeds are tried; a failure can be repeated with
  // the seed shown in the trace.
  for (uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
    SCOPED_TRACE(seed);
    Scenario::Options options;
    options.seed = seed;
    Level level("WA#2RU#1", "WA#1", "WA#1", "", options);
    ASSERT_TRUE(level.loaded);
    level.manager().LoadWavesInLevel();
    ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 0; }, 10));
    const std::vector<GameObject*> zombies = level.game.ActiveZombies();
    ASSERT_EQ(zombies.size(), 3u);
    const std::vector<float> xs = SortedX(zombies);
    // In a sorted list equal columns would be neighbours, so finding no equal pair means that the
    // columns are distinct.
    EXPECT_TRUE(std::adjacent_find(xs.begin(), xs.end()) == xs.end());
    for (const GameObject* z : zombies) {
      EXPECT_FLOAT_EQ(z->transform().position().y, 10.0f);
      const float x = z->transform().position().x;
      EXPECT_TRUE(std::any_of(kWideColumns.begin(), kWideColumns.end(), [x](float c) {
        return std::fabs(c - x) < 1e-4f;
      })) << x;
    }
  }
}

TEST(Waves, ColumnsFollowTheScreenShape) {
  struct Case {
    int width, height;
    std::vector<float> columns;
  };
  // The multiplier is the aspect ratio divided by 0.5625 and stops at 1. For 900x2000 that is 0.45
  // / 0.5625 = 0.8, which moves the outer column from 4.5 to 3.6.
  const Case cases[] = {
      {1000, 2000, {-4.0f, -2.4f, -0.8f, 0.8f, 2.4f, 4.0f}},  // 0.5: multiplier 0.888...
      {1080, 1920, kWideColumns},                             // 0.5625
      {1440, 1920, kWideColumns},                             // wider: letterboxed to 9:16
      {900, 2000, {-3.6f, -2.16f, -0.72f, 0.72f, 2.16f, 3.6f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    Scenario::Options options;
    options.screenWidth = c.width;
    options.screenHeight = c.height;
    // Six zombies fill all six columns, so the sorted positions show the complete grid whatever
    // the random order.
    Level level("WA#6", "WA#1", "WA#1", "", options);
    ASSERT_TRUE(level.loaded);
    level.manager().LoadWavesInLevel();
    ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 0; }, 10));
    ExpectColumns(SortedX(level.game.ActiveZombies()), c.columns);
  }
}

// Clearing the field must not end a wave that still has a mini-wave to come. One of two zombies is
// killed, and 3.5 seconds later, inside the 4 second pause, the wave must still be the first.
TEST(Waves, APendingPauseHoldsTheNextMiniWave) {
  Level level("WA#1--4__WA#1", "WA#1", "WA#1");
  ASSERT_TRUE(level.loaded);
  level.manager().LoadWavesInLevel();
  ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 0; }, 10));
  const double spawned = level.game.now();
  level.game.RemoveAllInPlay();
  level.game.Seconds(3.5);
  EXPECT_EQ(level.manager().currentWave, 1);
  EXPECT_EQ(level.manager().numberOfSlainEnemies, 1);
  EXPECT_EQ(level.title->text, "WAVE 1") << "no early next wave";
  ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 0; }, 10));
  // Measured from the first spawn and not from the kill, so the early kill must not shorten or
  // restart the pause.
  EXPECT_NEAR(level.game.now() - spawned, 4.0, kFrame + 1e-6);
  level.game.RemoveAllInPlay();
  level.game.Seconds(0.1);
  EXPECT_EQ(level.title->text, "WAVE 2");
}

// Follows a whole level on the clock: 2 seconds from the start to the first title, 0.7 from a
// cleared wave to the next title, and 0.7 from the last removal to the completed call.
TEST(Waves, TitlesTimelineAndTheLevelCompletedCall) {
  Level level("WA#1", "WA#1RU#1", "WA#1");
  ASSERT_TRUE(level.loaded);
  Scenario& game = level.game;
  GameObject& holder = *game.Find("Canvas/WaveTitleHolder");
  level.manager().LoadWavesInLevel();
  const double pressed = game.now();
  ASSERT_TRUE(game.RunUntil([&] { return holder.activeSelf(); }, 5));
  EXPECT_NEAR(game.now() - pressed, 2.0, kFrame + 1e-6);
  EXPECT_EQ(level.title->text, "WAVE 1");
  ASSERT_TRUE(game.RunUntil([&] { return level.active() > 0; }, 10));
  EXPECT_FALSE(holder.activeSelf()) << "the title hides itself when it ends";

  // Wave 2: one zombie is killed, the other walks off the bottom; both count alike.
  game.RemoveAllInPlay();
  const double waveOneGone = game.now();
  // The text changes with the removal itself, while its holder is still hidden.
  EXPECT_EQ(level.title->text, "WAVE 2") << "set at once, shown after the delay";
  ASSERT_TRUE(game.RunUntil([&] { return holder.activeSelf(); }, 5));
  EXPECT_NEAR(game.now() - waveOneGone, 0.7, kFrame + 1e-6);
  ASSERT_TRUE(game.RunUntil([&] { return level.active() == 2; }, 10));
  std::vector<GameObject*> zombies = game.ActiveZombies();
  game.RemoveFromPlay(*zombies[0]);
  // Moved below the field first, so that this removal stands for a zombie that walked off and not
  // for a kill.
  zombies[1]->transform().SetPosition({zombies[1]->transform().position().x, -12, 0});
  game.RemoveFromPlay(*zombies[1]);
  EXPECT_EQ(level.manager().numberOfSlainEnemies, 0) << "wave 2 is over; counters restart";

  ASSERT_TRUE(game.RunUntil([&] { return level.active() > 0; }, 10));
  EXPECT_EQ(level.title->text, "FINAL WAVE");
  game.RemoveAllInPlay();
  const double lastGone = game.now();
  EXPECT_FALSE(Player::playingActive) << "touches stop killing at once";
  EXPECT_EQ(level.manager().currentWave, 3);
  ASSERT_TRUE(game.RunUntil([&] { return level.completed->count() > 0; }, 5));
  EXPECT_NEAR(level.completed->times[0] - lastGone, 0.7, kFrame + 1e-6);
  // Waits well past the expected moment so that a repeated completed call would be caught.
  game.Seconds(5);
  EXPECT_EQ(level.completed->count(), 1);
  EXPECT_EQ(level.title->text, "FINAL WAVE");
}

TEST(Waves, ASecondTitleEndDoesNotSpawnTheWaveTwice) {
  Level level("WA#2", "WA#1", "WA#1");
  ASSERT_TRUE(level.loaded);
  level.manager().LoadWavesInLevel();
  // The change to wave 1 marks that the first title has ended and the wave has been resolved once.
  ASSERT_TRUE(level.game.RunUntil([&] { return level.manager().currentWave == 1; }, 10));
  // The repeated call must neither add to the count nor take more zombies from the pool, so both
  // stay at 2.
  level.manager().ResolveWave();
  level.game.Seconds(1);
  EXPECT_EQ(level.manager().numberOfSpawnedEnemies, 2);
  EXPECT_EQ(level.manager().spawnEnemyIndex, 2);
}

TEST(Waves, LessonsResumeAWaveAndRestartTheSequence) {
  Level level("WA#1__WA#2__WA#3", "WA#1", "WA#1");
  ASSERT_TRUE(level.loaded);
  EnemyManager& manager = level.manager();
  // The first argument is the delay and the second a mini-wave index counted from 0. Index 1 skips
  // WA#1 and leaves 2 + 3 = 5 zombies to count, of which the first 2 appear together.
  manager.SpawnWaveWithCustomIndex(0.5f, 1);
  ASSERT_TRUE(level.game.RunUntil([&] { return level.active() > 0; }, 2));
  EXPECT_NEAR(level.game.now(), 0.5, kFrame + 1e-6);
  EXPECT_EQ(manager.currentWave, 1);
  EXPECT_EQ(manager.numberOfSpawnedEnemies, 5) << "only mini-waves 2 and 3 are counted";
  EXPECT_EQ(level.active(), 2);
  // Gives the slain counter a non-zero value so that the reset below can be seen.
  manager.numberOfSlainEnemies = 1;
  manager.StartWavesAndResetEnemiesNumbers(2);
  EXPECT_EQ(manager.numberOfSpawnedEnemies, 0);
  EXPECT_EQ(manager.numberOfSlainEnemies, 0);
  EXPECT_EQ(level.title->text, "WAVE 2");
}

// Cells count from 1, column first: x = -4.5 + 1.8 * (column - 1) and y = 5.8 - 1.7 * (row - 1).
// OS#3#2 therefore lands at (-0.9, 4.1) and BO#5#1 at (2.7, 5.8).
TEST(Obstacles, PlacedOnTheGridWithThePortalOnItsRow) {
  Level level("WA#1", "WA#1", "WA#1", "OS#3#2__BO#5#1__PO#3");
  ASSERT_TRUE(level.loaded);
  const std::vector<GameObject*> spikes = RootsNamed(level.game, "ObstacleSpikes");
  const std::vector<GameObject*> boosts = RootsNamed(level.game, "SpeedBoost");
  const std::vector<GameObject*> portals = RootsNamed(level.game, "Portal");
  ASSERT_EQ(spikes.size(), 1u);
  ASSERT_EQ(boosts.size(), 1u);
  ASSERT_EQ(portals.size(), 1u);
  EXPECT_EQ(spikes[0]->transform().position(), (Vec3{-0.9f, 4.1f, 1}));
  EXPECT_EQ(boosts[0]->transform().position(), (Vec3{2.7f, 5.8f, 1}));
  const Vec3 portal = portals[0]->transform().position();
  // This is the height of row 3. The next test uses PO#1 and still treats row 3 as the portal's
  // row, so the number after PO does not choose the row.
  EXPECT_FLOAT_EQ(portal.y, 2.4f);
  EXPECT_FLOAT_EQ(portal.z, 0);
  EXPECT_EQ(level.manager().portalTransform, &portals[0]->transform());
  EXPECT_TRUE(level.manager().portalExists);
  EXPECT_FLOAT_EQ(level.manager().delayForPortalRespawn, 3);
  EXPECT_FLOAT_EQ(portals[0]->GetComponent<Portal>()->portalRespawnTime, 3);
  // No spikes stand on the portal's row here, so all six columns stay open to it.
  EXPECT_EQ(level.manager().grid.validStartPositionsForPortalX.size(), 6u);
}

// Obstacles are handled in the order written. Spikes placed before the portal limit its first
// position; spikes placed after it can only limit where it returns later.
TEST(Obstacles, SpikesOnThePortalRowKeepThePortalAwayOnlyWhenPlacedFirst) {
  bool afterCanUseColumnTwo = false;
  for (uint64_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    Scenario::Options options;
    options.seed = seed;
    Level before("WA#1", "WA#1", "WA#1", "OS#2#3__OS#4#5__PO#1", options);
    ASSERT_TRUE(before.loaded);
    const float x = RootsNamed(before.game, "Portal").at(0)->transform().position().x;
    EXPECT_GT(std::fabs(x + 2.7f), 1e-4f) << "never on the spikes' column";
    // The spikes of OS#4#5 stand in column 4, at x = 0.9, and must be gone from the first list of
    // exit columns.
    const std::vector<float>& exits = before.manager().grid.validEnd1PositionsForPortalX;
    EXPECT_EQ(std::count_if(exits.begin(), exits.end(),
                            [](float c) { return std::fabs(c - 0.9f) < 1e-4f; }),
              0);

    Level after("WA#1", "WA#1", "WA#1", "PO#1__OS#2#3", options);
    ASSERT_TRUE(after.loaded);
    // Despite its name, y holds the portal's x position.
    const float y = RootsNamed(after.game, "Portal").at(0)->transform().position().x;
    // One seed landing on column 2 is enough, so the result is gathered over the loop and checked
    // after it.
    afterCanUseColumnTwo |= std::fabs(y + 2.7f) < 1e-4f;
    EXPECT_EQ(after.manager().grid.validStartPositionsForPortalX.size(), 5u)
        << "later returns still avoid it";
  }
  EXPECT_TRUE(afterCanUseColumnTwo);
}

// Four entries are refused: columns 7 and 0 lie outside 1 to 6, the boost asks for row 6, and XX
// is no known code. The next test accepts spikes on row 7, so the row limit depends on the kind of
// obstacle.
TEST(Obstacles, OutOfRangeCellsAreSkippedAndReported) {
  Level level("WA#1", "WA#1", "WA#1", "OS#7#1__OS#0#3__BO#2#6__XX#1#1");
  ASSERT_TRUE(level.loaded);
  EXPECT_TRUE(RootsNamed(level.game, "ObstacleSpikes").empty());
  EXPECT_TRUE(RootsNamed(level.game, "SpeedBoost").empty());
  EXPECT_EQ(LogLinesWith("level 1 obstacles"), 4);
}

TEST(Obstacles, NarrowScreenMovesTheCellsToo) {
  Scenario::Options options;
  options.screenWidth = 1000;
  options.screenHeight = 2000;
  Level level("WA#1", "WA#1", "WA#1", "OS#6#7", options);
  ASSERT_TRUE(level.loaded);
  // Only x scales with the screen: 4.5 * 0.888... = 4.0. The height stays 5.8 - 1.7 * 6 = -4.4.
  EXPECT_EQ(RootsNamed(level.game, "ObstacleSpikes").at(0)->transform().position(),
            (Vec3{4.0f, -4.4f, 1}));
}

// A fault may cost its own entry but not the level. The pool counts follow from that: WA#4RU#3
// asks for seven, keeps six, and waves 2 and 3 add one each, giving 8.
TEST(MalformedLevels, EachFaultIsReportedAndTheLevelCanStillBeWon) {
  struct Case {
    const char* what;
    std::string wave1, wave2, wave3;
    int pool;         // zombies that really exist
    const char* log;  // part of the report
  };
  const Case cases[] = {
      {"unknown code", "XX#2WA#1", "WA#1", "WA#1", 3, "unknown enemy code"},
      {"count not a digit", "WA#xRU#1", "WA#1", "WA#1", 3, "count is not a digit"},
      {"pause not a number", "WA#1--abc__WA#1", "WA#1", "WA#1", 4, "pause is not a number"},
      {"seven in a mini-wave", "WA#4RU#3", "WA#1", "WA#1", 8, "only the first 6 spawn"},
      {"code cut short", "#3WA#1", "WA#1", "WA#1", 3, "fewer than two characters"},
      {"a wave with no enemy", "WA#1", "WA#0", "WA#1", 2, "has no enemy; it is skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Level level(c.wave1, c.wave2, c.wave3);
    ASSERT_TRUE(level.loaded);
    EXPECT_EQ(level.manager().spawnedEnemies.size(), static_cast<size_t>(c.pool));
    // The level can only be completed if the count of zombies to kill leaves out the ones that
    // were refused.
    EXPECT_TRUE(level.PlayThrough());
    EXPECT_GE(LogLinesWith("level 1", c.log), 1);
    // The index ending at the pool size shows that no pooled zombie was left unspawned.
    EXPECT_EQ(level.manager().spawnEnemyIndex, c.pool);
  }
}

// With nothing to play, the scene must still load, report the reason and stay at wave 0 when the
// waves are started.
TEST(MalformedLevels, MissingOrUnreadableEntriesLeaveTheGameUp) {
  struct Case {
    const char* what;
    std::string file;
    const char* log;
  };
  const Case cases[] = {
      {"no entry for the level", "<Levels><L id=\"2\"><a>WA#1</a><b/><c/><d/></L></Levels>",
       "level 1 has no usable entry"},
      {"id not a number", "<Levels><L id=\"one\"><a>WA#1</a><b/><c/><d/></L></Levels>",
       "is not a whole number"},
      {"not XML", "<Levels><L id=\"1\">", "not readable XML"},
      {"no enemy anywhere", "<Levels><L id=\"1\"><a/><b/><c/><d/></L></Levels>",
       "has no enemy to spawn in any wave"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario game;
    game.UseLevelFile(c.file);
    ASSERT_TRUE(game.Load("GameScene"));
    CallProbe& completed = game.Probe("Canvas", "ShowLevelCompleted");
    EXPECT_TRUE(game.manager().spawnedEnemies.empty());
    EXPECT_TRUE(Log::Contains(c.log));
    game.manager().LoadWavesInLevel();
    // Far longer than the opening delay and the completed delay together, so a false win would
    // have happened by now.
    game.Seconds(20);
    EXPECT_EQ(completed.count(), 0) << "a level that was never played is not won";
    EXPECT_EQ(game.manager().currentWave, 0);
  }
}

TEST(MalformedLevels, AZombieKindWithoutTemplateIsLeftOutOfTheCount) {
  Scenario game;
  game.UseLevel("WA#1AR#2", "AR#1", "WA#1");
  // Stands in as the only template. The manager is given a raw pointer to it, so the walker must
  // stay alive while zombies are made from it.
  auto walker = std::make_unique<GameObject>("Walker");
  walker->AddComponent<Enemy>();
  GameObject& holder = game.runtime().CreateObject("EnemyManager");
  // Kept inactive while components and the template are added, because the manager builds its pool
  // when the object becomes active. Activating it first would build the pool with no template set.
  holder.SetActive(false);
  holder.AddComponent<Tutorial>();
  EnemyManager& manager = holder.AddComponent<EnemyManager>();
  manager.regularEnemy = walker.get();
  holder.SetActive(true);
  // Two of the five zombies remain: the walkers of waves 1 and 3. Wave 2 asks only for the missing
  // kind and ends up empty.
  EXPECT_EQ(manager.spawnedEnemies.size(), 2u);
  EXPECT_TRUE(Log::Contains("no template for enemy code \"AR\""));

  // No canvas either: the waves come without titles and the end is still reached.
  Player::playingActive = true;
  manager.LoadWavesInLevel();
  EXPECT_TRUE(game.RunUntil(
      [&] {
        game.RemoveAllInPlay();
        // Without a Canvas there is no completed call to wait for, so the end is recognised by
        // playingActive being cleared after the last removal.
        return !Player::playingActive;
      },
      60));
  EXPECT_EQ(manager.currentWave, 3);
  // The completed screen is asked for a moment after the last removal, so its log line needs this
  // extra time.
  game.Seconds(1);
  EXPECT_TRUE(Log::Contains("nothing on the Canvas shows the level-completed screen"));
}

}  // namespace
}  // namespace ht
