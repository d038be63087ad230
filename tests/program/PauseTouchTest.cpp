// A slide under way when the app goes to the background, the finger lifted while the pause
// screen shows, play resumed with the back key: in the real program, the zombies that then
// walk through the spot where the finger was walk on unharmed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/program/GameRun.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

std::string Field(const std::string& report, const std::string& key) {
  std::smatch m;
  const std::regex value("\"" + key + "\": (\"[^\"]*\"|-?[0-9.e]+|true|false)");
  return std::regex_search(report, m, value) ? m[1].str() : "<no " + key + ">";
}

TEST(PauseTouchTest, AFingerLiftedDuringThePauseLeavesNothingArmedAfterIt) {
  const fs::path script =
      fs::temp_directory_path() / ("hordetap-pause-touch-" + std::to_string(getpid()));
  // Level 2-1 sends a walker and then a runner down column 3 (x -0.9); the finger slides
  // onto that column at y 2, well ahead of them.
  std::ofstream(script) << "5.0 down -1.6 2\n"
                           "5.05 move -1.2 2\n"
                           "5.1 move -0.9 2\n"
                           "5.3 pause\n"
                           "5.5 up -0.9 2\n"
                           "6 resume\n"
                           "6.5 back\n";
  auto run = [&](double seconds) {
    return RunGame("--headless --level 2-1 --quick-start --seconds " + std::to_string(seconds) +
                   " --script " + script.string() + " --report json");
  };
  const std::string paused = run(6);
  EXPECT_EQ(Field(paused, "screen"), "\"pause\"");
  const std::string after = run(14);
  fs::remove(script);
  EXPECT_EQ(Field(after, "scriptErrors"), "0");
  EXPECT_EQ(Field(after, "screen"), "\"play\"") << "the back key resumed";
  EXPECT_EQ(Field(after, "slain"), "0") << "nothing was hit without a finger on the screen";
  EXPECT_EQ(Field(after, "lives"), "3");
  // Both walked through the spot and are still on the field below it.
  int below = 0;
  const std::regex zombie(R"("x": ([-0-9.e]+),\s*"y": ([-0-9.e]+))");
  for (std::sregex_iterator it(after.begin(), after.end(), zombie), end; it != end; ++it)
    if (std::fabs(std::stod((*it)[1]) + 0.9) < 0.05 && std::stod((*it)[2]) < 1.5) ++below;
  EXPECT_EQ(below, 2);
}

}  // namespace
}  // namespace ht
