/*
 * Runs the whole game headless and judges it by its JSON report. One test writes a timed script of
 * button presses to a temporary file for each case and checks which screen is open at the end and
 * how many presses failed. The other starts a level without the power-ups screen and needs no
 * script.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/program/GameRun.h"

namespace ht {
namespace {

// Strings come back with their quotes still on, so callers compare with "\"play\"" but with a bare
// "0" for numbers. A missing key gives a "<no ...>" text that equals no expected value.
std::string Field(const std::string& report, const std::string& key) {
  std::smatch m;
  const std::regex value("\"" + key + "\": (\"[a-z]*\"|-?[0-9]+)");
  return std::regex_search(report, m, value) ? m[1].str() : "<no " + key + ">";
}

// A script presses the screens' buttons as a finger would; the report says which screen is
// open, and a button no finger could press counts as a script error.
TEST(ScreenScriptTest, ButtonsArePressedByPathThroughTheHitTest) {
  namespace fs = std::filesystem;
  const std::string popup = "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/";
  struct Case {
    const char* what;
    std::string script;
    const char* screen;
    const char* errors;
  };
  // A failed press does not stop the script: the locked power-up adds one error at 1.5 s, and the
  // play button at 1.6 s still opens the level.
  const Case cases[] = {
      {"nothing pressed", "", "\"powerups\"", "0"},
      {"play", "1.5 button " + popup + "ButtonPlay\n", "\"play\"", "0"},
      {"a locked power-up, then play",
       "1.5 button " + popup + "ButtonMightyFinger\n1.6 button " + popup + "ButtonPlay\n",
       "\"play\"", "1"},
      {"the pause button before play is hidden", "1.5 button Canvas/Header/ButtonPause\n",
       "\"powerups\"", "1"},
      {"play, then pause",
       "1.5 button " + popup + "ButtonPlay\n2.5 button Canvas/Header/ButtonPause\n", "\"pause\"",
       "0"},
      {"no such object", "1.5 button Canvas/Nothing\n", "\"powerups\"", "1"},
  };
  const fs::path file =
      fs::temp_directory_path() / ("hordetap-buttons-" + std::to_string(getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the game reads it. Opening it again replaces the previous case's text.
    std::ofstream(file) << c.script;
    const std::string report =
        RunGame("--headless --level 1-3 --seconds 4 --script " + file.string() + " --report json");
    EXPECT_EQ(Field(report, "screen"), c.screen);
    EXPECT_EQ(Field(report, "scriptErrors"), c.errors);
    EXPECT_EQ(Field(report, "stars"), "0");
  }
  fs::remove(file);
}

TEST(ScreenScriptTest, QuickStartPlaysAtOnceWithNothingBought) {
  const std::string report =
      RunGame("--headless --level 1-4 --quick-start --seconds 4.5 --report json");
  EXPECT_EQ(Field(report, "screen"), "\"play\"");
  EXPECT_EQ(Field(report, "waveSpawned"), "5")
      << "the first wave (2, 2 and 1 zombies) started once";
}

}  // namespace
}  // namespace ht
