// The program killed at random moments on a real profile: after every kill the save opens,
// is sound and ours, and holds nothing older than before. HT_KILL_COUNT sets the number of
// kills (50 here; the long run takes 1000 or more), HT_KILL_SEED the moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/SqliteStore.h"

namespace ht {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kStoreFile = "prefs.sqlite3";
constexpr int kLevels = 60;
constexpr int kDefaultKills = 50;
// Runs timed per moment; the kills are spread over the longest of them.
constexpr int kTimedRuns = 3;

// A moment of the game the kills aim at: how the run is started and whether it starts from
// no save at all. Saves that come with later features (a level completed, a purchase, a
// timed reward) are one more row each, with the arguments that reach them.
struct Moment {
  const char* name;
  bool firstStart;  // the profile is removed before the run
  std::vector<std::string> args;
};

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> moments = {
      {"first start", true, {"--frames", "5"}},
      {"start", false, {"--frames", "30"}},
      {"level", false, {"--level", "1-1", "--quick-start", "--seconds", "8"}},
  };
  return moments;
}

// Saved ints the game only ever raises, and the progress entries, which only rise too.
const std::vector<std::string> kRisingInts = {
    "appStartedNumber",    "Kinta",         "Unlocked_MightyFinger", "Unlocked_FireTouch",
    "Unlocked_ExtraLives", "Unlocked_Bomb", "Unlocked_Laser",        "Unlocked_SlowTime"};
constexpr const char* kProgressKey = "AllLevels";

struct Saved {
  std::map<std::string, int> ints;
  std::vector<int> progress;  // empty while the key is missing
};

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::atoi(text) : fallback;
}

class KillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    dir = fs::temp_directory_path() / ("ht_kill_" + std::to_string(getpid()));
    fs::remove_all(dir);
    profile = dir / "profile";
    store = profile / kStoreFile;
  }
  void TearDown() override { fs::remove_all(dir); }

  pid_t Start(const Moment& moment) {
    std::vector<std::string> args{HT_BINARY, "--headless", "--profile", profile.string()};
    args.insert(args.end(), moment.args.begin(), moment.args.end());
    const pid_t pid = fork();
    if (pid == 0) {
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      dup2(null, 2);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(HT_BINARY, argv.data());
      _exit(127);
    }
    return pid;
  }

  // A whole run, timed, so the kills can be spread over its length.
  std::chrono::microseconds TimeRun(const Moment& moment) {
    if (moment.firstStart) fs::remove_all(profile);
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(moment);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << moment.name;
    return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
  }

  // What the save holds now, read as the next start would: the store rolls back whatever a
  // kill left half-written. Empty when there is no save yet.
  std::optional<Saved> Reopen(std::string& fault) {
    if (!fs::exists(store)) return Saved{};
    {
      sqlite3* db = nullptr;
      std::string verdict = "cannot open";
      if (sqlite3_open(store.c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
          verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
      }
      sqlite3_close(db);
      if (verdict != "ok") {
        fault = "integrity check: " + verdict;
        return std::nullopt;
      }
    }
    SqliteStore opened(store.string());
    for (const fs::directory_entry& e : fs::directory_iterator(profile))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos) {
        fault = "moved aside: " + e.path().filename().string();
        return std::nullopt;
      }
    if (!opened.IsPersistent()) {
      fault = "the store cannot be used";
      return std::nullopt;
    }
    Saved saved;
    for (const std::string& key : kRisingInts)
      if (std::optional<int> value = opened.FindInt(key)) saved.ints[key] = *value;
    if (std::optional<std::string> text = opened.FindString(kProgressKey)) {
      size_t begin = 0;
      for (;;) {
        const size_t end = std::min(text->find('#', begin), text->size());
        const std::string entry = text->substr(begin, end - begin);
        if (entry != "-1" && entry != "0" && entry != "1" && entry != "2" && entry != "3") {
          fault = "progress entry \"" + entry + "\"";
          return std::nullopt;
        }
        saved.progress.push_back(std::stoi(entry));
        if (end == text->size()) break;
        begin = end + 1;
      }
      if (saved.progress.size() != static_cast<size_t>(kLevels)) {
        fault = "progress of " + std::to_string(saved.progress.size()) + " entries";
        return std::nullopt;
      }
    }
    return saved;
  }

  fs::path dir, profile, store;
};

// Nothing the save held before may be lower after: a value that went back is a lost save.
std::string WentBack(const Saved& before, const Saved& after) {
  for (const auto& [key, value] : before.ints) {
    const auto it = after.ints.find(key);
    if (it == after.ints.end()) return "\"" + key + "\" vanished";
    if (it->second < value)
      return "\"" + key + "\" went back from " + std::to_string(value) + " to " +
             std::to_string(it->second);
  }
  if (!before.progress.empty()) {
    if (after.progress.empty()) return "the progress vanished";
    for (size_t i = 0; i < before.progress.size(); ++i)
      if (after.progress[i] < before.progress[i])
        return "level " + std::to_string(i + 1) + " went back";
  }
  return {};
}

TEST_F(KillTest, KilledAtRandomMomentsTheSaveIsNeverLostOrBehind) {
  const int wanted = std::max(1, EnvInt("HT_KILL_COUNT", kDefaultKills));
  const unsigned seed = static_cast<unsigned>(EnvInt("HT_KILL_SEED", 14));
  std::mt19937 random(seed);

  // How long each moment's run lasts when nothing stops it.
  std::vector<std::chrono::microseconds> lengths;
  for (const Moment& moment : Moments()) {
    std::chrono::microseconds longest{0};
    for (int i = 0; i < kTimedRuns; ++i) longest = std::max(longest, TimeRun(moment));
    lengths.push_back(longest);
  }

  std::string fault;
  std::optional<Saved> last = Reopen(fault);
  ASSERT_TRUE(last) << fault;
  int kills = 0, finished = 0, firstStartKills = 0;
  for (int attempt = 0; kills < wanted && attempt < wanted * 4; ++attempt) {
    const size_t which = random() % Moments().size();
    const Moment& moment = Moments()[which];
    if (moment.firstStart) {
      fs::remove_all(profile);
      last = Saved{};
    }
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<long>(0, lengths[which].count())(random));
    const pid_t pid = Start(moment);
    const Clock::time_point start = Clock::now();
    int status = 0;
    bool exited = false;
    // Polled rather than slept through, so a run that ends early is seen as finished.
    while (Clock::now() - start < delay)
      if (waitpid(pid, &status, WNOHANG) == pid) {
        exited = true;
        break;
      }
    if (!exited) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    killed ? ++kills : ++finished;
    if (killed && moment.firstStart) ++firstStartKills;

    const std::optional<Saved> now = Reopen(fault);
    ASSERT_TRUE(now) << moment.name << ", kill " << kills << " after " << delay.count()
                     << " us (HT_KILL_SEED=" << seed << "): " << fault;
    const std::string back = WentBack(*last, *now);
    ASSERT_TRUE(back.empty()) << moment.name << ", kill " << kills << " after " << delay.count()
                              << " us (HT_KILL_SEED=" << seed << "): " << back;
    last = now;
  }
  RecordProperty("kills", kills);
  RecordProperty("firstStartKills", firstStartKills);
  std::printf(
      "%d kills (%d at the first start), %d runs that ended first, 0 lost or broken saves\n", kills,
      firstStartKills, finished);
  EXPECT_EQ(kills, wanted) << "too many runs ended before their kill";
  EXPECT_GT(firstStartKills, 0);
}

}  // namespace
}  // namespace ht
