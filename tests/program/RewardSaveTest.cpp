// What the player is shown as earned is in the save file when the run ends, on the paths a
// player takes: a level won and left during its star sequence, the free-coins video watched
// from the splash and the game closed just after it, the timed reward left in the
// background and closed there. Each run keeps a real save in a profile and is read back from
// the file, as the next start would.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "tests/program/GameRun.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

const std::string kHeaderCoins = "Canvas/Header/CoinsHolderHolder/CoinsNumber";
const std::string kHome = "Canvas/MainMenu/HomeScreenHolder/AnimationHolder/";
const std::string kTimerText = kHome + "TopBar/FreeCoinsBox/AnimationHolder/TimerText";

class RewardSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("ht_rewards_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path Profile(const std::string& name) const { return dir / name; }

  std::string Script(const std::string& name, const std::string& text) const {
    const fs::path file = dir / name;
    std::ofstream(file) << text;
    return file.string();
  }

  // A saved value as the file holds it; nothing when the key (or the file) is missing.
  static std::optional<std::string> Saved(const fs::path& profile, const std::string& key) {
    sqlite3* db = nullptr;
    std::optional<std::string> value;
    const std::string file = (profile / "prefs.sqlite3").string();
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr) ==
              SQLITE_OK &&
          sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
  }
  static int SavedCoins(const fs::path& profile) {
    const std::optional<std::string> text = Saved(profile, "Kinta");
    return text ? std::stoi(*text) : -1;
  }

  fs::path dir;
};

std::string Field(const std::string& report, const std::string& pattern) {
  std::smatch m;
  return std::regex_search(report, m, std::regex(pattern)) ? m[1].str() : "";
}

int Frames(const std::string& report) {
  const std::string n = Field(report, "\"frames\": (\\d+)");
  return n.empty() ? -1 : std::stoi(n);
}

// The progress entry of level `index` (1-based) in the saved progress string.
std::string Entry(const std::optional<std::string>& progress, int index) {
  if (!progress) return "";
  size_t at = 0;
  for (int i = 1; i < index && at != std::string::npos; ++i) at = progress->find('#', at) + 1;
  return progress->substr(at, progress->find('#', at) - at);
}

// The star sequence waits 2.1 s of real time before it shows the coins; a run that ends in
// that wait (a plain quit, as --frames does) must leave them saved with the stars.
TEST_F(RewardSaveTest, AWonLevelLeftDuringItsStarsKeepsItsCoinsWithItsStars) {
  const std::string level = "--headless --level 1-8 --quick-start --autoplay=expert --seed 1 ";
  const fs::path whole = Profile("whole");
  const std::string full = RunGame(level + "--until-end --report json --profile " + whole.string());
  const int end = Frames(full);
  ASSERT_GT(end, 0) << full.substr(0, 300);
  ASSERT_EQ(Field(full, "\"outcome\": \"(\\w+)\""), "won");
  const int coins = SavedCoins(whole);
  ASSERT_GT(coins, 0) << "the bot picks up coins on 1-8";
  ASSERT_NE(Entry(Saved(whole, "AllLevels"), 8), "0");

  // --until-end gives the result screen 3 s; the coins show 2.1 s after it opens.
  int inTheGap = 0;
  for (int before = 180; before >= 30; before -= 30) {
    SCOPED_TRACE("ended " + std::to_string(before) + " frames before the whole run");
    const fs::path profile = Profile("cut" + std::to_string(before));
    const std::string report =
        RunGame(level + "--frames " + std::to_string(end - before) + " --report json --query " +
                kHeaderCoins + " --profile " + profile.string());
    const std::string won = Entry(Saved(profile, "AllLevels"), 8);
    ASSERT_FALSE(won.empty());
    EXPECT_EQ(SavedCoins(profile), won == "0" ? 0 : coins) << "level 8 saved as " << won;
    const std::string shown =
        Field(report, "\"" + kHeaderCoins + "\": \\{[^}]*\"text\": \"(\\d+)\"");
    if (won != "0" && shown == "0") ++inTheGap;
  }
  EXPECT_GT(inTheGap, 0) << "no run ended while the screen had not yet shown the coins";
}

// From the splash, as ./play starts: the free-coins video is watched, and the back key comes
// a little before or after its end. Before, it closes the video as skipped and the menu stays;
// after, the game quits, and the coins it showed are in the save.
TEST_F(RewardSaveTest, TheFreeCoinsVideoIsPaidWhenWatchedAndTheBackKeyUnderItNeverQuits) {
  const std::string press = "5 button " + kHome + "TopBar/ButtonWatchVideo\n";
  int paidThenQuit = 0, skipped = 0;
  for (const double back : {8.0, 10.8, 11.3, 11.6, 12.2}) {
    SCOPED_TRACE("back key at " + std::to_string(back) + " s");
    const fs::path profile = Profile("video" + std::to_string(static_cast<int>(back * 10)));
    const std::string script = Script("video.txt", press + std::to_string(back) + " back\n");
    const std::string report = RunGame("--headless --seconds 20 --report json --profile " +
                                       profile.string() + " --script " + script);
    ASSERT_GT(Frames(report), 0) << report.substr(0, 300);
    const bool quit = Frames(report) < 20 * 60;
    const bool videoLogged = report.find("Video completed") != std::string::npos;
    if (quit) {
      EXPECT_TRUE(videoLogged) << "the back key quit the game under the video";
      EXPECT_EQ(SavedCoins(profile), 60) << "the free coins were lost at the quit";
      ++paidThenQuit;
    } else {
      EXPECT_FALSE(videoLogged);
      EXPECT_NE(report.find("Video was skipped"), std::string::npos);
      EXPECT_EQ(SavedCoins(profile), 0);
      ++skipped;
    }
  }
  EXPECT_GT(paidThenQuit, 0);
  EXPECT_GT(skipped, 0);
}

// Paused a second into the menu and closed 29 s later: the next start, an hour after the
// pause, finds the reward due.
TEST_F(RewardSaveTest, TheTimedRewardCountsTheTimeAwayWhenClosedWhilePaused) {
  const fs::path profile = Profile("timer");
  const std::string script = Script("away.txt", "1 pause\n30 quit\n");
  RunGame(
      "--headless --scene MainMenu --seconds 40 --clock \"2026-01-01 12:00:00 +00:00\" "
      "--profile " +
      profile.string() + " --script " + script);
  const std::optional<std::string> stamp = Saved(profile, "SavedDate");
  ASSERT_TRUE(stamp);
  EXPECT_NE(stamp->find("12:00:01"), std::string::npos) << *stamp;
  const std::string report = RunGame(
      "--headless --scene MainMenu --seconds 1 --clock \"2026-01-01 13:00:05 +00:00\" "
      "--report json --query " +
      kTimerText + " --profile " + profile.string());
  EXPECT_EQ(Field(report, "\"" + kTimerText + "\": \\{[^}]*\"text\": \"([^\"]*)\""), "COLLECT");
}

}  // namespace
}  // namespace ht
