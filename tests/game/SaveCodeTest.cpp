#include "game/state/SaveCode.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/store/MemoryStore.h"
#include "game/state/LevelProgress.h"

namespace ht {
namespace {

constexpr int kLevels = 60;

// A player part-way through world 1 with two powers bought and two lessons done.
void FillProgress(MemoryStore& prefs) {
  std::vector<std::string> levels(kLevels, "-1");
  levels[0] = "3";
  levels[1] = "2";
  levels[2] = "0";
  prefs.SetString("AllLevels", LevelProgress::Join(levels));
  prefs.SetInt("Kinta", 106);
  prefs.SetInt("Unlocked_MightyFinger", 1);
  prefs.SetInt("Unlocked_Bomb", 1);
  prefs.SetString("Tutorial", "1#True_2#True_3#False_21#False");
  prefs.SetInt("SoundOn", 1);
  prefs.SetInt("MusicOn", 0);
  prefs.SetInt("appStartedNumber", 7);
}

TEST(SaveCodeTest, ACodeCarriesTheProgressToAnotherStore) {
  MemoryStore from;
  FillProgress(from);
  const std::string code = SaveCode::Make(from, kLevels);
  EXPECT_LT(code.size(), 40u) << code;

  // Typed back with spaces, line breaks and another case: still the same code.
  std::string typed;
  for (size_t i = 0; i < code.size(); ++i) {
    typed += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
    if (i % 5 == 4) typed += i % 2 ? " " : "\n";
  }
  for (const std::string& text : {code, typed}) {
    SCOPED_TRACE(text);
    const SaveCode::Checked checked = SaveCode::Check(text, kLevels);
    ASSERT_TRUE(checked.ok) << checked.error;
    EXPECT_TRUE(checked.repairs.empty());
    EXPECT_EQ(checked.summary.stars, 5);
    EXPECT_EQ(checked.summary.levelsDone, 2);
    EXPECT_EQ(checked.summary.coins, 106);

    MemoryStore to;
    to.SetInt("Kinta", 5000);  // replaced, not added to
    to.SetInt("appStartedNumber", 2);
    SaveCode::Apply(checked.progress, to);
    EXPECT_EQ(to.GetString("AllLevels"), from.GetString("AllLevels"));
    EXPECT_EQ(to.GetInt("Kinta"), 106);
    EXPECT_EQ(to.GetInt("Unlocked_MightyFinger"), 1);
    EXPECT_EQ(to.GetInt("Unlocked_FireTouch"), 0);
    EXPECT_EQ(to.GetInt("Unlocked_Bomb"), 1);
    EXPECT_EQ(to.GetString("Tutorial"), "1#True_2#True");
    EXPECT_EQ(to.GetInt("SoundOn"), 1);
    EXPECT_EQ(to.GetInt("MusicOn"), 0);
    // What belongs to the device stays.
    EXPECT_EQ(to.GetInt("appStartedNumber"), 2);
    // The code of the copy is the code it came from.
    EXPECT_EQ(SaveCode::Make(to, kLevels), code);
  }
}

TEST(SaveCodeTest, AFreshPlayerHasACodeToo) {
  MemoryStore fresh;
  const SaveCode::Checked checked = SaveCode::Check(SaveCode::Make(fresh, kLevels), kLevels);
  ASSERT_TRUE(checked.ok) << checked.error;
  EXPECT_EQ(checked.progress.levels[0], "0");
  EXPECT_EQ(checked.progress.levels[1], "-1");
  EXPECT_EQ(checked.summary.stars, 0);
}

TEST(SaveCodeTest, WhatIsNotAWholeCodeIsRefused) {
  MemoryStore from;
  FillProgress(from);
  const std::string code = SaveCode::Make(from, kLevels);
  std::string changed = code;
  changed[5] = changed[5] == '3' ? '2' : '3';  // one star more or less: the check sees it
  const struct {
    std::string text;
    const char* says;
  } cases[] = {
      {"", "not a save code"},
      {"hello", "not a save code"},
      {std::string(5000, 'A'), "too long"},
      {code.substr(0, code.size() - 1), "not a save code"},
      {code.substr(0, 10) + code.substr(11), "damaged"},
      {changed, "damaged"},
      {"HT2-" + code.substr(4), "not a save code"},
      {SaveCode::Seal("HT1-3.x.00..3"), "cannot be read"},
      {SaveCode::Seal("HT1-3.1.00..3.4"), "cannot be read"},
      {SaveCode::Seal("HT1-3.1.0..3"), "cannot be read"},
      {SaveCode::Seal("HT1-3.-1.00..3"), "cannot be read"},
      {SaveCode::Seal("HT1-3.1.00..7"), "cannot be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const SaveCode::Checked checked = SaveCode::Check(c.text, kLevels);
    EXPECT_FALSE(checked.ok);
    EXPECT_NE(checked.error.find(c.says), std::string::npos) << checked.error;
  }
}

TEST(SaveCodeTest, ACodeWithAGoodCheckIsStillRepairedNotTrusted) {
  // Written by hand and sealed: stars past a locked level, a damaged entry, too many
  // coins, unknown powers, lessons that are no levels, more levels than the game has.
  const std::string levels = "3X3Q" + std::string(70, '1');
  const SaveCode::Checked checked =
      SaveCode::Check(SaveCode::Seal("HT1-" + levels + ".999999999.FF.0_5_5_61_abc_2.3"), kLevels);
  ASSERT_TRUE(checked.ok) << checked.error;
  EXPECT_FALSE(checked.repairs.empty());
  EXPECT_EQ(checked.progress.levels.size(), static_cast<size_t>(kLevels));
  EXPECT_EQ(checked.progress.coins, SaveCode::kMaxCoins);
  for (const int u : checked.progress.unlocked) EXPECT_EQ(u, 1);
  EXPECT_EQ(checked.progress.lessonsDone, (std::vector<int>{2, 5}));
  // Every entry is one the game writes.
  for (const std::string& e : checked.progress.levels)
    EXPECT_TRUE(e == "-1" || e == "0" || LevelProgress::IsCompleted(e)) << e;
  EXPECT_EQ(checked.progress.levels[0], "3");
}

}  // namespace
}  // namespace ht
