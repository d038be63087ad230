#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/common/AppOptions.h"
#include "platform/common/FieldView.h"
#include "tests/program/GameRun.h"

namespace ht {
namespace {

// A new player's save: a directory of its own, gone with the test.
class FreshProfile {
 public:
  FreshProfile() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "hordetap-autoplay-XXXXXX").string();
    if (mkdtemp(pattern.data())) dir_ = pattern;
  }
  ~FreshProfile() {
    std::error_code ignored;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
  }
  std::string arg() const { return "--profile " + dir_; }
  bool ok() const { return !dir_.empty(); }

 private:
  std::string dir_;
};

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
      {{"--headless", "--autoplay", "--script", "x.txt"}, true, "careful"},
      {{"--headless", "--campaign", "--script", "x.txt"}, true, "careful"},
      {{"--headless", "--soak", "10", "--campaign"}, false, ""},
      {{"--headless", "--soak", "-1"}, false, ""},
      {{"--headless", "--campaign=yes"}, false, ""},
      {{"--headless", "--clock", "2030-05-06 07:08:09 +02:00"}, true, ""},
      {{"--headless", "--clock=real"}, true, ""},
      {{"--headless", "--clock", "tomorrow"}, false, ""},
      {{"--clock", "real"}, false, ""},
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

// Beside the bot a script presses buttons and sends keys; a touch of its own is refused.
TEST(AutoplayTest, AScriptBesideTheBotPressesButtonsButNeverTouches) {
  namespace fs = std::filesystem;
  const fs::path script = fs::temp_directory_path() / ("ht_bot_script_" + std::to_string(getpid()));
  std::FILE* f = std::fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("0.5 button Canvas/Header/ButtonPause\n0.5 tap 0 0\n", f);
  std::fclose(f);
  const ProgramRun touch = RunProgram(
      "--headless --level 1-8 --quick-start --autoplay --seconds 1 --script " + script.string(),
      true);
  EXPECT_EQ(touch.exitCode, 1);
  EXPECT_NE(touch.err.find("line 2"), std::string::npos) << touch.err;
  f = std::fopen(script.c_str(), "w");
  std::fputs("1 button Canvas/Header/ButtonPause\n", f);
  std::fclose(f);
  const ProgramRun press = RunProgram(
      "--headless --level 1-8 --quick-start --autoplay --seconds 2 "
      "--report json --script " +
      script.string());
  fs::remove(script);
  EXPECT_EQ(press.exitCode, 0);
  // The pause held the game clock back until the bot, seeing the pause screen, played on.
  std::smatch game, real;
  ASSERT_TRUE(std::regex_search(press.out, game, std::regex("\"gameTime\": ([0-9.]+)")));
  ASSERT_TRUE(std::regex_search(press.out, real, std::regex("\"realTime\": ([0-9.]+)")));
  EXPECT_LT(std::stod(game[1]), std::stod(real[1]) - 0.1) << press.out.substr(0, 300);
}

// --until-end stops at the level's outcome, far short of its bound, and the record of the
// one try agrees with the game's own report: a level played to its outcome is finished, and
// its figures count the whole level (every zombie of a won level came and went).
TEST(AutoplayTest, UntilEndRunsOneLevelToItsOutcome) {
  for (const char* args : {"--level 2-3 --autoplay", "--level 1-8 --autoplay=novice"}) {
    SCOPED_TRACE(args);
    FreshProfile profile;
    const std::string report =
        RunGame("--headless " + profile.arg() + " " + args + " --until-end --report json");
    ASSERT_FALSE(report.empty());
    const std::string outcome = Field(report, "outcome");
    EXPECT_TRUE(outcome == "\"won\"" || outcome == "\"lost\"") << outcome;
    EXPECT_EQ(Field(report, "endedBy"), "\"the level's outcome\"");
    EXPECT_EQ(Field(report, "finished"), "true");
    EXPECT_EQ(Field(report, "tries"), "1");
    EXPECT_LT(std::stoll(Field(report, "frames")), 15 * 60 * 60);
    EXPECT_GT(std::stoi(Field(report, "taps")) + std::stoi(Field(report, "slides")), 0);
    const int spawned = std::stoi(Field(report, "spawned"));
    const int slain = std::stoi(Field(report, "slain"));
    const int kills = std::stoi(Field(report, "kills"));
    EXPECT_GE(slain, kills) << "every kill by the finger is a zombie gone";
    EXPECT_GE(spawned, slain);
    if (outcome == "\"won\"") {
      EXPECT_GT(slain, 0);
      EXPECT_EQ(slain, spawned);
    }
  }
}

