// The three power-up lessons as a player meets them: the game started at the menu, where
// the free-coins video is ready, then the world, the level and its power-ups popup. The
// lesson must hold the popup until the taught power-up is taken, for nothing, and only
// then let play begin; a level started with --level has no video and cannot show this.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "engine/store/SqliteStore.h"
#include "tests/program/GameRun.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

const std::string kMenu = "Canvas/MainMenu/";
const std::string kWorlds = kMenu + "WorldSelectorHolder/AnimationHolder/";
const std::string kButtons = "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/";
constexpr int kMoney = 500;

struct Lesson {
  const char* name;
  int world, level;
  const char* button;  // below the popup's buttons
  const char* unlockKey;
  const char* textStart;
  int tutorialId;  // the total level index
};

const Lesson kLessons[] = {
    {"MightyFinger", 1, 4, "ButtonMightyFinger", "Unlocked_MightyFinger", "Mighty finger unlocked!",
     4},
    {"FireTouch", 1, 16, "ButtonFireTouch", "Unlocked_FireTouch", "Fire touch unlocked!", 16},
    {"ExtraLives", 2, 4, "ButtonExtraLives", "Unlocked_ExtraLives", "Extra Lives unlocked!", 24},
};

std::string Field(const std::string& report, const std::string& key) {
  std::smatch m;
  const std::regex value("\"" + key + "\": (\"(?:[^\"\\\\]|\\\\.)*\"|-?[0-9.e]+|true|false|null)");
  return std::regex_search(report, m, value) ? m[1].str() : "<no " + key + ">";
}

// The report's entry for `--query path`, up to its closing brace.
std::string Query(const std::string& report, const std::string& path) {
  const size_t at = report.find("\"" + path + "\": {");
  if (at == std::string::npos) return "<no query " + path + ">";
  return report.substr(at, report.find('}', at) - at);
}

class LessonRun {
 public:
  LessonRun() {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("hordetap-powerup-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  }
  ~LessonRun() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Each run starts from the same save: every level up to the lesson's won, coins to
  // spare, nothing unlocked and no lesson done yet.
  ProgramRun Play(const Lesson& l, double seconds, const std::string& script,
                  const std::string& extra = "") {
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "profile");
    {
      SqliteStore store((dir_ / "profile" / "prefs.sqlite3").string());
      std::string progress;
      for (int i = 1; i <= 60; ++i)
        progress += std::string(i > 1 ? "#" : "") + (i < l.tutorialId    ? "3"
                                                     : i == l.tutorialId ? "0"
                                                                         : "-1");
      store.SetString("AllLevels", progress);
      store.SetInt("Kinta", kMoney);
      store.Save();
    }
    std::ofstream(dir_ / "script.txt") << script;
    return RunProgram("--headless --scene MainMenu --seed 3 --profile " +
                      (dir_ / "profile").string() + " --seconds " + std::to_string(seconds) +
                      " --script " + (dir_ / "script.txt").string() + " --report json " + extra);
  }

 private:
  fs::path dir_;
};

TEST(PowerUpLessonRunTest, FromTheMenuWithAVideoReadyEachPowerUpIsTaughtInThePopup) {
  for (const Lesson& l : kLessons) {
    SCOPED_TRACE(l.name);
    LessonRun game;
    // The menu's way to the level, a second a press; world 2 is one arrow to the right.
    double t = 1;
    std::string script = std::to_string(t) + " button " + kMenu +
                         "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay\n";
    if (l.world > 1) script += std::to_string(t += 1) + " button " + kWorlds + "ArrowRight\n";
    const std::string world = std::to_string(l.world);
    script += std::to_string(t += 1) + " button " + kWorlds +
              "WorldsHolder/ScrollRect/ScrollObjectHolder/World" + world + "Holder/World" + world +
              "\n";
    script += std::to_string(t += 1) + " button " + kMenu +
              "LevelSelectorHolder/AnimationHolder/LevelsHolder/Level" + std::to_string(l.level) +
              "\n";
    // The loading screen, the curtain, the popup and the lesson's first second: its text
    // shows by then. Play is pressed first (the lesson holds it), then the taught power-up,
    // then play again.
    const double lessonShown = t + 7;
    script += std::to_string(lessonShown + 0.5) + " button " + kButtons + "ButtonPlay\n";
    script += std::to_string(lessonShown + 1) + " button " + kButtons + l.button + "\n";
    script += std::to_string(lessonShown + 2) + " button " + kButtons + "ButtonPlay\n";

    const ProgramRun menu =
        game.Play(l, 0.9, script,
                  " --query " + kMenu + "HomeScreenHolder/AnimationHolder/TopBar/ButtonWatchVideo");
    EXPECT_NE(Query(menu.out, kMenu + "HomeScreenHolder/AnimationHolder/TopBar/ButtonWatchVideo")
                  .find("\"active\": true"),
              std::string::npos)
        << "a video is ready on the menu";

    const std::string price = kButtons + l.button + "/CoinsHolder/CoinsNumber";
    const ProgramRun held = game.Play(l, lessonShown + 0.8, script, " --query " + price);
    EXPECT_EQ(Field(held.out, "scene"), "\"GameScene\"");
    EXPECT_EQ(Field(held.out, "screen"), "\"powerups\"") << "play is held by the lesson";
    EXPECT_EQ(Field(held.out, "lesson"), "\"" + std::string(l.name) + "\"");
    EXPECT_EQ(Field(held.out, "tutorialText").rfind("\"" + std::string(l.textStart), 0), 0u)
        << Field(held.out, "tutorialText");
    EXPECT_EQ(Field(held.out, "scriptErrors"), "1") << "the held play button took no press";
    EXPECT_NE(Query(held.out, price).find("\"text\": \"0\""), std::string::npos)
        << "free the first time: " << Query(held.out, price);

    const ProgramRun played =
        game.Play(l, lessonShown + 4, script,
                  " --query Canvas/PowerHolders/PowerHolder1 --query Player/MightyFinger --pref "
                  "Kinta --pref Tutorial --pref " +
                      std::string(l.unlockKey));
    EXPECT_EQ(Field(played.out, "screen"), "\"play\"");
    EXPECT_EQ(Field(played.out, "lesson"), "null");
    EXPECT_EQ(Field(played.out, "tutorialText"), "null");
    EXPECT_EQ(Field(played.out, "scriptErrors"), "1");
    EXPECT_NE(Query(played.out, "Canvas/PowerHolders/PowerHolder1").find("\"active\": true"),
              std::string::npos)
        << "taken from the popup, the power-up shows its icon";
    EXPECT_EQ(Field(played.out, "Kinta"), std::to_string(kMoney)) << "it cost nothing";
    EXPECT_EQ(Field(played.out, l.unlockKey), "1");
    // Taught is saved only when the level is won.
    EXPECT_NE(Field(played.out, "Tutorial").find("_" + std::to_string(l.tutorialId) + "#False"),
              std::string::npos)
        << Field(played.out, "Tutorial");
    // Every level from index 4 has Mighty Finger; Extra Lives gives its two lives.
    EXPECT_NE(Query(played.out, "Player/MightyFinger").find("\"active\": true"), std::string::npos);
    EXPECT_EQ(Field(played.out, "lives"), std::string(l.world == 2 ? "5" : "3"));
  }
}

}  // namespace
}  // namespace ht
