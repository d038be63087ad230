/*
 * Feeds level files, both the shipped one and deliberately damaged ones, to the level checker and
 * compares its problem count and printed report with what the input should give. Each checker test
 * sends text through CheckLevelsText or a path through CheckLevelsFile, splits the report with
 * Lines and searches it with HasLine, so wording, count and the closing summary line are all
 * pinned. The ShippedLevels fixture instead loads the shipped file with LoadLevelFile and measures
 * it with ParseWave and ParseObstacles, to hold it to design rules about lessons, growth, pauses
 * and layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <numeric>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/levels/FieldGrid.h"
#include "game/levels/LevelChecker.h"
#include "game/levels/LevelFile.h"
#include "game/levels/WaveGrammar.h"

namespace ht {
namespace {

const std::string kShippedLevels = HT_ASSET_DIR "/xml/Levels.xml";
// Ends in a slash because the tests append bare file names to it.
const std::string kFixtures = HT_SOURCE_DIR "/tests/data/levels/";

// A file that cannot be opened gives an empty string, not an error, so callers assert on what they
// find in the text before using it.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The newline that ends the text adds no empty last line, so back() is the report's summary line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// True when one line holds every one of `parts`.
bool HasLine(const std::vector<std::string>& lines, const std::vector<std::string_view>& parts) {
  // The parts may stand in any order but must share one line; parts spread over two problems do
  // not count as a match.
  for (const std::string& line : lines) {
    bool all = true;
    for (std::string_view part : parts) all = all && line.find(part) != std::string::npos;
    if (all) return true;
  }
  return false;
}

TEST(LevelChecker, ShippedLevelsPass) {
  std::ostringstream out;
  EXPECT_EQ(CheckLevelsFile(kShippedLevels, out), 0) << out.str();
  // The whole output is compared, so even one extra line on the shipped file fails here.
  EXPECT_EQ(out.str(), "60 levels OK\n");
}

TEST(LevelChecker, OneBrokenWaveInTheShippedFileIsNamed) {
  std::string xml = ReadFile(kShippedLevels);
  // Must match the shipped file character for character; when level 37 is retuned, this text and
  // its replacement below have to change with it.
  const std::string wave = "<Wave2>SK#3PR#1WA#2--1.8__TR#2AR#3";  // level 37
  const size_t at = xml.find(wave);
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, wave.size(), "<Wave2>SK#3PR#1WA#2--1.8__TR#2AR#3XY#2");
  std::ostringstream out;
  EXPECT_EQ(CheckLevelsText(xml, out), 1) << out.str();
  const std::vector<std::string> lines = Lines(out.str());
  // The unknown item is added after the "__" that separates mini-waves, which is why mini-wave 2
  // is expected to be named.
  EXPECT_TRUE(HasLine(lines, {"level 37", "wave 2", "mini-wave 2", "\"XY#2\""})) << out.str();
  EXPECT_EQ(lines.back(), "1 problem");
}

TEST(LevelChecker, BrokenFixtureNamesEveryEntryAtFault) {
  std::ostringstream out;
  const int problems = CheckLevelsFile(kFixtures + "broken_levels.xml", out);
  const std::vector<std::string> lines = Lines(out.str());
  const std::vector<std::vector<std::string_view>> expected = {
      {"level 1", "wave 2", "mini-wave 2", "\"RU#x\""},
      {"level 1", "wave 3", "mini-wave 1", "\"--2,5\""},
      {"level 2", "wave 1", "7 zombies", "\"WA#4RU#3\""},
      {"level 2", "wave 2", "\"QQ#1\""},
      {"level 2", "wave 3", "spawns no enemy", "\"WA#0\""},
      {"level 2", "obstacles", "\"OS#7#1\""},
      {"level 2", "id given again"},
      {"level 3", "no free start column on Y 2.4"},
      {"level 4", "no free exit column on Y -1.0"},
      {"level 4", "item 8", "already holds"},
      {"no \"id\""},
      {"level 5 has 2 of 4"},
      {"level 5", "wave 3", "spawns no enemy"},
      {"level 61", "outside 1-60"},
      {"level 6: no entry"},
      {"level 60: no entry"},
  };
  for (const auto& parts : expected) EXPECT_TRUE(HasLine(lines, parts)) << parts.front();
  // Level 4's exits on Y -2.7 are free, and its portal still has start columns.
  EXPECT_FALSE(HasLine(lines, {"level 4", "-2.7"}));
  EXPECT_FALSE(HasLine(lines, {"level 4", "start column"}));
  // One line for each problem plus the summary. This holds only while the fixture stays below the
  // point where the report shortens itself to "and N more", as it does for the thousand-item cases
  // further down.
  EXPECT_EQ(problems, static_cast<int>(lines.size()) - 1);
  EXPECT_EQ(lines.back(), std::to_string(problems) + " problems");
}

TEST(LevelChecker, UnreadableFilesAreOneClearProblem) {
  for (const std::string& path : {kFixtures + "not_xml.xml", kFixtures + "no_such_file.xml"}) {
    SCOPED_TRACE(path);
    std::ostringstream out;
    EXPECT_EQ(CheckLevelsFile(path, out), 1);
    const std::vector<std::string> lines = Lines(out.str());
    // Fatal, because both lines are indexed next.
    ASSERT_EQ(lines.size(), 2u) << out.str();
    EXPECT_TRUE(lines[0].find("not readable XML") != std::string::npos ||
                lines[0].find("cannot read") != std::string::npos);
    EXPECT_EQ(lines[1], "1 problem");
  }
}

// A level file whose level 1 has these strings and whose 59 other levels are sound.
std::string FileWithLevelOne(const std::string& wave1, const std::string& obstacles) {
  std::string xml = "<Levels>\n<Level id=\"1\"><W>" + wave1 + "</W><W>WA#1</W><W>WA#1</W><O>" +
                    obstacles + "</O></Level>\n";
  // The other levels are there because each missing id would add a "no entry" problem, and each
  // wave has an enemy because an empty wave is a problem too.
  for (int id = 2; id <= 60; ++id)
    xml +=
        "<Level id=\"" + std::to_string(id) + "\"><W>WA#1</W><W>WA#1</W><W>WA#1</W><O/></Level>\n";
  return xml + "</Levels>";
}

TEST(LevelChecker, HostileStringsGiveAShortReport) {
  auto repeat = [](const std::string& item, int times, const std::string& glue) {
    std::string text;
    for (int i = 0; i < times; ++i) text += (i ? glue : "") + item;
    return text;
  };
  // The views in mustRead do not own their text, so they must point at string literals, not at
  // temporary strings.
  struct Case {
    const char* what;
    std::string wave1, obstacles;
    int problems;                            // all of them counted
    std::vector<std::string_view> mustRead;  // on one line
    size_t maxLines;                         // what is printed, the summary included
  };
  // How the numbers come about: of 400 objects on one cell the first is fine, the second is named
  // and the other 398 are folded into its line, so it is one problem. In the two-cell case items 2
  // and 5 share a cell and item 4 is on another, giving two. A thousand bad items count in full
  // but print 20 lines, one "980 more" line and the summary, 22 in all. "WA#0" 5000 times is 20000
  // characters. 1e38 still fits a float, so it has to be caught by the length limit.
  const Case cases[] = {
      {"one cell given 400 times",
       "WA#1",
       repeat("OS#1#1", 400, "__"),
       1,
       {"level 1", "item 2: cell (column 1, row 1) already holds a field object (item 1)",
        "and 398 more items on that cell"},
       2},
      {"two crowded cells",
       "WA#1",
       "OS#1#1__OS#1#1__BO#3#2__OS#3#2__OS#1#1",
       2,
       {"item 4: cell (column 3, row 2) already holds a field object (item 3); skipped"},
       3},
      {"a thousand unknown items",
       "WA#1",
       repeat("XX#1#1", 1000, "__"),
       1000,
       {"level 1 (line 2): \u2026 and 980 more"},
       22},
      {"a thousand broken spawn items",
       "WA#1__" + repeat("QQ#1", 1000, ""),
       "",
       1000,
       {"level 1 (line 2): \u2026 and 980 more"},
       22},
      {"a pause longer than a level",
       "WA#1--1e38__WA#1",
       "",
       1,
       {"level 1", "wave 1", "longer than 60 s", "\"--1e38\""},
       2},
      {"a portal delay longer than a level",
       "WA#1",
       "PO#1e38",
       1,
       {"level 1", "obstacles", "portal delay", "longer than 60 s"},
       2},
      {"a wave without enemies, long",
       repeat("WA#0", 5000, ""),
       "",
       1,
       {"wave 1: spawns no enemy in \"WA#0", "(20000 characters)"},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ostringstream out;
    EXPECT_EQ(CheckLevelsText(FileWithLevelOne(c.wave1, c.obstacles), out), c.problems);
    const std::vector<std::string> lines = Lines(out.str());
    EXPECT_TRUE(HasLine(lines, c.mustRead)) << out.str().substr(0, 2000);
    EXPECT_LE(lines.size(), c.maxLines);
    // Keeps the checker from echoing a huge input string whole; the failure message is cut for the
    // same reason.
    for (const std::string& line : lines) EXPECT_LT(line.size(), 300u) << line.substr(0, 300);
    EXPECT_EQ(lines.back(),
              std::to_string(c.problems) + (c.problems == 1 ? " problem" : " problems"));
  }
}

TEST(LevelChecker, DeepNestingAndManyFaultyEntriesAreReportedBriefly) {
  // The tags are never closed, so this must fail as malformed; the closed text below is
  // well-formed and gets as far as the depth limit.
  std::string deep = "<Levels><Level id=\"1\"><W>";
  for (int i = 0; i < 100000; ++i) deep += "<n>";
  std::ostringstream out;
  EXPECT_EQ(CheckLevelsText(deep, out), 1) << "not even well-formed, yet no crash";
  std::string closed = "<Levels><Level id=\"1\"><W>";
  for (int i = 0; i < 100000; ++i) closed += "<n>";
  for (int i = 0; i < 100000; ++i) closed += "</n>";
  closed += "</W></Level></Levels>";
  // Empties the stream, or the next report would be appended to this one.
  out.str("");
  EXPECT_EQ(CheckLevelsText(closed, out), 1);
  EXPECT_NE(out.str().find("nested more than 64 deep at line 1"), std::string::npos) << out.str();

  std::string many = "<Levels>\n";
  for (int i = 0; i < 5000; ++i) many += "<Level/>\n";
  many += "</Levels>";
  out.str("");
  const int problems = CheckLevelsText(many, out);
  // None of the 5000 entries has an id, so each is a problem and all 60 levels are missing as
  // well.
  EXPECT_EQ(problems, 5000 + 60);
  const std::vector<std::string> lines = Lines(out.str());
  EXPECT_TRUE(HasLine(lines, {"level file: \u2026 and 4980 more"}));
  EXPECT_TRUE(HasLine(lines, {"level 60: no entry"})) << "every missing level is named";
  // 20 entries printed, one line for the other 4980, 60 missing levels that are not shortened, and
  // the summary.
  EXPECT_EQ(lines.size(), 20u + 1 + 60 + 1);
}

// The design rules of the shipped levels that the grammar alone does not enforce.
class ShippedLevels : public ::testing::Test {
 protected:
  void SetUp() override {
    const LevelDocument document = LoadLevelFile(ReadFile(kShippedLevels));
    // Fatal, so gtest skips the test body when the file is missing or incomplete.
    ASSERT_EQ(document.entries.size(), 60u);
    for (const LevelEntry& entry : document.entries) levels_[entry.id] = entry;
  }

  // Wave codes and "OS", "BO", "PO" used by each level.
  std::set<std::string> KindsOf(const LevelEntry& entry) const {
    std::set<std::string> kinds;
    for (const std::string& wave : entry.waves)
      for (std::string_view code : ParseWave(wave).PoolOrder()) kinds.emplace(code);
    for (const ObstacleItem& item : ParseObstacles(entry.obstacles).items) {
      // Anything that is neither spikes nor a speed boost counts as "PO", so a new obstacle kind
      // needs its own branch here.
      kinds.insert(item.kind == ObstacleKind::Spikes       ? "OS"
                   : item.kind == ObstacleKind::SpeedBoost ? "BO"
                                                           : "PO");
    }
    return kinds;
  }

  int EnemiesOf(const LevelEntry& entry) const {
    int total = 0;
    for (const std::string& wave : entry.waves) total += ParseWave(wave).CountEnemiesFrom(0);
    return total;
  }

  // Keyed by id, so loops run in ascending level order, which the lesson test relies on to find
  // the first use.
  std::map<int, LevelEntry> levels_;
};

TEST_F(ShippedLevels, EachKindIsFirstMetOnItsLessonLevelAndKeptInUse) {
  const std::map<std::string, int> lessons = {
      {"WA", 1},  {"RU", 2},  {"OS", 3},  {"CH", 5},  {"ZZ", 6},  {"AR", 7}, {"BO", 10},
      {"SK", 12}, {"TR", 14}, {"FL", 20}, {"LE", 26}, {"PR", 28}, {"PO", 30}};
  for (const auto& [kind, lesson] : lessons) {
    SCOPED_TRACE(kind);
    // A kind that no level uses leaves first at 0, which matches no lesson and fails.
    int first = 0, usedAfter = 0;
    for (const auto& [id, entry] : levels_) {
      if (KindsOf(entry).count(kind) == 0) continue;
      if (first == 0) first = id;
      if (id > lesson) ++usedAfter;
    }
    EXPECT_EQ(first, lesson);
    // Doubling avoids integer division: for "WA", 59 levels follow the lesson, so 30 must use it,
    // where 59 / 2 would let 29 pass.
    EXPECT_GE(usedAfter * 2, 60 - lesson);  // in at least half the levels after
  }
}

// How hard a level plays is measured by the bot (tools/balance); what the file itself must
// show is a first level that stays small, worlds that grow, finales that are no breather and
// levels that end within a few minutes.
TEST_F(ShippedLevels, DifficultyGrowsAndLevelsDiffer) {
  EXPECT_LE(EnemiesOf(levels_[1]), 10);
  double previousMean = 0;
  for (int world = 0; world < 3; ++world) {
    SCOPED_TRACE("world " + std::to_string(world + 1));
    // Worlds start at levels 1, 21 and 41.
    const int first = world * 20 + 1;
    std::vector<int> counts;
    for (int id = first; id < first + 20; ++id) {
      counts.push_back(EnemiesOf(levels_[id]));
      EXPECT_LE(counts.back(), 300) << "level " << id;
    }
    // The 0.0 makes the sum and the division floating point, so close means are not rounded to
    // equal.
    const double mean = std::accumulate(counts.begin(), counts.end(), 0.0) / counts.size();
    EXPECT_GT(mean, previousMean);
    previousMean = mean;
    // Sorted as a copy because counts.back() must remain the world's last level. Index 10 of 20 is
    // the upper of the two middle values, so the finale needs at least that many enemies.
    std::vector<int> sorted = counts;
    std::nth_element(sorted.begin(), sorted.begin() + 10, sorted.end());
    EXPECT_GE(counts.back(), sorted[10]) << "the finale";
  }
  // Only the waves are compared; two levels that differ in obstacles alone would count as the
  // same.
  std::set<std::array<std::string, 3>> distinct;
  for (const auto& [id, entry] : levels_) distinct.insert(entry.waves);
  EXPECT_EQ(distinct.size(), 60u);
}

TEST_F(ShippedLevels, PausesStayInRangeAndObstaclesSpreadAcrossTheField) {
  for (const auto& [id, entry] : levels_) {
    SCOPED_TRACE(id);
    for (const std::string& wave : entry.waves) {
      for (const MiniWave& miniWave : ParseWave(wave).miniWaves) {
        // A pause of exactly 0 is exempt from the range, while 0.3 would fail.
        if (miniWave.pause == 0) continue;
        EXPECT_GE(miniWave.pause, 0.5f);
        EXPECT_LE(miniWave.pause, 4.0f);
      }
    }
    bool left = false, right = false;
    int objects = 0;
    for (const ObstacleItem& item : ParseObstacles(entry.obstacles).items) {
      // Portals are left out of both the count and the left and right check.
      if (item.kind == ObstacleKind::Portal) continue;
      ++objects;
      (item.column <= 3 ? left : right) = true;
    }
    // A single object cannot be on both sides, so the rule starts at two.
    if (objects >= 2) {
      EXPECT_TRUE(left && right);
    }
  }
}

}  // namespace
}  // namespace ht
