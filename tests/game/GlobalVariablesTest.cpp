/*
 * Checks how the game's global state is loaded from the saved store, repaired where it is damaged,
 * changed by the game and kept across scene loads. Loading happens in CreateGameState, so tests of
 * saved data fill the Scenario's store first and compare the static fields with the store
 * afterwards. Flush counts and the unsaved-changes flag show whether a value was really written
 * out, and log lines show whether a repair or a warning took place. Level progress is one string
 * of 60 entries joined by "#", in which "-1" is a locked level, "0" an open one and 1 to 3 a
 * completed one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/LaunchRequest.h"
#include "engine/ui/Text.h"
#include "game/state/GlobalVariables.h"
#include "game/state/LevelProgress.h"
#include "game/state/PrefKeys.h"
#include "tests/game/Scenario.h"

namespace ht {
namespace {

using test::Scenario;

// Both keys are turned into std::string once, the form in which the tests hand keys to the store.
const std::string kAllLevels(PrefKeys::kAllLevels);
const std::string kMoney(PrefKeys::kMoney);

// Joins count copies without a separator at the end: Repeat("-1", 2) gives "-1#-1". Callers add
// the "#" between two parts themselves.
std::string Repeat(const std::string& entry, int count) {
  std::vector<std::string> entries(static_cast<size_t>(count), entry);
  return LevelProgress::Join(entries);
}

// Counts lines, not matches, so a line that holds the text twice counts once.
int LinesContaining(std::string_view text) {
  int n = 0;
  for (const std::string& line : Log::Lines())
    if (line.find(text) != std::string::npos) ++n;
  return n;
}

TEST(GlobalVariables, FirstStartWritesDefaultsAndFlushes) {
  Scenario game;
  game.CreateGameState();

  // Written out without LevelProgress::Join, so the separator and the number of entries are
  // checked independently of it: one open level and 59 locked ones.
  std::string expected = "0";
  for (int i = 0; i < 59; ++i) expected += "#-1";
  EXPECT_EQ(game.store().GetString(kAllLevels), expected);
  EXPECT_EQ(GlobalVariables::allLevels, expected);
  EXPECT_EQ(GlobalVariables::levels.size(), 60u);
  EXPECT_EQ(GlobalVariables::numberOfUnlockedWorlds, 1);
  ASSERT_TRUE(game.store().HasKey(kMoney));
  // The fallback of -1 tells a stored 0 from a missing value.
  EXPECT_EQ(game.store().GetInt(kMoney, -1), 0);
  for (std::string_view key : PrefKeys::kUnlockedInLoadOrder) {
    ASSERT_TRUE(game.store().HasKey(std::string(key))) << key;
    EXPECT_EQ(game.store().GetInt(std::string(key), -1), 0) << key;
  }
  EXPECT_FALSE(game.store().HasUnsavedChanges());
  EXPECT_EQ(game.store().FlushCount(), 8) << "progress, coins and each of the six flags";
  EXPECT_EQ(game.runtime().clock().targetFrameRate(), 60);
  EXPECT_EQ(LinesContaining("repaired"), 0);
}

TEST(GlobalVariables, LoadsSavedValuesAndWritesOnlyMissingKeys) {
  Scenario game;
  // 20 completed and 40 locked entries make the full 60, so nothing here needs repair.
  const std::string saved = Repeat("3", 20) + "#" + Repeat("-1", 40);
  game.store().SetString(kAllLevels, saved);
  game.store().SetInt(kMoney, 120);
  game.store().SetInt("Unlocked_Bomb", 1);
  game.store().Save();
  // Taken after the test's own Save, so that only flushes made while loading are counted.
  const int flushesBefore = game.store().FlushCount();

  game.CreateGameState();
  EXPECT_EQ(GlobalVariables::allLevels, saved);
  EXPECT_EQ(GlobalVariables::money, 120);
  EXPECT_EQ(GlobalVariables::unlocked_Bomb, 1);
  EXPECT_EQ(GlobalVariables::unlocked_Laser, 0);
  EXPECT_EQ(game.store().GetInt("Unlocked_Laser", -1), 0);
  EXPECT_EQ(game.store().FlushCount() - flushesBefore, 5) << "only the five absent flags";
  EXPECT_EQ(game.store().GetString(kAllLevels), saved) << "a sound string is not rewritten";
  // Level 20 is completed but the first level of world 2 is still "-1" in this save.
  EXPECT_EQ(GlobalVariables::numberOfUnlockedWorlds, 1);
}

TEST(GlobalVariables, UnlockedWorldsCountFirstLevelsThatAreNotLocked) {
  struct Case {
    std::string at20, at40;
    int worlds;
  };
  // Entries 20 and 40 are the first levels of worlds 2 and 3. The last case has world 2 locked and
  // world 3 open and expects 2: open worlds are counted, not the highest one reached.
  const Case cases[] = {{"0", "-1", 2}, {"-1", "-1", 1}, {"2", "0", 3}, {"-1", "1", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at20 + " " + c.at40);
    Scenario game;
    std::vector<std::string> entries(60, "-1");
    entries[0] = "3";
    entries[20] = c.at20;
    entries[40] = c.at40;
    game.store().SetString(kAllLevels, LevelProgress::Join(entries));
    game.CreateGameState();
    EXPECT_EQ(GlobalVariables::numberOfUnlockedWorlds, c.worlds);
  }
}

TEST(GlobalVariables, DamagedProgressIsRepairedSavedAndLoggedOnce) {
  const std::string locked59 = Repeat("-1", 59);
  struct Case {
    const char* what;
    std::string saved;
    std::vector<std::string> expectedFirst;  // the rest must be "-1"
  };
  // A missing or unusable entry becomes "0" if the level before it is completed and "-1"
  // otherwise. In "3#2#1" the third level is completed, so the fourth opens; in "3#2#0" it is only
  // open, so the rest stay locked. The first level is opened whenever it is locked or unusable.
  // Spellings that still give a valid number, such as "02" or " 3\r", are kept in their plain
  // form.
  const Case cases[] = {
      {"short, last entry completed", "3#2#1", {"3", "2", "1", "0"}},
      {"short, last entry open", "3#2#0", {"3", "2", "0"}},
      {"empty", "", {"0"}},
      {"long", Repeat("2", 59) + "#-1#3#3", {}},
      {"word after a completed level", "3#abc#" + Repeat("-1", 58), {"3", "0"}},
      {"word after an open level", "0#abc#" + Repeat("-1", 58), {"0"}},
      {"out of range first", "7#" + locked59, {"0"}},
      {"out of range later", "1#-2#" + Repeat("-1", 58), {"1", "0"}},
      {"empty entries", "3##" + Repeat("-1", 58), {"3", "0"}},
      {"padded zero spelling", "02#" + locked59, {"2"}},
      {"stray whitespace", " 3\r#2 #" + Repeat("-1", 58), {"3", "2"}},
      {"trailing separator", "3#2#", {"3", "2", "0"}},
      {"first level locked", "-1#" + locked59, {"0"}},
      {"first level locked, later ones completed", "-1#3#2#" + Repeat("-1", 57), {"0", "3", "2"}},
      {"only separators", std::string(1000, '#'), {"0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario game;
    game.store().SetString(kAllLevels, c.saved);
    game.CreateGameState();

    std::vector<std::string> expected(60, "-1");
    // The surplus entries are dropped, and the sound "-1" in last place stays locked although the
    // level before it is completed.
    if (std::string(c.what) == "long") expected.assign(59, "2"), expected.push_back("-1");
    for (size_t i = 0; i < c.expectedFirst.size(); ++i) expected[i] = c.expectedFirst[i];
    EXPECT_EQ(GlobalVariables::levels, expected);
    // The repaired list has to reach the store during loading, so the next start finds a sound
    // string.
    EXPECT_EQ(game.store().GetString(kAllLevels), LevelProgress::Join(expected));
    EXPECT_EQ(GlobalVariables::allLevels, LevelProgress::Join(expected));
    EXPECT_FALSE(game.store().HasUnsavedChanges());
    // One line per load, however many entries were changed. The exact count needs a log that
    // starts empty for each case.
    EXPECT_EQ(LinesContaining("repaired"), 1);
    EXPECT_GE(GlobalVariables::numberOfUnlockedWorlds, 1) << "level 1 is always playable";
  }
}

TEST(GlobalVariables, RepairCountsEntriesItDoesNotKeepAndQuotesBadOnesBriefly) {
  // 1000 separators enclose 1001 empty entries, one more than the separators.
  const LevelProgress::Repair manySeparators =
      LevelProgress::RepairSaved(std::string(1000, '#'), 60);
  ASSERT_FALSE(manySeparators.changes.empty());
  EXPECT_EQ(manySeparators.changes.front(), "1001 entries, kept the first 60");

  Scenario game;
  // A bad entry of 10 MiB: the repair still has to be logged, but with only a short piece of the
  // entry, so each line stays under 1000 characters.
  const std::string huge(10 * 1024 * 1024, 'x');
  game.store().SetString(kAllLevels, "3#" + huge + "#" + Repeat("-1", 58));
  game.CreateGameState();
  EXPECT_EQ(GlobalVariables::levels[1], "0");
  ASSERT_EQ(LinesContaining("repaired"), 1);
  for (const std::string& line : Log::Lines()) EXPECT_LT(line.size(), 1000u);
}

// A value saved as another type must not cost the player what it holds.
TEST(GlobalVariables, SavedValuesOfAnotherTypeAreConvertedOrLeftAlone) {
  struct Case {
    const char* what;
    std::string savedCoins;  // saved as text
    int money;               // what the game uses this run
    bool warned;
  };
  // Text is accepted only if it is a whole number that is not negative and fits an int, so "2.0"
  // gives 2 but "2.5" does not. 99999999999 is above the int limit of 2147483647. Refused text
  // means 0 coins for this run and one warning.
  const Case cases[] = {
      {"whole number as text", "500", 500, false},
      {"whole real as text", "2.0", 2, false},
      {"word", "lots", 0, true},
      {"fraction", "2.5", 0, true},
      {"too large for an int", "99999999999", 0, true},
      {"below zero", "-5", 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario game;
    game.store().SetString(kMoney, c.savedCoins);
    game.store().SetString("Unlocked_Bomb", "1");
    game.store().Save();
    game.CreateGameState();
    EXPECT_EQ(GlobalVariables::money, c.money);
    EXPECT_EQ(GlobalVariables::unlocked_Bomb, 1);
    // Loading must leave the text as it was, even where the game runs with 0 coins, or the saved
    // amount would be lost.
    EXPECT_EQ(game.store().GetString(kMoney), c.savedCoins) << "the saved row is not rewritten";
    EXPECT_EQ(LinesContaining("saved \"Kinta\""), c.warned ? 1 : 0);
    if (c.warned) {
      // The warning quotes the refused text, so the log still tells what was saved.
      EXPECT_TRUE(Log::Contains("\"" + c.savedCoins + "\""));
    }
  }
}

TEST(GlobalVariables, UpdateMoneyStopsAtTheLargestIntAndRefusesDebt) {
  struct Case {
    int start, amount;
    int money;   // after the call
    bool saved;  // a refused change writes nothing
  };
  // A sum above INT_MAX stops there: INT_MAX - 5 plus 100 gives INT_MAX. A sum below zero is
  // refused as a whole: 10 - 25 leaves 10 and not 0. A sum of exactly zero is allowed. The last
  // case adds up to -1 and is refused too.
  const Case cases[] = {
      {INT_MAX, 1, INT_MAX, true},
      {INT_MAX - 5, 100, INT_MAX, true},
      {5, INT_MAX, INT_MAX, true},
      {10, -10, 0, true},
      {10, -25, 10, false},
      {0, INT_MIN, 0, false},
      {INT_MAX, INT_MIN, INT_MAX, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " + " + std::to_string(c.amount));
    Scenario game;
    game.store().SetInt(kMoney, c.start);
    game.CreateGameState();
    Text& label = game.runtime().CreateObject("CoinsText").AddComponent<Text>();
    // A text that no amount can produce, so a label left alone by a refused change can be
    // recognised.
    label.text = "before";
    GlobalVariables::moneyText = &label;
    const int flushes = game.store().FlushCount();

    GlobalVariables::UpdateMoney(c.amount, true);
    EXPECT_EQ(GlobalVariables::money, c.money);
    EXPECT_EQ(game.store().GetInt(kMoney), c.money);
    // A change stopped at the limit still flushes once, even when the amount stays the same as in
    // the first case; a refused one does not flush.
    EXPECT_EQ(game.store().FlushCount() - flushes, c.saved ? 1 : 0);
    EXPECT_EQ(label.text, c.saved ? std::to_string(c.money) : "before");
  }
}

TEST(GlobalVariables, LevelEntriesAreReadSafelyOutsideTheList) {
  Scenario game;
  game.CreateGameState();
  EXPECT_EQ(GlobalVariables::LevelEntryAt(0), "0");
  EXPECT_EQ(GlobalVariables::LevelEntryAt(59), "-1");
  // An index outside the list reads as locked, on both sides: -1 is below it and 60 is one past
  // the last entry.
  for (int index : {-1, 60, 1000}) EXPECT_EQ(GlobalVariables::LevelEntryAt(index), "-1");
  // Writing past the end is ignored and must not make the list longer, since the saved string has
  // a fixed number of entries.
  GlobalVariables::SetLevelEntryAt(60, "3");
  EXPECT_EQ(GlobalVariables::levels.size(), 60u);
  GlobalVariables::SetLevelEntryAt(0, "2");
  GlobalVariables::SetLevelEntryAt(1, "0");
  GlobalVariables::SaveAllLevels();
  // Eight characters cover the two changed entries, the untouched third one and the start of the
  // fourth.
  EXPECT_EQ(game.store().GetString(kAllLevels).substr(0, 8), "2#0#-1#-");
  EXPECT_FALSE(game.store().HasUnsavedChanges());
}

TEST(GlobalVariables, TotalLevelIndex) {
  struct Case {
    int world, level, index;
  };
  // The index counts from 1 with 20 levels per world: world 2, level 1 gives 20 + 1 = 21. The
  // positions used by LevelEntryAt count from 0 instead.
  for (const Case& c : {Case{1, 1, 1}, Case{1, 20, 20}, Case{2, 1, 21}, Case{3, 20, 60}}) {
    GlobalVariables::currentWorld = c.world;
    GlobalVariables::currentLevel = c.level;
    EXPECT_EQ(GlobalVariables::TotalLevelIndex(), c.index);
  }
  // The current world and level are static; without this reset, later tests would start from world
  // 3, level 20.
  GlobalVariables::ResetForAppStart();
}

TEST(GlobalVariables, UpdateMoneySavesAndRefreshesTheLabelOnlyWhenAsked) {
  Scenario game;
  game.store().SetInt(kMoney, 100);
  game.CreateGameState();
  Text& label = game.runtime().CreateObject("CoinsText").AddComponent<Text>();
  label.text = "100";
  GlobalVariables::moneyText = &label;
  const int flushes = game.store().FlushCount();

  // With false the coins are changed and saved, but the label keeps its old text.
  GlobalVariables::UpdateMoney(-25, false);
  EXPECT_EQ(GlobalVariables::money, 75);
  EXPECT_EQ(game.store().GetInt(kMoney), 75);
  EXPECT_EQ(game.store().FlushCount(), flushes + 1);
  EXPECT_EQ(label.text, "100");

  GlobalVariables::UpdateMoney(10, true);
  EXPECT_EQ(game.store().GetInt(kMoney), 85);
  // The label goes from 100 straight to 85, as it shows the current total and not its old text
  // plus 10.
  EXPECT_EQ(label.text, "85");
  EXPECT_FALSE(game.store().HasUnsavedChanges());
}

TEST(GlobalVariables, UpdateMoneyWithoutALiveLabelStillSaves) {
  Scenario game;
  game.CreateGameState();
  // Covers a label that was never set; the block below covers one that was set and then destroyed.
  GlobalVariables::moneyText = nullptr;
  GlobalVariables::UpdateMoney(5, true);
  EXPECT_EQ(game.store().GetInt(kMoney), 5);

  // The screen that set the label is gone with its scene.
  GameObject& label = game.runtime().CreateObject("CoinsText");
  GlobalVariables::moneyText = &label.AddComponent<Text>();
  // After this frame the label's object is gone while moneyText has not been reset. The update has
  // to notice that, skip the label and still save 5 + 5 = 10.
  game.runtime().Destroy(label);
  game.Frames(1);
  GlobalVariables::UpdateMoney(5, true);
  EXPECT_EQ(GlobalVariables::money, 10);
  EXPECT_EQ(game.store().GetInt(kMoney), 10);
}

TEST(GlobalVariables, DisableLogSwitchesTheLogOff) {
  Scenario game;
  GlobalVariables& state = game.CreateGameState();
  // The method is reached by name through SendMessage, which returns true when a component handled
  // the call. The text passed along has no effect on the result.
  EXPECT_TRUE(state.gameObject().SendMessage("DisableLog", std::string("ignored")));
  EXPECT_FALSE(Log::Enabled());
  // The log switch is global, so it is turned on again for the tests that count log lines.
  Log::SetEnabled(true);
}

TEST(GlobalVariables, ASecondCopyRemovesItselfAndKeepsTheState) {
  Scenario game;
  GlobalVariables& first = game.CreateGameState();
  GlobalVariables::money = 42;  // earned since the start; a reload must not reset it
  // The frame after this lets the copy start up and remove itself. The store still holds 0 coins,
  // as 42 was only set in memory, so a copy that loaded again would show up as 0.
  game.runtime().CreateObject("Copy").AddComponent<GlobalVariables>();
  game.Frames(1);
  EXPECT_EQ(game.runtime().FindObjectsOfType<GlobalVariables>().size(), 1u);
  EXPECT_EQ(GlobalVariables::Instance(), &first);
  EXPECT_EQ(GlobalVariables::money, 42);
}

TEST(GlobalVariables, SurvivesSceneLoads) {
  Scenario game;
  // A builder that adds nothing but reports success is enough to let the scene load go through.
  game.runtime().SetSceneBuilder([](Runtime&, const std::string&) { return true; });
  GlobalVariables& state = game.CreateGameState();
  game.runtime().LoadScene("Other");
  game.Frames(1);
  // Compares addresses: the very same object has to live on, not a new one with equal values.
  EXPECT_EQ(GlobalVariables::Instance(), &state);
}

TEST(GlobalVariables, TakesTheLevelTheCommandLineAskedFor) {
  struct Case {
    LaunchRequest request;
    int world, level;
  };
  // There are 3 worlds of 20 levels, so world 4 and level 21 do not exist. A request with one bad
  // part is dropped as a whole and the game starts at world 1, level 1.
  for (const Case& c : {Case{{2, 7}, 2, 7}, Case{{4, 1}, 1, 1}, Case{{1, 21}, 1, 1}}) {
    Scenario game;
    // The service is registered by the address of a changeable object, hence this copy of the
    // constant case. It has to be registered before CreateGameState, which reads it.
    LaunchRequest request = c.request;
    game.runtime().SetService<LaunchRequest>(&request);
    game.CreateGameState();
    EXPECT_EQ(GlobalVariables::currentWorld, c.world);
    EXPECT_EQ(GlobalVariables::currentLevel, c.level);
  }
}

}  // namespace
}  // namespace ht
