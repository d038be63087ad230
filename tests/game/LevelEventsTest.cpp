/*
 * Runs FileEventService both behind a played level and on its own, and compares what reaches
 * events.log line by line. Each test or case gets a fresh Profile folder and a service with a
 * constant clock, so whole lines can be matched exactly. The game-level test passes the service to
 * the runtime and wins or loses through ScreensScenario. The others call LogEvent directly to pin
 * down escaping, the size bound, and what happens when the file cannot or must not be written.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "game/ui/game/LevelServices.h"
#include "platform/common/FileEventService.h"
#include "tests/game/ScreensScenario.h"

namespace ht {
namespace {

using test::ScreensScenario;
namespace fs = std::filesystem;

// A profile folder of its own, removed afterwards.
struct Profile {
  // The process id separates parallel runs and the counter separates profiles within one run. A
  // folder left behind by an earlier process with the same id is cleared first, so no old lines
  // get counted.
  Profile() {
    static int counter = 0;
    dir = fs::temp_directory_path() /
          ("hordetap-events-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  ~Profile() {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  // A file that cannot be opened gives an empty vector, the same as an empty file, so "nothing was
  // written" compares equal to {} either way.
  std::vector<std::string> Lines(const std::string& file = "events.log") const {
    std::vector<std::string> out;
    std::ifstream in(dir / file);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  fs::path dir;
};

// Builds 60 entries joined by "#", the first `open` of them "0" and the rest "-1": Progress(2)
// starts "0#0#-1".
std::string Progress(int open) {
  std::string s;
  for (int i = 0; i < 60; ++i) s.append(i ? "#" : "").append(i < open ? "0" : "-1");
  return s;
}

FileEventService::WallClockText FixedClock() {
  return [] { return std::string("2026-12-24 10:00:00"); };
}

// The game sends its one event through the desktop's file: a completed level is a line
// with its number counted over all worlds, every time; a lost level sends nothing.
TEST(LevelEvents, ACompletedLevelIsALineWithItsOverallNumber) {
  struct Case {
    int world, level;
    bool win;
    int times;
    std::vector<std::string> lines;
  };
  // A world has 20 levels, so 2-5 is 20 + 5 = 25, and 3-1 below is 40 + 1 = 41.
  const std::string line25 = "2026-12-24 10:00:00 Level_Achieved Level=25";
  const Case cases[] = {
      {2, 5, true, 1, {line25}},
      {2, 5, true, 2, {line25, line25}},
      {1, 20, true, 1, {"2026-12-24 10:00:00 Level_Achieved Level=20"}},
      {3, 1, true, 1, {"2026-12-24 10:00:00 Level_Achieved Level=41"}},
      {2, 5, false, 1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.world) + "-" + std::to_string(c.level) +
                 (c.win ? " won " : " lost ") + std::to_string(c.times));
    // Declared before the loop over `times`, so a repeated win appends to the same file, and the
    // service outlives every scenario that holds a pointer to it.
    Profile profile;
    FileEventService events(profile.dir.string(), FixedClock());
    for (int i = 0; i < c.times; ++i) {
      ScreensScenario level(
          {.world = c.world, .level = c.level, .money = 0, .allLevels = Progress(60)});
      level.game.runtime().SetService<AnalyticsService>(&events);
      ASSERT_TRUE(level.StartPlay());
      if (c.win) {
        ASSERT_TRUE(level.Win(3));
        EXPECT_TRUE(Log::Contains("LEVEL COMPLETED START"));
        EXPECT_TRUE(Log::Contains("LEVEL COMPLETED END"));
      } else {
        // With one life left, a single LoseLife is enough to end the level.
        level.player().lives = 1;
        level.player().LoseLife();
        ASSERT_TRUE(
            level.game.RunUntil([&] { return level.Active("Canvas/Popups/GameOverPopup"); }, 3));
        // Two more seconds give a late event the chance to show up before the file is read.
        level.game.Seconds(2.0);
      }
    }
    EXPECT_EQ(profile.Lines(), c.lines);
  }
}

// Controls are written escaped, so an event never spills over two lines.
TEST(EventFile, OneLinePerEventWhateverTheNamesHold) {
  Profile profile;
  FileEventService events(profile.dir.string(), FixedClock());
  EXPECT_FALSE(events.IsInitialized());
  events.Initialize();
  EXPECT_TRUE(events.IsInitialized());
  events.LogEvent("Level Achieved", {{"Level", 25}});
  // Spaces in names and keys become underscores, while control characters become the visible text
  // \x0a, \x0d and \x09.
  events.LogEvent("two\nlines\rand\ttabs", {{"a key", -3}, {"b", 0}});
  events.LogEvent("", {});
  // Must come before Init, whose launch line carries the app id. Neither this call nor Initialize
  // adds a line: four are expected in all.
  events.SetAppId("com.hordetap.game");
  events.Init("GameState");
  EXPECT_EQ(profile.Lines(), (std::vector<std::string>{
                                 "2026-12-24 10:00:00 Level_Achieved Level=25",
                                 "2026-12-24 10:00:00 two\\x0alines\\x0dand\\x09tabs a_key=-3 b=0",
                                 "2026-12-24 10:00:00 ",
                                 "2026-12-24 10:00:00 launch app=com.hordetap.game "
                                 "callback=GameState key=none",
                             }));
}

TEST(EventFile, StaysUnderItsBoundByRollingOverOnce) {
  Profile profile;
  FileEventService events(profile.dir.string(), FixedClock());
  const std::string path = events.path();
  const std::string longName(150, 'x');  // a long line fills the file quickly
  uintmax_t largest = 0;
  int rolled = 0;
  uintmax_t before = 0;
  // A line with a three-digit n takes 19 + 1 + 150 + 1 + 5 + 1 = 177 bytes. Dividing by 180
  // therefore writes a little under three times the bound, enough to force two rollovers.
  const int count = static_cast<int>(3 * FileEventService::kMaxBytes / 180);
  for (int i = 0; i < count; ++i) {
    events.LogEvent(longName, {{"n", i}});
    const uintmax_t size = fs::file_size(path);
    largest = std::max(largest, size);
    // The file only grows by appending, so a smaller size means a new one was started.
    if (size < before) ++rolled;
    before = size;
  }
  EXPECT_LE(largest, FileEventService::kMaxBytes);
  EXPECT_GE(rolled, 2);
  // Only the one older file is kept, and it ends where the current one starts.
  EXPECT_TRUE(fs::exists(path + ".1"));
  EXPECT_FALSE(fs::exists(path + ".2"));
  EXPECT_LE(fs::file_size(path + ".1"), FileEventService::kMaxBytes);
  const std::vector<std::string> older = profile.Lines("events.log.1");
  const std::vector<std::string> now = profile.Lines();
  ASSERT_FALSE(older.empty());
  ASSERT_FALSE(now.empty());
  auto number = [](const std::string& line) { return std::stoi(line.substr(line.rfind('=') + 1)); };
  // Consecutive numbers across the two files show that no event was lost or written twice at the
  // rollover.
  EXPECT_EQ(number(older.back()) + 1, number(now.front()));
  EXPECT_EQ(number(now.back()), count - 1);
}

TEST(EventFile, AnUnwritableFolderLosesTheEventWithALogLine) {
  Profile profile;
  // Two levels are absent, and the service must not create them just to get its event out.
  const fs::path missing = profile.dir / "gone" / "deeper";
  FileEventService events(missing.string(), FixedClock());
  Log::SetEcho(false);
  Log::Clear();
  events.LogEvent("Level Achieved", {{"Level", 1}});
  EXPECT_TRUE(Log::Contains("cannot write"));
  EXPECT_FALSE(fs::exists(missing));
}

// A pipe or a link named events.log is never written through, and says so once a run.
TEST(EventFile, APipeOrALinkAtItsNameIsNotWrittenThrough) {
  Profile profile;
  const fs::path path = profile.dir / "events.log";
  const fs::path other = profile.dir / "notes.txt";
  Log::SetEcho(false);

  // Held open for reading, so a plain open for writing would not block but write into it.
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  // O_NONBLOCK lets this open return although there is no writer yet, and lets the read below
  // return instead of waiting.
  const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  {
    FileEventService events(profile.dir.string(), FixedClock());
    Log::Clear();
    events.LogEvent("Level Achieved", {{"Level", 1}});
    events.LogEvent("Level Achieved", {{"Level", 2}});
    EXPECT_TRUE(Log::Contains("not a regular file"));
    // Two events were refused but only one line is logged, so a blocked file does not flood the
    // log.
    EXPECT_EQ(Log::Lines().size(), 1u);
  }
  char byte = 0;
  // Zero means no writer has the pipe open and -1 means it has no data yet; only 1 would mean that
  // a byte arrived.
  EXPECT_LE(::read(reader, &byte, 1), 0) << "an event went into the pipe";
  ::close(reader);
  fs::remove(path);

  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // link is used.
  std::ofstream(other) << "mine\n";
  fs::create_symlink(other, path);
  // A new service object and a cleared log make sure the message comes from this event and not
  // from the pipe part.
  FileEventService events(profile.dir.string(), FixedClock());
  Log::Clear();
  events.LogEvent("Level Achieved", {{"Level", 1}});
  EXPECT_TRUE(Log::Contains("symbolic link, not followed"));
  EXPECT_EQ(profile.Lines("notes.txt"), std::vector<std::string>{"mine"});
}

}  // namespace
}  // namespace ht
