#include <gtest/gtest.h>
#include <sys/wait.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/program/GameRun.h"

namespace ht {
namespace {

// The report's "game" object, as text: enough for the few fields read here.
std::string GameObjectOf(const std::string& report) {
  const size_t at = report.find("\"game\": {");
  const size_t end = report.find("\"queries\"", at);
  return at == std::string::npos ? "" : report.substr(at, end - at);
}

std::string Outcome(const std::string& game) {
  std::smatch m;
  return std::regex_search(game, m, std::regex("\"outcome\": \"(\\w+)\"")) ? m[1].str() : "";
}

int Lives(const std::string& game) {
  std::smatch m;
  return std::regex_search(game, m, std::regex("\"lives\": (\\d+)")) ? std::stoi(m[1]) : -1;
}

struct Point {
  std::string kind;
  double x, y;
};

std::vector<Point> Zombies(const std::string& game) {
  std::vector<Point> out;
  const std::regex entry("\"kind\": \"(\\w+)\",\\s*\"x\": ([-0-9.e]+),\\s*\"y\": ([-0-9.e]+)");
  for (std::sregex_iterator it(game.begin(), game.end(), entry), end; it != end; ++it)
    out.push_back({(*it)[1].str(), std::stod((*it)[2]), std::stod((*it)[3])});
  return out;
}

// --quick-start plays at once, as the power-ups popup's play button does with nothing bought.
// Level 8 is the first of world 1 without a lesson, which would hold its zombies.
TEST(LevelPlayTest, LeftAloneAPlainLevelIsLost) {
  const std::string game =
      GameObjectOf(RunGame("--headless --level 1-8 --quick-start --seconds 120 --report json"));
  ASSERT_FALSE(game.empty());
  EXPECT_EQ(Outcome(game), "lost");
  EXPECT_EQ(Lives(game), 0);
}

TEST(LevelPlayTest, TappingEachZombieWhereTheReportShowsItWinsAPlainLevel) {
  namespace fs = std::filesystem;
  const fs::path script =
      fs::temp_directory_path() / ("hordetap-taps-" + std::to_string(getpid()) + ".txt");
  std::ostringstream taps;
  std::string game;
  // Same seed, same frames: each run replays the last and the report says where to tap next.
  for (double t = 1.0; t < 90; t += 0.5) {
    std::ofstream(script) << taps.str();
    game = GameObjectOf(RunGame("--headless --level 1-8 --quick-start --seed 1 --seconds " +
                                std::to_string(t) + " --script " + script.string() +
                                " --report json"));
    ASSERT_FALSE(game.empty()) << t;
    if (Outcome(game) != "running") break;
    // Below the header: its pause button covers the top of the right-hand column.
    // A child must never be touched.
    // One finger: the taps of a look follow one another, lowest first.
    std::vector<Point> targets;
    for (const Point& z : Zombies(game))
      if (z.y < 7 && z.kind != "Child") targets.push_back(z);
    std::sort(targets.begin(), targets.end(),
              [](const Point& a, const Point& b) { return a.y < b.y; });
    double at = t + 0.02;
    for (const Point& z : targets) {
      taps << at << " tap " << z.x << " " << z.y << "\n";
      at += 0.05;
    }
  }
  fs::remove(script);
  EXPECT_EQ(Outcome(game), "won");
  EXPECT_EQ(Lives(game), 3);
}

TEST(LevelPlayTest, TheSameSeedAndScriptGiveTheSameReport) {
  const std::string args =
      "--headless --level 3-20 --quick-start --seed 7 --seconds 25 --report json";
  const std::string a = GameObjectOf(RunGame(args));
  ASSERT_FALSE(Zombies(a).empty());
  EXPECT_EQ(a, GameObjectOf(RunGame(args)));
}

}  // namespace
}  // namespace ht
