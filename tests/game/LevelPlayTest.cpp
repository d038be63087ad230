/*
 * Loads the game scene from hand-written level strings and checks how wave counting, field objects
 * and pauses cope with extreme input. A test gives a Scenario three wave strings and, where
 * needed, an obstacle and a portal string; Load then turns them into a scene and into log lines
 * about what was refused or cut. RunUntil moves game time on until a condition holds or its limit
 * in seconds is over. UseLevel has to come before Load, and the log is read after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/Scenario.h"

namespace ht {
namespace {

using test::CallProbe;
using test::Scenario;

// The glue goes between items, not after the last: two times "OS#1#1" with "__" gives
// "OS#1#1__OS#1#1", and zero times gives an empty string.
std::string Repeat(const std::string& item, int times, const std::string& glue) {
  std::string text;
  for (int i = 0; i < times; ++i) text += (i ? glue : "") + item;
  return text;
}

int RootsNamed(Scenario& game, const std::string& name) {
  int n = 0;
  // Roots already marked destroyed may still be listed, so they are left out of the count.
  for (const auto& root : game.runtime().roots()) n += root->name == name && !root->IsDestroyed();
  return n;
}

std::vector<std::string> LogLinesWith(std::string_view text) {
  std::vector<std::string> lines;
  for (const std::string& line : Log::Lines())
    if (line.find(text) != std::string::npos) lines.push_back(line);
  return lines;
}

// A lesson that plays zombies by hand can leave a wave with fewer pooled zombies than it
// counts; the wave must end all the same, and the next one count from zero.
TEST(WaveEnd, AWaveWhosePoolRanOutStillEnds) {
  struct Case {
    const char* what;
    std::string wave2;
    bool killFirstMiniWave;  // before the pool runs out
    int extraSlain;          // lesson zombies reporting along with the wave's own
  };
  const Case cases[] = {
      {"nothing of the wave left", "WA#2", false, 0},
      {"the rest of the wave missing after a kill", "WA#1--1__WA#2", true, 0},
      {"a lesson's zombie counted along", "WA#1--1__WA#2", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario game;
    game.UseLevel("WA#1", c.wave2, "WA#1");
    ASSERT_TRUE(game.Load("GameScene"));
    CallProbe& completed = game.Probe("Canvas", "ShowLevelCompleted");
    EnemyManager& manager = game.manager();
    Player::playingActive = true;
    manager.LoadWavesInLevel();
    ASSERT_TRUE(game.RunUntil([&] { return !game.ActiveZombies().empty(); }, 10));
    game.RemoveAllInPlay();
    if (c.killFirstMiniWave) {
      ASSERT_TRUE(game.RunUntil([&] { return !game.ActiveZombies().empty(); }, 10));
      EXPECT_EQ(manager.currentWave, 2);
      game.RemoveAllInPlay();
      // Reports a kill with no zombie of this wave behind it, so the slain count can run ahead of
      // the wave's own.
      for (int i = 0; i < c.extraSlain; ++i) manager.CheckSlainEnemies();
    }
    // With the index at the end of the list, no pooled zombie is left to hand out.
    manager.spawnEnemyIndex = static_cast<int>(manager.spawnedEnemies.size());

    int lowest = 0;
    EXPECT_TRUE(game.RunUntil(
        [&] {
          // Starts at 0 and can only fall, so a counter found negative at one check still shows at
          // the end.
          lowest = std::min({lowest, manager.numberOfSpawnedEnemies, manager.numberOfSlainEnemies});
          // The condition also clears the field, which lets the last wave end without a player.
          game.RemoveAllInPlay();
          return completed.count() > 0;
        },
        30));
    EXPECT_EQ(manager.currentWave, 3);
    EXPECT_EQ(lowest, 0) << "the counters never go below zero";
    EXPECT_FALSE(LogLinesWith("no pooled zombie left").empty());
  }
}

TEST(FieldObjects, ACellTakenTwiceKeepsItsFirstObjectAndLogsOnce) {
  // A 35 KB string of one cell once placed 5000 spikes there.
  const std::string obstacles = Repeat("OS#1#1", 5000, "__") + "__BO#1#1__OS#2#1";
  Scenario game;
  game.UseLevel("WA#1", "WA#1", "WA#1", obstacles);
  ASSERT_TRUE(game.Load("GameScene"));
  EXPECT_EQ(RootsNamed(game, "ObstacleSpikes"), 2);
  EXPECT_EQ(RootsNamed(game, "SpeedBoost"), 0);
  const std::vector<std::string> lines = LogLinesWith("already holds a field object");
  ASSERT_EQ(lines.size(), 1u);
  // Of 5002 items two are placed, one in each cell. The 4999 repeated spikes and the late boost
  // make 5000 refusals, and the first of them is item 2, counting from 1.
  EXPECT_NE(lines[0].find("level 1 obstacles: 5000 item(s)"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("(the first is item 2)"), std::string::npos) << lines[0];
}

TEST(FieldObjects, ManyFaultsInOneStringLogAFewLines) {
  Scenario game;
  game.UseLevel("WA#1__" + Repeat("QQ#1", 500, ""), "WA#1", "WA#1", Repeat("XX#1", 500, "__"));
  ASSERT_TRUE(game.Load("GameScene"));
  const std::vector<std::string> waves = LogLinesWith("level 1 wave 1: ");
  // Ten faults are written out and the eleventh line sums up the rest: 500 - 10 = 490.
  ASSERT_EQ(waves.size(), 11u);
  EXPECT_EQ(waves.back(), "level 1 wave 1: \u2026 and 490 more");
  const std::vector<std::string> items = LogLinesWith("level 1 obstacles: ");
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items.back(), "level 1 obstacles: \u2026 and 490 more");
}

TEST(WaveEnd, APauseLongerThanALevelIsCut) {
  Scenario game;
  // 1e38 still fits in a float, so it reads as a finite number and the 60 s limit has to catch it.
  game.UseLevel("WA#1--1e38__WA#1", "WA#1", "WA#1", "PO#1e38");
  ASSERT_TRUE(game.Load("GameScene"));
  EXPECT_FALSE(LogLinesWith("cut to 60 s in \"--1e38\"").empty());
  EXPECT_FALSE(LogLinesWith("portal delay of 1e+38 s is longer than 60 s").empty());
  EXPECT_FLOAT_EQ(game.manager().delayForPortalRespawn, 60);
  Player::playingActive = true;
  game.manager().LoadWavesInLevel();
  ASSERT_TRUE(game.RunUntil([&] { return !game.ActiveZombies().empty(); }, 10));
  const double first = game.now();
  game.RemoveAllInPlay();
  ASSERT_TRUE(game.RunUntil([&] { return !game.ActiveZombies().empty(); }, 70));
  EXPECT_NEAR(game.now() - first, 60, 0.05);
}

}  // namespace
}  // namespace ht
