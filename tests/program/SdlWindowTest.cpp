/*
 * Checks how the game's window is sized and how the game behaves as a real process. The first two
 * tests call FitWindow and FellBackToNoScreen directly with tables of cases. The rest start
 * HT_BINARY through GameProcess, with its stderr sent to a log in the fixture's temporary
 * directory, and judge the run by its exit code and by what that log says. Where a run has to be
 * interrupted, the test waits for a log line before it sends the signal, then waits for the exit.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/SdlDisplay.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// SDL_Rect is a plain C struct with no operator==, so EXPECT_EQ can't compare two of them.
bool SameRect(const SDL_Rect& a, const SDL_Rect& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

TEST(FitWindowTest, ShrinksToTheUsableAreaKeepingItsShapeAndTitleBar) {
  struct Case {
    const char* what;
    int w, h;
    SDL_Rect usable;
    WindowBorders borders;
    SDL_Rect expected;
  };
  // clang-format off
  const Case cases[] = {
      {"fits: kept and centred", 450, 800, {0, 0, 1920, 1080}, {}, {735, 140, 450, 800}},
      {"too tall: shrunk to the height, shape kept",
       900, 1600, {0, 0, 1920, 1080}, {}, {656, 0, 607, 1080}},
      {"the frame and a panel count",
       900, 1600, {0, 40, 1920, 1040}, {30, 2, 2, 2}, {676, 70, 567, 1008}},
      {"too wide on a narrow screen", 900, 1600, {0, 0, 480, 2000}, {}, {0, 573, 480, 853}},
      {"a second screen's area", 450, 800, {1920, 0, 1280, 720}, {}, {2357, 0, 405, 720}},
      {"a frame taller than the area: the title bar stays at its top",
       450, 800, {0, 0, 100, 100}, {200, 0, 0, 0}, {49, 200, 1, 1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    // In the frame and panel case, 1040 usable rows less borders of 30 and 2 leave 1008, and 1008
    // * 900 / 1600 gives a width of 567. The result is the area inside the frame, so y is 40 + 30
    // = 70.
    const SDL_Rect r = FitWindow(c.w, c.h, c.usable, c.borders);
    EXPECT_TRUE(SameRect(r, c.expected))
        << c.what << ": got " << r.x << "," << r.y << " " << r.w << "x" << r.h;
    EXPECT_LE(r.w, c.w) << c.what;
    // Whole pixels bend the shape a little: 607x1080 has a ratio of 0.5620 against 0.5625, well
    // within 0.01. A 1x1 result can't keep the shape at all, so it is left out.
    if (r.w > 1 && r.h > 1) {
      EXPECT_NEAR(static_cast<double>(r.w) / r.h, static_cast<double>(c.w) / c.h, 0.01) << c.what;
    }
  }
}

TEST(VideoDriverTest, AScreenlessDriverIsAFallbackUnlessItWasAskedFor) {
  struct Case {
    const char* current;
    const char* asked;
    bool fellBack;
  };
  // Names in the asked list are split at commas and match whole, in either case: OFFSCREEN counts
  // as offscreen, offscreen2 doesn't. Asking for one screenless driver doesn't excuse ending up on
  // the other, as the last row shows.
  const Case cases[] = {
      {"x11", nullptr, false},           {"wayland", "wayland,x11", false},
      {"offscreen", nullptr, true},      {"dummy", nullptr, true},
      {"offscreen", "offscreen", false}, {"offscreen", "x11,OFFSCREEN", false},
      {"offscreen", "x11", true},        {"offscreen", "offscreen2", true},
      {"dummy", "offscreen", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FellBackToNoScreen(c.current, c.asked), c.fellBack)
        << c.current << " asked " << (c.asked ? c.asked : "(nothing)");
}

// A file that doesn't exist yet reads as an empty string, so WaitForLog can poll before the child
// has made its log.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The game started in the background with its log going to a file.
class GameProcess {
 public:
  GameProcess(const std::vector<std::string>& args, const std::vector<std::string>& env,
              const fs::path& log) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const std::string& e : env) {
        // The first '=' splits, so a value may hold more of them. An entry without one removes a
        // variable the child would otherwise inherit.
        const size_t eq = e.find('=');
        if (eq == std::string::npos)
          unsetenv(e.c_str());
        else
          setenv(e.substr(0, eq).c_str(), e.substr(eq + 1).c_str(), 1);
      }
      FILE* out = std::freopen(log.c_str(), "w", stderr);
      // _exit ends the child without flushing the stdio buffers or running the exit handlers it
      // copied from the test program. 127 differs from the 0 and 1 the tests expect, so a failed
      // start can't pass for a result.
      if (!out || !std::freopen("/dev/null", "w", stdout)) _exit(127);
      // The pointers borrow from HT_BINARY and args, which stay in place until execv replaces the
      // process; execv needs the null at the end to find where the list stops.
      std::vector<char*> argv{const_cast<char*>(HT_BINARY)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(HT_BINARY, argv.data());
      _exit(127);
    }
  }
  ~GameProcess() {
    // A test that stops early at an ASSERT leaves its game running, so it is killed here and then
    // collected. Once Wait has collected the child, its pid may belong to another process and must
    // not be signalled.
    if (pid_ > 0 && !exited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Waits up to `seconds`; the exit code, -2 for a death by signal, -1 if still running.
  int Wait(double seconds) {
    // WNOHANG returns at once while the child runs, so 30 seconds means 3000 tries with 10 ms
    // between them.
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
  bool Signal(int sig) { return kill(pid_, sig) == 0; }
  pid_t pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool exited_ = false;
};

class WindowProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test's name keep test programs running side by side out of each other's
    // files.
    dir_ = fs::temp_directory_path() /
           ("ht_window_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Waits for a line in the log (the loop has started once the renderer is named).
  static bool WaitForLog(const fs::path& log, const std::string& text, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 100); ++i) {
      if (ReadFile(log).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  fs::path dir_;
};

TEST_F(WindowProgramTest, EveryLoopEndsOnSigintAndSigterm) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int signal;
    int exitCode;
  };
  const std::string never = (dir_ / "never.png").string();
  // A signal while a screenshot is still owed makes the run a failure, exit code 1; in the
  // window's own loop it is a normal way to quit, exit code 0.
  const Case cases[] = {
      {"a screenshot that is never due, SIGINT", {"--screenshot", "999999", never}, SIGINT, 1},
      {"a screenshot that is never due, SIGTERM", {"--screenshot", "999999", never}, SIGTERM, 1},
      {"the window's own loop, SIGTERM", {"--scene", "Showcase"}, SIGTERM, 0},
      {"the window's own loop, SIGINT", {}, SIGINT, 0},
  };
  int run = 0;
  for (const Case& c : cases) {
    // With a log of its own, a case can't take the "drawing with" line of the run before it for
    // its own.
    const fs::path log = dir_ / ("log" + std::to_string(++run) + ".txt");
    std::vector<std::string> args = c.args;
    // The info lines tell these tests how far the run got.
    for (const char* a : {"--verbose", "--mute", "--profile"}) args.push_back(a);
    // This is the value of --profile, so that flag has to stay last in the list above.
    args.push_back((dir_ / "profile").string());
    GameProcess game(args, {"SDL_VIDEODRIVER=offscreen"}, log);
    ASSERT_TRUE(WaitForLog(log, "drawing with", 30)) << c.what << ":\n" << ReadFile(log);
    ASSERT_TRUE(game.Signal(c.signal));
    const int code = game.Wait(30);
    EXPECT_EQ(code, c.exitCode) << c.what << " (-1: still running):\n" << ReadFile(log);
    EXPECT_FALSE(fs::exists(never)) << c.what;
    if (c.exitCode != 0) {
      EXPECT_NE(ReadFile(log).find("stopped"), std::string::npos) << c.what;
    }
  }
}

// A screen that shows the same picture with nothing due waits for events instead of running
// 60 frames a second; a run of --seconds still lasts its seconds.
TEST_F(WindowProgramTest, AStillScreenRunsFewFramesAndItsSecondsStillEnd) {
  const fs::path log = dir_ / "log.txt";
  GameProcess game({"--scene", "Empty", "--seconds", "3", "--mute", "--verbose", "--profile",
                    (dir_ / "profile").string()},
                   {"SDL_VIDEODRIVER=offscreen"}, log);
  ASSERT_EQ(game.Wait(60), 0) << ReadFile(log);
  const std::string text = ReadFile(log);
  const size_t at = text.find("window: ");
  ASSERT_NE(at, std::string::npos) << text;
  // 8 is the length of "window: ", so the number right after it is read. strtol gives 0 when no
  // digits follow, which the first check below rejects.
  const long frames = std::strtol(text.c_str() + at + 8, nullptr, 10);
  // 180 frames when every frame runs; half a second of them, then about four a second.
  EXPECT_GT(frames, 0) << text;
  // Over three seconds that makes about 30 + 2.5 * 4 = 40 frames, so 120 leaves room for a slower
  // settling but still fails a loop that doesn't wait.
  EXPECT_LT(frames, 120) << text;
  EXPECT_NE(text.find("s waited on a still screen"), std::string::npos) << text;
}

TEST_F(WindowProgramTest, WithoutADisplayItSaysSoUnlessTheOffscreenDriverWasAskedFor) {
  // A console with a graphics card could open a real screen through KMS instead.
  if (fs::exists("/dev/dri/card0")) GTEST_SKIP() << "a KMS screen may be there";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* driver;  // SDL_VIDEODRIVER, or "SDL_VIDEODRIVER" to leave it unset
    int exitCode;
    const char* logged;
  };
  const std::string shot = (dir_ / "shot.png").string();
  const Case cases[] = {
      {"a window with no display", {"--seconds", "30"}, "SDL_VIDEODRIVER", 1, "no display"},
      {"offscreen, asked for", {"--seconds", "0.3"}, "SDL_VIDEODRIVER=offscreen", 0, "drawing"},
      {"pictures need no display",
       {"--screenshot", "0.1", shot},
       "SDL_VIDEODRIVER",
       0,
       "screenshot at"},
  };
  int run = 0;
  for (const Case& c : cases) {
    const fs::path log = dir_ / ("log" + std::to_string(++run) + ".txt");
    std::vector<std::string> args = c.args;
    // The info lines tell these tests how far the run got.
    for (const char* a : {"--verbose", "--mute", "--profile"}) args.push_back(a);
    args.push_back((dir_ / "profile").string());
    // Names without '=' are unset, so a desktop session running the tests can't lend the game its
    // display.
    GameProcess game(args, {"DISPLAY", "WAYLAND_DISPLAY", c.driver}, log);
    EXPECT_EQ(game.Wait(30), c.exitCode) << c.what << " (-1: still running):\n" << ReadFile(log);
    EXPECT_NE(ReadFile(log).find(c.logged), std::string::npos) << c.what << ":\n" << ReadFile(log);
  }
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
}  // namespace ht
