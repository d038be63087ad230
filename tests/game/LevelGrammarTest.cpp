/*
 * Feeds level text to the parsers and checks both what they keep and what they report. Wave
 * strings become mini-waves, a spawn pool and issues; obstacle strings become items, which
 * LayOutObstacles then places on a FieldGrid while narrowing the columns open to the portal. The
 * last tests read whole XML files into entries and resolve single levels from them. Throughout,
 * faulty input costs as little as possible: a bad item is dropped with an issue while its
 * neighbours survive, and only unreadable XML loses the whole file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "game/levels/FieldGrid.h"
#include "game/levels/LevelFile.h"
#include "game/levels/WaveGrammar.h"

namespace ht {
namespace {

using Codes = std::vector<std::string_view>;

// Compares the whole quoted text, so an issue that quotes more or less than the faulty piece
// doesn't count.
bool HasIssue(const std::vector<GrammarIssue>& issues, std::string_view text) {
  for (const GrammarIssue& issue : issues)
    if (issue.text == text) return true;
  return false;
}

TEST(WaveGrammar, WorkedExample) {
  // "__" parts the mini-waves, "#" leads the count and "--" the pause that closes a mini-wave.
  // This gives 3 WA, then 1 RU and 2 ZZ, then 1 AR and 1 PR. Counting from mini-wave 0 gives 3 + 3
  // + 2 = 8, from 1 it gives 5, and from 3, past the end, 0.
  const ParsedWave wave = ParseWave("WA#3--2.5__RU#1ZZ#2--4__AR#1PR#1");
  EXPECT_TRUE(wave.issues.empty());
  ASSERT_EQ(wave.miniWaves.size(), 3u);
  EXPECT_FLOAT_EQ(wave.miniWaves[0].pause, 2.5f);
  EXPECT_FLOAT_EQ(wave.miniWaves[1].pause, 4.0f);
  EXPECT_FLOAT_EQ(wave.miniWaves[2].pause, 0.0f);
  EXPECT_EQ(wave.CountEnemiesFrom(0), 8);
  EXPECT_EQ(wave.CountEnemiesFrom(1), 5);
  EXPECT_EQ(wave.CountEnemiesFrom(3), 0);
  EXPECT_EQ(wave.PoolOrder(), (Codes{"WA", "WA", "WA", "RU", "ZZ", "ZZ", "AR", "PR"}));
  EXPECT_EQ(wave.miniWaves[1].items[1].type, EnemyType::ZigZag);
}

TEST(WaveGrammar, ProtectorsArePooledLastWithinTheirMiniWave) {
  // The protector moves behind its own mini-wave only: WA, PR from the first and SK, SK, PR from
  // the second. Sorting across the whole wave would put both PR at the end.
  const ParsedWave wave = ParseWave("PR#1WA#1__PR#1SK#2");
  EXPECT_EQ(wave.PoolOrder(), (Codes{"WA", "PR", "SK", "SK", "PR"}));
}

TEST(WaveGrammar, WellFormedVariants) {
  struct Case {
    const char* wave;
    Codes pool;
    std::vector<float> pauses;
  };
  // A mini-wave without a pause has pause 0, and the length of `pauses` is also the number of
  // mini-waves expected. Empty text still makes one mini-wave, with nothing in it.
  const Case cases[] = {
      {"WA#2RU#1", {"WA", "WA", "RU"}, {0}},              // back to back
      {"WA#2,RU#1xCH#1", {"WA", "WA", "RU", "CH"}, {0}},  // filler between items
      {"WA#0__RU#1", {"RU"}, {0, 0}},                     // count 0 spawns nothing
      {"WA#12", {"WA"}, {0}},                             // only one digit is the count
      {"FL#1--1.5--ignored__LE#1--0.5", {"FL", "LE"}, {1.5f, 0.5f}},
      {"TR#1__--3__SK#1", {"TR", "SK"}, {0, 3, 0}},  // a mini-wave that only waits
      {"WA#1--60", {"WA"}, {60}},                    // the longest wait allowed
      {"", {}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    const ParsedWave wave = ParseWave(c.wave);
    EXPECT_TRUE(wave.issues.empty());
    EXPECT_EQ(wave.PoolOrder(), c.pool);
    EXPECT_EQ(wave.CountEnemiesFrom(0), static_cast<int>(c.pool.size()));
    ASSERT_EQ(wave.miniWaves.size(), c.pauses.size());
    for (size_t i = 0; i < c.pauses.size(); ++i)
      EXPECT_FLOAT_EQ(wave.miniWaves[i].pause, c.pauses[i]);
  }
}

TEST(WaveGrammar, MalformedItemsAreReportedAndSkipped) {
  struct Case {
    const char* wave;
    const char* faultyText;  // quoted in the issue
    Codes pool;              // what still spawns
    float firstPause;
  };
  // A bad count or code loses only that item, and a bad pause becomes 0 while the enemies stay. A
  // mini-wave spawns at most six: of WA#4RU#2ZZ#1PR#1 the first 4 + 2 remain. In PR#2AR#5 the
  // protectors are ordered last before the cut, so five AR and one PR remain, and the pause of 2
  // still counts.
  const Case cases[] = {
      {"WA#xRU#1", "WA#x", {"RU"}, 0},
      {"RU#1WA#", "WA#", {"RU"}, 0},
      {"XX#2WA#1", "XX#2", {"WA"}, 0},
      {"#1WA#1", "#1", {"WA"}, 0},
      {"A#1", "A#1", {}, 0},
      {"WA#1--2,5", "--2,5", {"WA"}, 0},
      {"WA#1--soon", "--soon", {"WA"}, 0},
      {"WA#1--", "--", {"WA"}, 0},
      {"WA#1---1", "---1", {"WA"}, 0},
      {"WA#1--nan", "--nan", {"WA"}, 0},
      {"WA#4RU#2ZZ#1PR#1", "WA#4RU#2ZZ#1PR#1", {"WA", "WA", "WA", "WA", "RU", "RU"}, 0},
      {"PR#2AR#5--2", "PR#2AR#5", {"AR", "AR", "AR", "AR", "AR", "PR"}, 2},
      // A wait longer than a level is cut to the longest one allowed.
      {"WA#1--1e38", "--1e38", {"WA"}, 60},
      {"WA#1--60.5", "--60.5", {"WA"}, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wave);
    const ParsedWave wave = ParseWave(c.wave);
    EXPECT_TRUE(HasIssue(wave.issues, c.faultyText));
    EXPECT_EQ(wave.PoolOrder(), c.pool);
    // What is counted for the wave is exactly what the pool holds.
    EXPECT_EQ(wave.CountEnemiesFrom(0), static_cast<int>(c.pool.size()));
    EXPECT_FLOAT_EQ(wave.miniWaves[0].pause, c.firstPause);
  }
}

TEST(WaveGrammar, IssueNamesMiniWaveAndText) {
  const ParsedWave wave = ParseWave("WA#1__RU#1QQ#1");
  // RU#1 in the same mini-wave raises nothing, so one fault gives one issue. The message counts
  // mini-waves from one.
  ASSERT_EQ(wave.issues.size(), 1u);
  EXPECT_EQ(Describe(wave.issues[0]), "mini-wave 2: unknown enemy code \"QQ\" in \"QQ#1\"");
}

TEST(WaveGrammar, LongTextIsQuotedShortAndIssuesAreListedUpToALimit) {
  std::string crowd;
  // One mini-wave of 2000 items at four characters each makes the 8000 characters named below.
  // Going over the spawn limit is one issue, not one for each enemy too many.
  for (int i = 0; i < 2000; ++i) crowd += "WA#1";
  const ParsedWave wave = ParseWave(crowd);
  ASSERT_EQ(wave.issues.size(), 1u);
  const std::string line = Describe(wave.issues[0]);
  EXPECT_LT(line.size(), 200u) << "a long spawn list is not quoted whole";
  EXPECT_NE(line.find("\"WA#1WA#1"), std::string::npos);
  EXPECT_NE(line.find("(8000 characters)"), std::string::npos);
  // A cut never splits a character written in several bytes.
  const std::string accents(100, 'x');
  // The letter takes two bytes in UTF-8, so the opening quote mark and the whole letter are the
  // first three bytes.
  EXPECT_EQ(QuoteText("\u00e9" + accents).substr(0, 3), "\"\u00e9");
  // The quote mark and 59 letters fill bytes 0 to 59. The two-byte letter would cross the cut, so
  // it is dropped whole and the three-byte ellipsis starts at byte 60.
  EXPECT_EQ(QuoteText(std::string(59, 'x') + "\u00e9" + accents).substr(60, 3), "\u2026");

  std::string faults;
  for (int i = 0; i < 500; ++i) faults += "QQ#1";
  const std::vector<std::string> lines = DescribeAll(ParseWave(faults).issues, "mini-wave", 10);
  // Ten issues are written out and one closing line counts the other 500 - 10 = 490. The single
  // fault below stays under the limit and gets no closing line.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[9], "mini-wave 1: unknown enemy code \"QQ\" in \"QQ#1\"");
  EXPECT_EQ(lines[10], "\u2026 and 490 more");
  EXPECT_EQ(DescribeAll(ParseWave("QQ#1").issues, "mini-wave", 10).size(), 1u);
}

TEST(WaveGrammar, MiniWavesPastTheLimitAreLeftOut) {
  // One mini-wave here and 99999 in the loop make 100000, each with the full six enemies. The
  // first 100 are kept, so the pool holds 600.
  std::string wave = "WA#6";
  for (int i = 1; i < 100000; ++i) wave += "__WA#6";
  const ParsedWave parsed = ParseWave(wave);
  ASSERT_EQ(parsed.miniWaves.size(), static_cast<size_t>(kMaxMiniWavesPerWave));
  EXPECT_EQ(parsed.CountEnemiesFrom(0), 6 * kMaxMiniWavesPerWave) << "the pool stays bounded";
  ASSERT_EQ(parsed.issues.size(), 1u);
  // `part` counts from zero, so this names the first mini-wave left out.
  EXPECT_EQ(parsed.issues[0].part, kMaxMiniWavesPerWave);
  EXPECT_NE(Describe(parsed.issues[0]).find("100000 mini-waves, only the first 100 spawn"),
            std::string::npos);
}

// A device set to German must read "2.5" as two and a half seconds, not fail or read 2.
struct CommaDecimal : std::numpunct<char> {
  // Only the decimal point differs from the classic locale, which is enough to make a stream that
  // follows the global locale misread "2.5".
  char do_decimal_point() const override { return ','; }
};

TEST(WaveGrammar, PausesIgnoreACommaDecimalLocale) {
  // Copied into a string, because later setlocale calls may overwrite the text that the returned
  // pointer refers to.
  const std::string previousC = std::setlocale(LC_ALL, nullptr);
  const bool haveGerman = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_ALL, "de_DE") != nullptr;
  // The locale counts references to the facet and deletes it with the last one, so the bare `new`
  // needs no delete here.
  const std::locale previous =
      std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
  const ParsedWave wave = ParseWave("WA#1--2.5");
  const std::optional<float> delay = ParseDecimal("0.75");
  // Both locales are put back before any check, so the other tests in this process don't inherit
  // them. The C locale comes second, because setting a named global C++ locale also sets the C
  // one.
  std::locale::global(previous);
  std::setlocale(LC_ALL, previousC.c_str());
  EXPECT_TRUE(wave.issues.empty());
  EXPECT_FLOAT_EQ(wave.miniWaves[0].pause, 2.5f);
  EXPECT_EQ(delay, 0.75f);
  // Skipping comes after the checks, so what was tested under the C++ locale still counts where no
  // German locale is installed.
  if (!haveGerman) GTEST_SKIP() << "no German C locale installed; only the C++ locale was changed";
}

TEST(Obstacles, ExampleStringPlacesAllThreeWithoutNarrowingThePortal) {
  // The numbers are column, then row: OS#3#2 is column 3 at x -0.9 and row 2 at y 4.1. The portal
  // becomes no placement; it only sets portalExists, the delay and its columns. Neither obstacle
  // lies on row 3, 5 or 6, which the portal uses, so all six columns stay open.
  const ParsedObstacles parsed = ParseObstacles("OS#3#2__BO#5#1__PO#3");
  EXPECT_TRUE(parsed.issues.empty());
  FieldGrid grid(0.5625f);
  const ObstacleLayout layout = LayOutObstacles(grid, parsed);
  ASSERT_EQ(layout.placements.size(), 2u);
  EXPECT_EQ(layout.placements[0].kind, ObstacleKind::Spikes);
  EXPECT_FLOAT_EQ(layout.placements[0].position.x, -0.9f);
  EXPECT_FLOAT_EQ(layout.placements[0].position.y, 4.1f);
  EXPECT_EQ(layout.placements[1].kind, ObstacleKind::SpeedBoost);
  EXPECT_FLOAT_EQ(layout.placements[1].position.x, 2.7f);
  EXPECT_FLOAT_EQ(layout.placements[1].position.y, 5.8f);
  EXPECT_TRUE(layout.portalExists);
  EXPECT_FLOAT_EQ(layout.delayForPortalRespawn, 3.0f);
  EXPECT_EQ(layout.portalFirstStartColumns.size(), 6u);
  EXPECT_EQ(grid.validEnd1PositionsForPortalX.size(), 6u);
  EXPECT_EQ(grid.validEnd2PositionsForPortalX.size(), 6u);
}

TEST(Obstacles, SpikesOnThePortalRowsRemoveTheirColumn) {
  {
    FieldGrid grid(0.5625f);
    // Row 3 is where the portal starts, so column 2, x -2.7, drops out of the six.
    const ObstacleLayout before = LayOutObstacles(grid, ParseObstacles("OS#2#3__PO#1"));
    EXPECT_EQ(before.portalFirstStartColumns, (std::vector<float>{-4.5f, -0.9f, 0.9f, 2.7f, 4.5f}));
  }
  {
    // Placed after the portal: the first position may still be column 2, a return may not.
    FieldGrid grid(0.5625f);
    // The columns for the first position are taken when the portal's item is reached, so the order
    // of items matters: spikes that come later narrow only the grid's own list.
    const ObstacleLayout after = LayOutObstacles(grid, ParseObstacles("PO#1__OS#2#3"));
    EXPECT_EQ(after.portalFirstStartColumns.size(), 6u);
    EXPECT_EQ(grid.validStartPositionsForPortalX.size(), 5u);
  }
  {
    FieldGrid grid(0.5625f);
    // Row 5 is the portal's first exit row and loses columns 4 and 1, x 0.9 and -4.5. Row 6 is the
    // second and loses column 6, x 4.5. Boosts close a column just as spikes do.
    LayOutObstacles(grid, ParseObstacles("OS#4#5__BO#1#5__OS#6#6"));
    EXPECT_EQ(grid.validEnd1PositionsForPortalX, (std::vector<float>{-2.7f, -0.9f, 2.7f, 4.5f}));
    EXPECT_EQ(grid.validEnd2PositionsForPortalX,
              (std::vector<float>{-4.5f, -2.7f, -0.9f, 0.9f, 2.7f}));
  }
  {
    // On a narrow screen the cells move with the columns and still match.
    FieldGrid grid(0.45f);
    // At this aspect the columns lie closer together, so a cell computed from fixed positions
    // would match no column and remove none.
    LayOutObstacles(grid, ParseObstacles("BO#3#3"));
    EXPECT_EQ(grid.validStartPositionsForPortalX.size(), 5u);
  }
}

TEST(Obstacles, BadItemsAreReportedAndSkipped) {
  // Columns run from 1 to 6, and boosts have only five rows, so BO#2#6 is out of range. PO#fast
  // still makes a portal, which turns the well-formed PO#2 into a second one that is refused. With
  // OS#1#1 that leaves two items from nine.
  const ParsedObstacles parsed =
      ParseObstacles("OS#7#1__OS#0#3__BO#2#6__OS#x#2__BO#3__XX#1#1__PO#fast__PO#2__OS#1#1");
  for (const char* text :
       {"OS#7#1", "OS#0#3", "BO#2#6", "OS#x#2", "BO#3", "XX#1#1", "PO#fast", "PO#2"}) {
    EXPECT_TRUE(HasIssue(parsed.issues, text)) << text;
  }
  ASSERT_EQ(parsed.items.size(), 2u);
  EXPECT_EQ(parsed.items[0].kind, ObstacleKind::Portal);
  EXPECT_FLOAT_EQ(parsed.items[0].portalDelay, 1.0f);  // the default when the delay is bad
  EXPECT_EQ(parsed.items[1].column, 1);
  EXPECT_TRUE(ParseObstacles("").items.empty());
  EXPECT_TRUE(ParseObstacles("").issues.empty());
}

TEST(Obstacles, APortalDelayLongerThanALevelIsCut) {
  const ParsedObstacles parsed = ParseObstacles("PO#1e38");
  ASSERT_EQ(parsed.items.size(), 1u);
  // The portal is kept and only its delay is cut. Exactly 60 s is allowed and raises no issue, as
  // the last check shows.
  EXPECT_FLOAT_EQ(parsed.items[0].portalDelay, kMaxWaitSeconds);
  ASSERT_EQ(parsed.issues.size(), 1u);
  EXPECT_NE(Describe(parsed.issues[0], "item").find("longer than 60 s"), std::string::npos);
  EXPECT_TRUE(ParseObstacles("PO#60").issues.empty());
}

TEST(Obstacles, OneFieldObjectPerCell) {
  // Spikes and boost rows share their heights, so a boost can land on a spikes cell too.
  FieldGrid grid(0.5625f);
  // Items count from zero. Item 0 takes the first cell and turns away item 1; item 2 takes the
  // second and turns away items 3 and 4. The thousand repeats all meet item 0, so 3 + 1000 = 1003
  // are skipped.
  std::string items = "OS#1#1__BO#1#1__OS#2#3__BO#2#3__OS#2#3";
  for (int i = 0; i < 1000; ++i) items += "__OS#1#1";
  const ObstacleLayout layout = LayOutObstacles(grid, ParseObstacles(items));
  ASSERT_EQ(layout.placements.size(), 2u);
  EXPECT_EQ(layout.placements[1].part, 2);
  ASSERT_EQ(layout.skipped.size(), 1003u);
  EXPECT_EQ(layout.skipped[0].item.part, 1);
  EXPECT_EQ(layout.skipped[0].heldBy, 0);
  EXPECT_EQ(layout.skipped[1].heldBy, 2);
  EXPECT_EQ(layout.skipped.back().heldBy, 0);
  EXPECT_EQ(grid.takenCells.size(), 2u);
  // Column 2 was asked for three times on the portal's start row but is removed once.
  EXPECT_EQ(grid.validStartPositionsForPortalX.size(), 5u);
}

TEST(FieldGrid, ColumnsFollowTheScreenAspect) {
  struct Case {
    float aspect;
    float outer, middle, inner;
  };
  // The outer column lies at eight times the aspect, 0.5 * 8 = 4.0, and stops growing at 4.5; the
  // others lie at 0.6 and 0.2 of it. An aspect of 0 gives the full width, since all columns would
  // otherwise fall on x 0.
  const Case cases[] = {{0.5f, 4.0f, 2.4f, 0.8f},
                        {0.5625f, 4.5f, 2.7f, 0.9f},
                        {0.75f, 4.5f, 2.7f, 0.9f},
                        {0.0f, 4.5f, 2.7f, 0.9f}};  // a camera not set up yet
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aspect);
    const FieldGrid grid(c.aspect);
    const std::array<float, 6> expected{-c.outer, -c.middle, -c.inner, c.inner, c.middle, c.outer};
    for (size_t i = 0; i < expected.size(); ++i)
      EXPECT_NEAR(grid.spawnPositionsForEnemiesX[i], expected[i], 1e-5f);
    EXPECT_EQ(grid.validStartPositionsForPortalX.size(), 6u);
  }
  // Rows are 1.7 apart going down: row 7 is 5.8 - 6 * 1.7 = -4.4, and boost row 5 is 5.8 - 4 * 1.7
  // = -1.0.
  EXPECT_FLOAT_EQ(FieldGrid::ObstacleRowY(1), 5.8f);
  EXPECT_FLOAT_EQ(FieldGrid::ObstacleRowY(7), -4.4f);
  EXPECT_FLOAT_EQ(FieldGrid::BoostRowY(1), 5.8f);
  EXPECT_FLOAT_EQ(FieldGrid::BoostRowY(5), -1.0f);
}

TEST(LevelFile, ReadsEntriesByPositionAndSkipsFaultyOnes) {
  // The children's names don't matter: the first three are waves, the fourth is the obstacles, and
  // a fifth is ignored.
  const char* xml = R"(<Levels>
  <Level id="2"><A>WA#1</A><B> RU#1 </B><C>ZZ#1</C><D>OS#1#1</D><E>extra</E></Level>
  <Level><A>WA#9</A></Level>
  <Level id="two"><A>WA#9</A></Level>
  <Level id="3"><A>WA#2</A></Level>
  <Level id="2"><A>CH#1</A><B/><C/><D/></Level>
</Levels>)";
  const LevelDocument document = LoadLevelFile(xml);
  ASSERT_TRUE(document.parsed);
  // The two entries without a numeric id are left out. The second one with id 2 stays in the list,
  // but Find doesn't reach it.
  ASSERT_EQ(document.entries.size(), 3u);
  const LevelEntry* two = document.Find(2);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(two->waves[0], "WA#1");  // the first entry with the id wins
  // The spaces around the text in the file are trimmed.
  EXPECT_EQ(two->waves[1], "RU#1");
  EXPECT_EQ(two->obstacles, "OS#1#1");
  EXPECT_EQ(two->line, 2);

  // Only the two unusable ids and the short level 3 are reported; the extra child and the repeated
  // id are not.
  ASSERT_EQ(document.diagnostics.size(), 3u);
  EXPECT_NE(document.diagnostics[0].find("line 3"), std::string::npos);
  EXPECT_NE(document.diagnostics[0].find("no \"id\""), std::string::npos);
  EXPECT_NE(document.diagnostics[0].find("<Level><A>WA#9</A></Level>"), std::string::npos);
  EXPECT_NE(document.diagnostics[1].find("id \"two\""), std::string::npos);
  EXPECT_NE(document.diagnostics[2].find("level 3 has 1 of 4"), std::string::npos);

  const LevelEntry* three = document.Find(3);
  ASSERT_NE(three, nullptr);
  EXPECT_EQ(three->waves[0], "WA#2");
  // Children that are missing read as empty text, so a short entry can still be found and used.
  EXPECT_EQ(three->waves[2], "");
  EXPECT_EQ(three->obstacles, "");
}

// `depth` elements inside each other, the innermost holding `text`.
std::string Nested(int depth, const std::string& text) {
  std::string xml;
  for (int i = 0; i < depth; ++i) xml += "<n>";
  xml += text;
  for (int i = 0; i < depth; ++i) xml += "</n>";
  return xml;
}

TEST(LevelFile, NestingTooDeepRefusesTheFileWithItsLine) {
  const std::string entry = "<Level id=\"1\"><W>";
  const std::string rest = "</W><W>WA#1</W><W>WA#1</W><O/></Level>";
  struct Case {
    int depth;  // elements inside the first wave's element
    bool readable;
  };
  // The root, the level and the wave element take three levels.
  for (const Case c : {Case{100000, false}, Case{62, false}, Case{61, true}}) {
    SCOPED_TRACE(c.depth);
    const std::string xml = "<Levels>\n\n" + entry + Nested(c.depth, "WA#1") + rest + "\n</Levels>";
    const LevelDocument document = LoadLevelFile(xml);
    EXPECT_EQ(document.parsed, c.readable);
    if (c.readable) {
      ASSERT_NE(document.Find(1), nullptr);
      EXPECT_EQ(document.Find(1)->waves[0], "WA#1") << "the text of every descendant";
      continue;
    }
    ASSERT_EQ(document.diagnostics.size(), 1u);
    EXPECT_EQ(document.diagnostics[0],
              "level file is not readable XML (elements nested more than 64 deep at line 3); "
              "no level can be loaded");
  }
}

TEST(LevelFile, LinesAndQuotesHoldInALargeFile) {
  std::string xml = "<Levels>\n";
  for (int i = 0; i < 20000; ++i) xml += "<!-- filler -->\n";
  xml += "<Level id=\"7\"><a>WA#1</a><b/><c/><d/></Level>\n";
  xml += "<Level><a>" + std::string(1 << 20, 'x') + "</a></Level>\n</Levels>";
  const LevelDocument document = LoadLevelFile(xml);
  ASSERT_NE(document.Find(7), nullptr);
  EXPECT_EQ(document.Find(7)->line, 20002);
  ASSERT_EQ(document.diagnostics.size(), 1u);
  EXPECT_NE(document.diagnostics[0].find("line 20003"), std::string::npos);
  EXPECT_LT(document.diagnostics[0].size(), 200u) << "a faulty element is quoted, not printed";
}

TEST(LevelFile, ResolveReportsWhatCannotBePlayed) {
  std::vector<std::string> diagnostics;
  // The text breaks off inside the first wave. Both the file and the level asked for are reported,
  // since what was read before the break isn't used.
  EXPECT_FALSE(ResolveLevel("<Levels><Level id=\"1\"><A>WA#1", 1, diagnostics));
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_NE(diagnostics[0].find("not readable XML"), std::string::npos);
  EXPECT_NE(diagnostics[1].find("level 1 has no usable entry"), std::string::npos);

  diagnostics.clear();
  EXPECT_FALSE(ResolveLevel("", 4, diagnostics));
  EXPECT_FALSE(diagnostics.empty());

  diagnostics.clear();
  const char* xml = "<L><E id=\"5\"><a>WA#1</a><b>WA#2</b><c>WA#3</c><d/></E></L>";
  // The file itself is readable here, so the one message is about the level.
  EXPECT_FALSE(ResolveLevel(xml, 6, diagnostics));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0].find("level 6"), std::string::npos);

  diagnostics.clear();
  // The root and the entry have other names here than in the tests above, and the level still
  // resolves without a message.
  const std::optional<LevelEntry> five = ResolveLevel(xml, 5, diagnostics);
  ASSERT_TRUE(five);
  EXPECT_EQ(five->waves[2], "WA#3");
  EXPECT_TRUE(diagnostics.empty());
}

}  // namespace
}  // namespace ht
