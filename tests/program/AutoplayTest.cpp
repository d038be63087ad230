#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "platform/common/AppOptions.h"
#include "platform/common/FieldView.h"

namespace ht {
namespace {

std::string RunGame(const std::string& args) {
  const std::string command = std::string(HT_BINARY) + " " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

std::string Field(const std::string& report, const std::string& key) {
  std::smatch m;
  const std::regex re("\"" + key + "\": (\"[^\"]*\"|[-0-9.e]+|true|false)");
  return std::regex_search(report, m, re) ? m[1].str() : "";
}

// The run's own length is the one field that differs between two equal runs.
std::string WithoutWallClock(const std::string& report) {
  return std::regex_replace(report, std::regex("\"wallSeconds\": [-0-9.e]+"), "");
}

TEST(AutoplayTest, EachPictureTellsTheBotWhatToDo) {
  const struct {
    const char* sprite;
    Look look;
  } cases[] = {
      {"zombie_regular_walk1", Look::Tap},
      {"zombie_armored_walk2", Look::Tap},
      {"zombie_armored_bare_walk1", Look::Tap},
      {"zombie_protector_peel2_walk1", Look::Tap},
      {"zombie_skater_ride1", Look::SlideSideways},
      {"zombie_skater_noboard_walk2", Look::Tap},
      {"zombie_trashcan_drive2", Look::SlideUp},
      {"zombie_trashcan_out_walk1", Look::Tap},
      {"zombie_levitating_float1", Look::Tap},
      {"zombie_levitating_ghost2", Look::Wait},
      {"child_walk1", Look::Avoid},
      {"zombie_flying_fly2", Look::Avoid},
      {"zombie_splat", Look::Gone},
      {"zombie_burnt", Look::Gone},
  };
  for (const auto& c : cases) EXPECT_EQ(LookOfSprite(c.sprite), c.look) << c.sprite;
}

TEST(AutoplayTest, TheCommandLineTakesTheBotsOptionsAndRefusesClashes) {
  const struct {
    std::vector<const char*> args;
    bool ok;
    const char* skill;  // the skill chosen when ok
  } cases[] = {
      {{"--headless", "--autoplay"}, true, "careful"},
      {{"--headless", "--autoplay=novice"}, true, "novice"},
      {{"--headless", "--autoplay", "expert"}, true, "expert"},
      {{"--headless", "--campaign"}, true, "careful"},
      {{"--headless", "--campaign", "--autoplay=novice"}, true, "novice"},
      {{"--headless", "--level", "2-3", "--until-end"}, true, "careful"},
      {{"--headless", "--soak", "1000"}, true, ""},
      {{"--headless", "--autoplay=clumsy"}, false, ""},
      {{"--autoplay"}, false, ""},
      {{"--headless", "--until-end"}, false, ""},
      {{"--headless", "--campaign", "--level", "1-2"}, false, ""},
      {{"--headless", "--autoplay", "--script", "x.txt"}, false, ""},
      {{"--headless", "--soak", "10", "--campaign"}, false, ""},
      {{"--headless", "--soak", "-1"}, false, ""},
      {{"--headless", "--campaign=yes"}, false, ""},
  };
  for (const auto& c : cases) {
    std::vector<const char*> argv = {"hordetap"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    AppOptions o;
    std::string error;
    const bool ok = ParseAppOptions(static_cast<int>(argv.size()), argv.data(), o, error);
    std::string line;
    for (const char* a : c.args) line += std::string(a) + " ";
    EXPECT_EQ(ok, c.ok) << line << error;
    if (ok && c.ok) {
      EXPECT_EQ(o.autoplay, c.skill) << line;
    } else if (!ok) {
      EXPECT_FALSE(error.empty()) << line;
    }
  }
}

// --until-end stops at the level's outcome, far short of its bound, and the record of the
// one try agrees with the game's own report.
TEST(AutoplayTest, UntilEndRunsOneLevelToItsOutcome) {
  const std::string report = RunGame("--headless --level 2-3 --autoplay --until-end --report json");
  ASSERT_FALSE(report.empty());
  const std::string outcome = Field(report, "outcome");
  EXPECT_TRUE(outcome == "\"won\"" || outcome == "\"lost\"") << outcome;
  EXPECT_EQ(Field(report, "endedBy"), "\"the level's outcome\"");
  EXPECT_EQ(Field(report, "tries"), "1");
  EXPECT_LT(std::stoll(Field(report, "frames")), 15 * 60 * 60);
  EXPECT_GT(std::stoi(Field(report, "taps")) + std::stoi(Field(report, "slides")), 0);
}

// Runs with app pauses (the soak's) are left out: the timed reward reads the local clock
// across a pause, so their logs differ by the second.
TEST(AutoplayTest, TheSameSeedGivesTheSameReport) {
  for (const char* args :
       {"--headless --level 2-3 --autoplay=novice --until-end --seed 5 --report json",
        "--headless --level 3-7 --autoplay=expert --until-end --seed 2 --report json"}) {
    const std::string a = RunGame(args), b = RunGame(args);
    ASSERT_FALSE(a.empty()) << args;
    EXPECT_EQ(WithoutWallClock(a), WithoutWallClock(b)) << args;
  }
}

}  // namespace
}  // namespace ht
