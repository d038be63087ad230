#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/GameRun.h"

// A new player's first session, as the real program plays it: from the splash on a fresh
// profile through the menu into the first level, won, back to the menu and out with the
// back key. Buttons are pressed by path (a finger's press through the hit test); the level
// is played by replaying the run and reacting to where the report shows the zombies, which
// works because the same seed and script give the same frames.

namespace ht {
namespace {

namespace fs = std::filesystem;

const std::string kMenu = "Canvas/MainMenu/";
const std::string kLevels = kMenu + "LevelSelectorHolder/AnimationHolder/";

class WholeRun {
 public:
  WholeRun() {
    static int counter = 0;
    dir_ = fs::temp_directory_path() /
           ("hordetap-whole-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
  }
  ~WholeRun() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Each run starts from a fresh profile, as a new player's first launch.
  ProgramRun Play(double seconds, const std::string& script, const std::string& extra = "") {
    fs::remove_all(profile());
    fs::create_directories(dir_);
    std::ofstream(dir_ / "script.txt") << script;
    return RunProgram("--headless --seed 1 --profile " + profile().string() + " --seconds " +
                      std::to_string(seconds) + " --script " + (dir_ / "script.txt").string() +
                      " --report json " + extra);
  }
  fs::path profile() const { return dir_ / "profile"; }

 private:
  fs::path dir_;
};

std::string Field(const std::string& report, const std::string& key) {
  std::smatch m;
  const std::regex value("\"" + key + "\": (\"[^\"]*\"|-?[0-9.e]+|true|false)");
  return std::regex_search(report, m, value) ? m[1].str() : "<no " + key + ">";
}

struct Point {
  double x, y;
};

// The points of the report's "zombies" or "coins" list.
std::vector<Point> Points(const std::string& report, const std::string& list) {
  std::vector<Point> out;
  const size_t at = report.find("\"" + list + "\": [");
  if (at == std::string::npos) return out;
  const std::string body = report.substr(at, report.find(']', at) - at);
  const std::regex point("\"x\": ([-0-9.e]+),\\s*\"y\": ([-0-9.e]+)");
  for (std::sregex_iterator it(body.begin(), body.end(), point), end; it != end; ++it)
    out.push_back({std::stod((*it)[1]), std::stod((*it)[2])});
  return out;
}

// The header's buttons stand at the top corners; the middle of the top is free.
bool Reachable(const Point& p) {
  return p.y < 7 || (p.y < 8.5 && std::fabs(p.x) < 1.5);
}

TEST(WholeRunTest, ANewPlayerGoesFromTheSplashThroughALevelAndBackWithoutADeadEnd) {
  WholeRun game;
  std::ostringstream script;
  script << "5 button " << kMenu << "HomeScreenHolder/AnimationHolder/ButtonsHolder/ButtonPlay\n"
         << "6 button " << kMenu
         << "WorldSelectorHolder/AnimationHolder/WorldsHolder/ScrollRect/ScrollObjectHolder/"
            "World1Holder/World1\n"
         << "7 button " << kLevels << "LevelsHolder/Level1\n"
         << "12 button Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/ButtonPlay\n";

  // Where the player is at each step of the way there.
  const struct {
    double t;
    const char* scene;
  } way[] = {{2, "_Splash"}, {5.5, "MainMenu"}, {9, "LoadingScene"}, {12.5, "GameScene"}};
  for (const auto& w : way) {
    std::string quoted = "\"";
    quoted += w.scene;
    quoted += '"';
    EXPECT_EQ(Field(game.Play(w.t, script.str()).out, "scene"), quoted) << w.t;
  }

  // The level, a second at a time: tap what is there; zombies side by side in a row (a
  // lesson's pair) are slid across, as the lesson asks.
  double t = 12.5;
  ProgramRun run;
  for (; t < 150; t += 1) {
    run = game.Play(t, script.str());
    ASSERT_EQ(Field(run.out, "scriptErrors"), "0") << t;
    if (Field(run.out, "outcome") != "\"running\"") break;
    std::vector<Point> zombies;
    for (const Point& z : Points(run.out, "zombies"))
      if (Reachable(z)) zombies.push_back(z);
    bool row = zombies.size() >= 2;
    for (const Point& z : zombies) row = row && std::fabs(z.y - zombies[0].y) < 0.05;
    if (row) {
      double left = zombies[0].x, right = zombies[0].x;
      for (const Point& z : zombies) left = std::min(left, z.x), right = std::max(right, z.x);
      script << t + 0.02 << " swipe " << left - 0.6 << " " << zombies[0].y << " " << right + 0.6
             << " " << zombies[0].y << " 0.2\n";
    } else {
      for (const Point& z : zombies) script << t + 0.02 << " tap " << z.x << " " << z.y << "\n";
    }
    for (const Point& c : Points(run.out, "coins"))
      if (Reachable(c)) script << t + 0.03 << " tap " << c.x << " " << c.y << "\n";
  }
  ASSERT_EQ(Field(run.out, "outcome"), "\"won\"") << "at " << t << " s";
  EXPECT_EQ(Field(run.out, "stars"), "3");
  EXPECT_EQ(Field(run.out, "screen"), "\"completed\"");

  // Home from the result, then back through the menu and out.
  script << t + 4
         << " button Canvas/Popups/LevelCompletedPopup/AnimationHolder/Buttons/ButtonHome\n"
         << t + 12 << " button " << kLevels << "Header/ButtonBack\n"
         << t + 13 << " button " << kMenu
         << "WorldSelectorHolder/AnimationHolder/Header/ButtonBack\n"
         << t + 14 << " back\n";
  EXPECT_EQ(Field(game.Play(t + 6, script.str()).out, "scene"), "\"LoadingScene\"");

  const std::string queries = " --query " + kLevels + "LevelsHolder/Level1/StarsHolder/Star3" +
                              " --query " + kLevels + "LevelsHolder/Level2/Locked" +
                              " --pref AllLevels --pref appStartedNumber";
  const ProgramRun menu = game.Play(t + 11, script.str(), queries);
  EXPECT_EQ(Field(menu.out, "scene"), "\"MainMenu\"");
  const std::regex star3(R"(Level1/StarsHolder/Star3": \{\s*"found": true,\s*"active": true)");
  const std::regex open2(R"(Level2/Locked": \{\s*"found": true,\s*"active": false)");
  EXPECT_TRUE(std::regex_search(menu.out, star3)) << "level 1 shows its three stars";
  EXPECT_TRUE(std::regex_search(menu.out, open2)) << "level 2 is open";
  EXPECT_EQ(Field(menu.out, "AllLevels").substr(0, 8), "\"3#0#-1#");
  EXPECT_EQ(Field(menu.out, "appStartedNumber"), "1");

  // The back key on the home screen ends the run before its time is up.
  const ProgramRun out = game.Play(t + 20, script.str());
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_EQ(Field(out.out, "scriptErrors"), "0");
  EXPECT_EQ(Field(out.out, "scene"), "\"MainMenu\"");
  EXPECT_LT(std::stoi(Field(out.out, "frames")), static_cast<int>((t + 15) * 60));

  std::ifstream events(game.profile() / "events.log");
  std::string all((std::istreambuf_iterator<char>(events)), std::istreambuf_iterator<char>());
  EXPECT_NE(all.find("Level_Achieved Level=1\n"), std::string::npos) << all;
}

}  // namespace
}  // namespace ht
