#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "game/state/GlobalVariables.h"
#include "platform/common/SoakChecks.h"
#include "tests/program/GameRun.h"

namespace ht {
namespace {

int IntField(const std::string& report, const std::string& key) {
  std::smatch m;
  return std::regex_search(report, m, std::regex("\"" + key + "\": (-?\\d+)")) ? std::stoi(m[1])
                                                                               : -1;
}

// The short soak of ./test; the long one is the command in bench/README.md.
TEST(SoakTest, AShortSoakAcrossTheScenesBreaksNoRule) {
  const std::string report = RunGame("--headless --soak 6000 --report json");
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(IntField(report, "violations"), 0) << report.substr(0, 4000);
  EXPECT_EQ(IntField(report, "events"), 6000);
  // The monkey got about: the menu, a level, and the app closed and opened again.
  EXPECT_GT(IntField(report, "MainMenu"), 0);
  EXPECT_GT(IntField(report, "GameScene"), 0);
  EXPECT_GT(IntField(report, "relaunches"), 0);
  // Most of the soak is spent where the game is played, not in the menus.
  EXPECT_GE(2 * IntField(report, "eventsInPlay"), IntField(report, "events"))
      << report.substr(0, 4000);
}

std::string Progress(int entries, const std::string& last) {
  std::string s = "0";
  for (int i = 1; i < entries - 1; ++i) s += "#-1";
  return entries > 1 ? s + "#" + last : s;
}

// The checks are live: each broken rule is caught, and a sound state passes.
TEST(SoakTest, TheChecksCatchEachBrokenRule) {
  const struct {
    const char* what;
    int money;
    std::string saved;
    bool broken;
  } cases[] = {
      {"sound", 10, Progress(60, "-1"), false},    {"negative coins", -1, Progress(60, "-1"), true},
      {"59 entries", 0, Progress(59, "-1"), true}, {"61 entries", 0, Progress(61, "-1"), true},
      {"a bad entry", 0, Progress(60, "4"), true}, {"an empty entry", 0, Progress(60, ""), true},
  };
  for (const auto& c : cases) {
    Runtime runtime;
    const int money = GlobalVariables::money;
    GlobalVariables::money = c.money;
    runtime.prefs().SetString("AllLevels", c.saved);
    SoakChecks checks;
    checks.AfterFrame(runtime, true);
    GlobalVariables::money = money;
    EXPECT_EQ(checks.violations() > 0, c.broken) << c.what;
  }
}

}  // namespace
}  // namespace ht
