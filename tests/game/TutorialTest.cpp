// The lesson driver: the tutorial file, the saved progress, lesson places and chaining, the
// overlay's locks on the interface and the free-first-time price.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/core/Log.h"
#include "engine/scene/JsonWriter.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"
#include "game/tutorial/TutorialProgress.h"
#include "game/tutorial/TutorialReport.h"
#include "tests/game/TutorialScenario.h"

namespace ht::test {
namespace {

// Gives the raw stored text rather than a parsed form, so the tests below can check item order and
// exact spelling. The key is the one the scenario fills from Options::saved before the scene
// loads.
std::string Saved(TutorialScenario& level) {
  return level.game.store().GetString("Tutorial");
}

// Each row gives a saved string, the items it must parse to in order, and whether the parser must
// report an issue.
TEST(TutorialProgressTest, OnlyTrueExactlyIsDoneAndDamageNeverLosesADoneLevel) {
  struct Case {
    const char* saved;
    std::vector<std::pair<int, bool>> items;
    bool reported;
  };
  // A wrongly cased or padded "True" counts as not done but raises no issue. In
  // "1#True__x#True_5_7#False" the empty piece, the id that is no number and the item without '#'
  // are dropped, leaving 1 and 7. When level 3 appears as False and later as True, it keeps its
  // first position and becomes done. 99999999999 does not fit a 32-bit int, so that item is
  // dropped while level 2 survives.
  const Case cases[] = {
      {"1#True_3#False_4#True", {{1, true}, {3, false}, {4, true}}, false},
      {"1#true_3#TRUE_4#True ", {{1, false}, {3, false}, {4, false}}, false},
      {"1#True__x#True_5_7#False", {{1, true}, {7, false}}, true},
      {"3#False_1#True_3#True", {{3, true}, {1, true}}, true},
      {"", {}, true},
      {"99999999999#True_2#True", {{2, true}}, true},
  };
  for (const Case& c : cases) {
    const ParsedProgress parsed = ParseProgress(c.saved);
    EXPECT_EQ(parsed.dictionary.items(), c.items) << c.saved;
    // Compares just whether anything was reported, so the wording and number of issues can change
    // without touching the table.
    EXPECT_EQ(!parsed.issues.empty(), c.reported) << c.saved;
  }
  // Written back in the saved order, each item once.
  EXPECT_EQ(ProgressString(ParseProgress("3#False_1#True_3#True").dictionary), "3#True_1#True");
}

TEST(TutorialProgressTest, AHugeSavedStringIsReadOnlyUpToItsBounds) {
  std::string saved;
  // The ids are all different, so merging duplicates cannot lower the count. The exact size
  // expected below also means the byte bound must leave room for kMaxProgressItems items of this
  // length.
  for (size_t i = 0; i < kMaxProgressItems + 50; ++i) saved += std::to_string(i) + "#True_";
  const ParsedProgress parsed = ParseProgress(saved);
  EXPECT_EQ(parsed.dictionary.items().size(), kMaxProgressItems);
  EXPECT_FALSE(parsed.issues.empty());
  // Separators alone, three times the byte bound: there is no item to count here, yet the string
  // must still raise an issue.
  EXPECT_FALSE(ParseProgress(std::string(kMaxProgressBytes * 3, '_')).issues.empty());
}

// The child elements are named a to h and carry no meaning by name; their order decides which
// field they fill, and a ninth child is ignored. The entry with id "x" is dropped whole, which
// leaves two nodes from three entries.
TEST(TutorialFileTest, EntriesAreReadByPositionAndFaultsAreReported) {
  const ParsedTutorialFile file = ParseTutorialFile(
      "<r><e id=\"1\"><a>RegularZombie</a><b/><c>WA#3</c><d>W2</d><e>W3</e><f>OS#3#4</f>"
      "<g>BeforeStartWaves</g><h/><extra>ignored</extra></e>"
      "<e id=\"x\"><a>Child</a></e>"
      "<e id=\"5\"><a>Dance</a><b>Child</b></e></r>",
      "t.xml");
  // These two checks are fatal because the lines after them index nodes[0] and nodes[1].
  ASSERT_TRUE(file.readable);
  ASSERT_EQ(file.nodes.size(), 2u);
  const TutorialNode& first = file.nodes[0];
  EXPECT_EQ(first.level, 1);
  EXPECT_EQ(first.unlockable, "RegularZombie");
  EXPECT_EQ(first.unlockable2, "");
  EXPECT_EQ(first.wave1, "WA#3");
  EXPECT_EQ(first.wave3, "W3");
  EXPECT_EQ(first.obstacles, "OS#3#4");
  EXPECT_EQ(first.currentPlace, "BeforeStartWaves");
  // A freshly read node starts with its first lesson as the current one; the chaining tests watch
  // this field move on to the second.
  EXPECT_EQ(first.currentUnlockable, "RegularZombie");
  EXPECT_EQ(file.nodes[1].level, 5);
  // This entry stops after its second child, so its waves stay empty instead of the entry being
  // rejected.
  EXPECT_EQ(file.nodes[1].wave1, "");
  // The bad id, the short entry, the unknown lesson, its unknown places.
  EXPECT_GE(file.issues.size(), 4u);
  // An unclosed element makes the whole file unreadable, unlike a faulty entry, which costs at
  // most itself.
  EXPECT_FALSE(ParseTutorialFile("<r><e id=\"1\">", "t.xml").readable);
}

TEST(TutorialLoadTest, AFirstStartWritesEveryEntryNotDoneOnceInFileOrder) {
  struct Case {
    std::vector<int> ids;
    const char* written;
  };
  const Case cases[] = {
      {{1, 3, 4}, "1#False_3#False_4#False"},
      // The first item is always level 1's.
      {{2, 4}, "1#False_4#False"},
  };
  // Options::saved is left unset, so the scenario stores no progress and the load itself has to
  // create the string.
  for (const Case& c : cases) {
    TutorialScenario::Options o;
    for (int id : c.ids) o.entries.push_back({.id = id, .lesson = "RunningZombie"});
    TutorialScenario level(o);
    ASSERT_TRUE(level.loaded);
    EXPECT_EQ(Saved(level), c.written);
    // The new string must already be flushed, not merely set, when loading ends.
    EXPECT_FALSE(level.game.store().HasUnsavedChanges());
    // Taken after the first load, so the repeated LoadXML is measured alone: the same text and the
    // same flush count mean that it found the string and wrote nothing.
    const int flushes = level.game.store().FlushCount();
    level.tutorial().LoadXML();
    EXPECT_EQ(Saved(level), c.written);
    EXPECT_EQ(level.game.store().FlushCount(), flushes) << "a saved string is not rewritten";
  }
}

// The entry's wave is "WA#3" while the scenario's level file says "WA#1", so the wave in use shows
// which source won. Level 1 is saved as done, hence tutorialLevel is -1 and no lesson may run.
TEST(TutorialLoadTest, ADoneLevelPlaysFromTheLevelFileAndSavesNothingWhenWon) {
  TutorialScenario level(
      {.entries =
           {{.id = 1, .lesson = "RegularZombie", .wave1 = "WA#3", .place = "BeforeStartWaves"},
            {.id = 3, .lesson = "ObstacleSpikes"}},
       .saved = "1#True_3#False"});
  ASSERT_TRUE(level.loaded);
  EXPECT_EQ(level.manager().tutorialLevel, -1);
  EXPECT_EQ(level.manager().waves[0], "WA#1") << "the level file's wave";
  EXPECT_EQ(level.manager().tutorialUnlockable, "");
  EXPECT_EQ(level.canvas().tutorialPresent, 0);
  ASSERT_TRUE(level.StartPlay());
  EXPECT_TRUE(level.game.RunUntil([&] { return level.manager().currentWave == 1; }, 8));
  EXPECT_EQ(level.tutorial().RunningLesson(), "");
  level.canvas().ShowLevelCompleted();
  // Leaves time for a save set off by the completed screen to happen before the string is
  // compared.
  level.game.Seconds(4);
  EXPECT_EQ(Saved(level), "1#True_3#False");
}

// The saved order 4, 1, 3 is neither sorted nor the file's order, so a string rebuilt from either
// would fail the comparison.
TEST(TutorialLoadTest, SavingChangesOnlyTheWonLevelsItemAndKeepsTheOrder) {
  TutorialScenario level({.entries = {{.id = 1, .lesson = "RunningZombie"},
                                      {.id = 3, .lesson = "RunningZombie"},
                                      {.id = 4, .lesson = "RunningZombie"}},
                          .saved = "4#False_1#True_3#False"});
  ASSERT_TRUE(level.loaded);
  // The scene runs level 1, the first entry's id, yet item 3 changes: the argument picks the item,
  // not the level being played.
  level.tutorial().SaveTutorial(3);
  EXPECT_EQ(Saved(level), "4#False_1#True_3#True");
  EXPECT_FALSE(level.game.store().HasUnsavedChanges());
}

// "garbage" is dropped, and of the two items for level 3 the done one wins. Levels 1 and 4 are
// then absent from the saved string.
TEST(TutorialLoadTest, ADamagedStringIsRepairedWithoutLosingADoneLevel) {
  TutorialScenario level({.entries = {{.id = 1, .lesson = "RunningZombie"},
                                      {.id = 3, .lesson = "RunningZombie"},
                                      {.id = 4, .lesson = "RunningZombie"}},
                          .saved = "garbage_3#True_3#False"});
  ASSERT_TRUE(level.loaded);
  EXPECT_TRUE(Log::Contains("saved progress"));
  EXPECT_EQ(level.manager().tutorialLevel, 1) << "level 1 is not known done";
  level.tutorial().SaveTutorial(1);
  // The surviving item keeps its place at the front, and the levels the string lacked follow in
  // the file's order, with level 1 now done.
  EXPECT_EQ(Saved(level), "3#True_1#True_4#False");
}

// rawFile hands the text over as it stands instead of building entries. Writing progress here
// would record levels that were never read, so the key must not even exist.
TEST(TutorialLoadTest, WithoutAReadableFileNoLevelHasLessonsAndNothingIsWritten) {
  for (const char* file : {"<Tutorials><T id=\"1\">", ""}) {
    TutorialScenario level({.rawFile = true, .file = file});
    ASSERT_TRUE(level.loaded);
    EXPECT_EQ(level.manager().tutorialLevel, -1) << file;
    EXPECT_FALSE(level.game.store().HasKey("Tutorial")) << file;
  }
}

// Runs on a bare Tutorial without a scene. The prices are static and outlive the test, so they are
// reset both before and after it.
TEST(TutorialPriceTest, ReturnOriginalPriceIfNeededPutsBackOnlyANamedPrice) {
  GlobalVariables::ResetForAppStart();
  Tutorial tutorial;
  // 77 differs from every price set below, so seeing it in price_Bomb proves that the restore took
  // place.
  tutorial.originalPrice = 77;
  GlobalVariables::price_Bomb = 0;
  tutorial.ReturnOriginalPriceIfNeeded();
  EXPECT_EQ(GlobalVariables::price_Bomb, 0) << "no code, no change";

  // The code names the price to restore. Restoring also clears the code, which is what makes the
  // next call harmless to a price changed since.
  tutorial.powerUpWithChangedPrice = "BO";
  tutorial.ReturnOriginalPriceIfNeeded();
  EXPECT_EQ(GlobalVariables::price_Bomb, 77);
  EXPECT_EQ(tutorial.powerUpWithChangedPrice, "");
  GlobalVariables::price_Bomb = 5;
  tutorial.ReturnOriginalPriceIfNeeded();
  EXPECT_EQ(GlobalVariables::price_Bomb, 5) << "a second call changes nothing";

  // A code that names no price must leave the prices checked here as they were: 5 as set above,
  // and 40 from the reset.
  tutorial.powerUpWithChangedPrice = "XX";
  tutorial.ReturnOriginalPriceIfNeeded();
  EXPECT_EQ(GlobalVariables::price_Bomb, 5);
  EXPECT_EQ(GlobalVariables::price_Laser, 40);
  GlobalVariables::ResetForAppStart();
}

TEST(TutorialTextsTest, TheLessonTextsStandAsTheGameShowsThem) {
  EXPECT_EQ(Tutorial::TutorialTexts[0], "Tap on the zombie to kill it.");
  EXPECT_EQ(Tutorial::TutorialTexts[2], "Tap on the coin to collect it\nbefore it disappears.");
  EXPECT_EQ(Tutorial::TutorialTexts[14],
            "Meet the Trash Can Zombie.\nSlide upwards to remove the\ntrash can, then tap\nor "
            "slide to kill it.");
  EXPECT_EQ(Tutorial::TutorialTexts[19],
            "Meet the Zombie Protector.\nIt casts shields on others,\ntap them repeatedly\nto "
            "weaken it and remove\nthe shields.");
  // A line that starts with a space stands off-centre in the panel.
  for (size_t i = 0; i < Tutorial::TutorialTexts.size(); ++i) {
    const std::string& text = Tutorial::TutorialTexts[i];
    // Steps through the start of each line. In text 2 the first line is 29 characters long, so the
    // starts are 0 and 30. A blank line passes, as its first character is the line break, and a
    // text ending in a break stops the loop before anything is read past the end.
    for (size_t line = 0; line < text.size();) {
      EXPECT_NE(text[line], ' ') << "text " << i << ", line at " << line;
      const size_t end = text.find('\n', line);
      if (end == std::string::npos) break;
      line = end + 1;
    }
  }
  EXPECT_EQ(Tutorial::TutorialTexts[20],
            "This is a portal.\nIt teleports zombies near you.\n\nTap to continue");
  // Every power's lesson says it is free once.
  for (int i : {5, 9, 10, 13, 15, 16})
    EXPECT_TRUE(
        Tutorial::TutorialTexts[static_cast<size_t>(i)].ends_with("It's free the first time."))
        << i;
}

// A kill lesson at "ResolveWaves" held until its zombie dies.
struct Chain {
  // Where the second lesson is to be held; the first is at "ResolveWaves" in each case.
  const char* place2;
  // Whether the second lesson must already be running once the first reports its end.
  bool secondAtOnce;
  // The value expected in continueWithWave at that same moment.
  bool continueAfterFirst;
};

TEST(TutorialChainTest, TheSecondLessonStartsAtOnceOnlyAfterAResolveWavesFirst) {
  const Chain cases[] = {
      {"ResolveWaves", true, false},
      {"Superpower", true, true},
      {"BeforeStartWaves", false, false},
  };
  for (const Chain& c : cases) {
    SCOPED_TRACE(c.place2);
    TutorialScenario level(LessonEntry{.id = 2,
                                       .lesson = "RunningZombie",
                                       .lesson2 = "ArmorZombie",
                                       .wave1 = "RU#1--1__AR#1--1__WA#1",
                                       .place = "ResolveWaves",
                                       .place2 = c.place2});
    ASSERT_TRUE(level.StartPlay());
    ASSERT_TRUE(level.UntilText());
    // The runner comes first in wave1, so it is looked up at index 0 of the spawned enemies.
    Enemy& runner = level.Zombie(0);
    level.game.Frames(70);
    // The position is read after the wait, not before it, because the zombie may have moved in
    // those frames.
    level.Tap(level.Position(runner));
    // Up to the frame the runner's lesson sees its goal met and reports its end.
    ASSERT_TRUE(level.game.RunUntil(
        [&] { return level.tutorial().currentTutorial.currentUnlockable != "RunningZombie"; }, 2));
    EXPECT_EQ(level.tutorial().currentTutorial.currentUnlockable, "ArmorZombie");
    // The current entry has moved on to the second lesson in all three cases, but RunningLesson
    // follows it just when that lesson starts at once; for "BeforeStartWaves" it still names the
    // first.
    EXPECT_EQ(level.tutorial().RunningLesson(), c.secondAtOnce ? "ArmorZombie" : "RunningZombie");
    EXPECT_EQ(level.tutorial().continueWithWave, c.continueAfterFirst);
    // With a second lesson still to come, the end of the first must not mark the whole tutorial as
    // done.
    EXPECT_FALSE(level.tutorial().tutorialDone);
  }
}

TEST(TutorialChainTest, APowerUpsLessonThenABeforeStartWavesOneStartsWithThePlayButton) {
  TutorialScenario level(LessonEntry{.id = 4,
                                     .lesson = "MightyFinger",
                                     .lesson2 = "ObstacleSpikes",
                                     .obstacles = "OS#3#4",
                                     .place = "PowerUps",
                                     .place2 = "BeforeStartWaves"});
  // Opens the popup without pressing play, since the first lesson takes place inside it; StartPlay
  // would press the button and close the popup.
  ASSERT_TRUE(level.OpenPopup());
  ASSERT_TRUE(level.UntilText(3));
  EXPECT_EQ(level.tutorial().RunningLesson(), "MightyFinger");
  ASSERT_TRUE(level.Press(std::string(TutorialScenario::kPopup) +
                          "/AnimationHolder/Buttons/ButtonMightyFinger"));
  ASSERT_TRUE(level.UntilNoLesson(2));
  EXPECT_EQ(level.tutorial().currentTutorial.currentPlace, "BeforeStartWaves");
  // Between the two lessons nothing runs: the second is already current but waits for the play
  // button pressed next.
  EXPECT_EQ(level.tutorial().RunningLesson(), "");
  ASSERT_TRUE(level.Press(TutorialScenario::kPlay));
  ASSERT_TRUE(level.game.RunUntil([&] { return !level.tutorial().RunningLesson().empty(); }, 4));
  EXPECT_EQ(level.tutorial().RunningLesson(), "ObstacleSpikes");
  EXPECT_FALSE(level.Active("Canvas/WaveTitleHolder")) << "no wave title before the lesson";
}

TEST(TutorialOverlayTest, WhileATextShowsThePauseCoinsAndOtherSuperpowersAreLocked) {
  TutorialScenario level(LessonEntry{.id = 2, .lesson = "RunningZombie", .wave1 = "RU#1__WA#1"});
  ASSERT_TRUE(level.StartPlay());
  // The header's coin counter is a plain label here; it has no button to lock.
  const char* locked[] = {"Canvas/Header/ButtonPause", "Canvas/SuperpowersHolder/ButtonBomb",
                          "Canvas/SuperpowersHolder/ButtonLaser",
                          "Canvas/SuperpowersHolder/ButtonSlow"};
  ASSERT_TRUE(level.UntilText());
  EXPECT_EQ(level.tutorial().ShownText(), Tutorial::TutorialTexts[4]);
  EXPECT_TRUE(level.Active("TutorialHolder/Highlight"));
  EXPECT_TRUE(level.Active("TutorialHolder/HandHolder"));
  for (const char* path : locked) EXPECT_FALSE(level.Interactable(path)) << path;
  // The result of the press is ignored on purpose; what counts is that the pause popup stays
  // closed.
  level.Press("Canvas/Header/ButtonPause");
  EXPECT_FALSE(level.Active("Canvas/Popups/PausePopup")) << "the pause button does not react";

  level.game.Frames(70);
  level.Tap(level.Position(level.Zombie(0)));
  // The text clears once the tapped runner meets the lesson's goal, and the same paths are then
  // checked again, so a lock left behind by the overlay shows up here.
  ASSERT_TRUE(level.game.RunUntil([&] { return level.tutorial().ShownText().empty(); }, 2));
  for (const char* path : locked) EXPECT_TRUE(level.Interactable(path)) << path;
  EXPECT_FALSE(level.Active("TutorialHolder/Highlight"));
  EXPECT_FALSE(level.Active("TutorialHolder/HandHolder"));
}

// No lesson goes by this name, so the driver has to log the problem and finish rather than hold
// the wave back forever.
TEST(TutorialOverlayTest, AnUnknownLessonEndsAtOnceAndTheWaveComes) {
  TutorialScenario level(LessonEntry{.id = 2, .lesson = "Juggling", .wave1 = "WA#2"});
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.game.RunUntil([&] { return level.manager().currentWave == 1; }, 8));
  EXPECT_TRUE(level.tutorial().tutorialDone);
  EXPECT_TRUE(Log::Contains("cannot go on"));
  // Two zombies prove that the entry's "WA#2" is played, as the level file's "WA#1" would bring
  // one.
  EXPECT_TRUE(level.game.RunUntil([&] { return level.game.ActiveZombies().size() == 2; }, 3));
}

TEST(TutorialReportTest, TheReportNamesTheRunningLessonAndItsTextOrNull) {
  TutorialScenario level(LessonEntry{.id = 2, .lesson = "RunningZombie", .wave1 = "RU#1__WA#1"});
  // Each call writes into a new stream, so it reflects the state at that moment. The object is
  // opened and closed here because WriteTutorialReport adds its fields to one already begun.
  auto report = [&] {
    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject();
    WriteTutorialReport(json, level.manager());
    json.EndObject();
    return out.str();
  };
  // The scene is loaded but play has not started, so both fields must be a bare null, not a quoted
  // string.
  EXPECT_NE(report().find("\"lesson\": null"), std::string::npos) << report();
  EXPECT_NE(report().find("\"tutorialText\": null"), std::string::npos) << report();
  ASSERT_TRUE(level.StartPlay());
  ASSERT_TRUE(level.UntilText());
  EXPECT_NE(report().find("\"lesson\": \"RunningZombie\""), std::string::npos) << report();
  // The search text has no closing quote because the lesson's text goes on after it. The doubled
  // backslash matches the line break as JSON escapes it, a backslash followed by n.
  EXPECT_NE(report().find("\"tutorialText\": \"Meet the Zombie Runner,\\nit's very fast."),
            std::string::npos)
      << report();
}

}  // namespace
}  // namespace ht::test