// The soak pauses and reopens the app, so the timed reward logs the dates of each pause:
// the headless clock keeps them the same from run to run.
TEST(AutoplayTest, TheSameSeedGivesTheSameReport) {
  for (const char* args :
       {"--headless --level 2-3 --autoplay=novice --until-end --seed 5 --report json",
        "--headless --level 3-7 --autoplay=expert --until-end --seed 2 --report json",
        "--headless --soak 2500 --seed 5 --report json"}) {
    // Each on a new profile: coins saved by the first would change the second's purchases.
    FreshProfile first, second;
    const std::string a = RunGame(first.arg() + " " + args);
    const std::string b = RunGame(second.arg() + " " + args);
    ASSERT_FALSE(a.empty()) << args;
    EXPECT_EQ(WithoutWallClock(a), WithoutWallClock(b)) << args;
  }
}

// The timed reward's pause lines read the run's clock: its start, moved on by the frames.
TEST(AutoplayTest, AHeadlessRunSeesTheDateItIsGiven) {
  FreshProfile profile;
  const std::string report = RunGame(profile.arg() +
                                     " --headless --soak 2500 --seed 5 --report json"
                                     " --clock \"2030-05-06 07:08:09 +02:00\"");
  ASSERT_FALSE(report.empty());
  EXPECT_NE(report.find("PAUSED TIME: 2030-05-06 07:"), std::string::npos);
  EXPECT_EQ(report.find("PAUSED TIME: 2026-"), std::string::npos);
}

// Each way a lesson's overlay asks for a touch, on a new player's first visit: the ring
// tapped (a zombie, a coin, a popup or a superpower button), the hand's slide across and
// upwards, "Tap to continue" and the crossed-out child, spikes and flyer left alone. The
// level is won and its lessons are saved as done.
TEST(AutoplayTest, TheBotFollowsEveryKindOfLessonToAWin) {
  const struct {
    const char* level;
    const char* savedAsDone;  // the level's entry in the saved lesson progress
    const char* teaches;
  } cases[] = {
      {"1-1", "1#True", "tap, slide over two, tap the coin"},
      {"1-3", "3#True", "tap to continue past the crossed-out spikes"},
      {"1-4", "4#True", "press the ringed power-up in the popup"},
      {"1-5", "5#True", "leave the crossed-out child alone"},
      {"1-9", "9#True", "press the ringed superpower"},
      {"1-12", "12#True", "slide the skater sideways"},
      {"1-14", "14#True", "slide the trash can upwards"},
      {"1-20", "20#True", "leave the flying zombie alone"},
      {"2-10", "30#True", "tap to continue at the portal"},
  };
  for (const auto& c : cases) {
    FreshProfile profile;
    ASSERT_TRUE(profile.ok());
    const std::string report =
        RunGame("--headless " + profile.arg() + " --level " + c.level +
                " --autoplay=careful --until-end --report json --pref Tutorial");
    ASSERT_FALSE(report.empty()) << c.level;
    EXPECT_EQ(Field(report, "outcome"), "\"won\"") << c.level << ": " << c.teaches;
    // The string's quotes bound its first and last entries as "_" bounds the others.
    std::string saved = Field(report, "Tutorial");
    for (char& ch : saved)
      if (ch == '"') ch = '_';
    EXPECT_NE(saved.find(std::string("_") + c.savedAsDone + "_"), std::string::npos)
        << c.level << ": " << c.teaches << "; saved " << saved;
  }
}

// From the splash through the menus into world 1 level 1, its lesson and on to level 2.
TEST(AutoplayTest, ACampaignOnANewProfileGetsPastTheFirstLesson) {
  FreshProfile profile;
  ASSERT_TRUE(profile.ok());
  const std::string report =
      RunGame("--headless " + profile.arg() + " --campaign --seconds 90 --report json");
  ASSERT_FALSE(report.empty());
  std::smatch m;
  EXPECT_TRUE(std::regex_search(
      report, m, std::regex("\"level\": \"1-1\",\\s*\"outcome\": \"won\",\\s*\"tries\": 1")))
      << report.substr(0, 2000);
  EXPECT_NE(report.find("\"level\": \"1-2\""), std::string::npos) << "no level after 1-1";
}

}  // namespace
}  // namespace ht
