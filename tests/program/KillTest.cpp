// The program killed at random moments on a real profile, half of them close to a write of
// its save (a first start, a level won, a purchase, a superpower paid, a timed reward): after
// every kill the save opens, is sound and ours, and holds nothing older than before; coins
// fall only by what the run pays. HT_KILL_COUNT sets the number of kills (50 here; the long
// run takes 1000 or more), HT_KILL_SEED the moments.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
constexpr int kTimedRuns = 2;

const std::string kPowerUps = "Canvas/Popups/PowerUpsPopup/AnimationHolder/Buttons/";
const std::string kSuperpowers = "Canvas/SuperpowersHolder/";

// A moment of the game the kills aim at: how the run is started, the taps it is played with,
// and what the save must hold first for the moment to come (coins to pay with, a power
// unlocked, a reward due). Half the kills land near the moments the run writes its save.
struct Moment {
  const char* name;
  bool firstStart;  // the profile is removed before the run
  std::vector<std::string> args;
  std::string script = {};                             // input script ("" = none)
  std::vector<std::pair<std::string, int>> ints = {};  // saved before the run
  std::vector<std::pair<std::string, std::string>> strings = {};
  int spends = 0;  // coins the run may pay; no other moment lowers them
};

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> moments = {
      {"first start", true, {"--frames", "5"}},
      {"start", false, {"--frames", "30"}},
      {"level", false, {"--level", "1-1", "--quick-start", "--seconds", "8"}},
      // Won by the bot: the level-completed save of stars and the next level's opening.
      {"level won", false, {"--level", "1-8", "--quick-start", "--autoplay=expert", "--until-end"}},
      // Level 4's lesson sells Mighty Finger in the popup (for nothing, the first time).
      {"power-up purchase",
       false,
       {"--level", "1-4", "--seconds", "4"},
       "3 button " + kPowerUps + "ButtonMightyFinger\n"},
      {"superpower payment",
       false,
       {"--level", "2-3", "--quick-start", "--seconds", "4"},
       "2 button " + kSuperpowers + "ButtonBomb\n2.5 button " + kSuperpowers +
           "ButtonLaser\n3 button " + kSuperpowers + "ButtonSlow\n",
       {{"Unlocked_Bomb", 1}, {"Unlocked_Laser", 1}, {"Unlocked_SlowTime", 1}},
       {},
       50 + 40 + 30},
      {"timed reward",
       false,
       {"--scene", "MainMenu", "--seconds", "3"},
       "1.5 button Canvas/MainMenu/HomeScreenHolder/AnimationHolder/TopBar/FreeCoinsBox\n",
       {{"TimerFreeCoinsBox", 0}},
       {{"SavedDate", "2020-01-01 10:00:00"}}},
  };
  return moments;
}
// The coins a paying moment is given when it has too few, so that it does pay.
constexpr int kCoinsToPayWith = 1000;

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
    if (!moment.script.empty()) {
      const fs::path script = dir / ("script-" + std::to_string(&moment - Moments().data()));
      if (!fs::exists(script)) std::ofstream(script) << moment.script;
      args.insert(args.end(), {"--script", script.string()});
    }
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

  // What the moment needs in the save, written while no game runs. A save is made first when
  // there is none.
  void Prepare(const Moment& moment) {
    if (moment.firstStart) {
      fs::remove_all(profile);
      return;
    }
    if (moment.ints.empty() && moment.strings.empty() && moment.spends == 0) return;
    if (!fs::exists(store)) {
      int status = 0;
      waitpid(Start(Moments()[1]), &status, 0);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    auto put = [&](const std::string& key, const char* type, const std::string& value,
                   bool onlyWhenLower) {
      const std::string sql =
          onlyWhenLower ? "UPDATE prefs SET value=?3 WHERE key=?1 AND type=?2 AND value < ?3"
                        : "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)";
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr);
      sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(stmt, 2, type, -1, SQLITE_STATIC);
      if (std::string(type) == "int")
        sqlite3_bind_int(stmt, 3, std::stoi(value));
      else
        sqlite3_bind_text(stmt, 3, value.c_str(), -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << key;
      sqlite3_finalize(stmt);
    };
    for (const auto& [key, value] : moment.ints) put(key, "int", std::to_string(value), false);
    for (const auto& [key, value] : moment.strings) put(key, "string", value, false);
    if (moment.spends > 0) put("Kinta", "int", std::to_string(kCoinsToPayWith), true);
    sqlite3_close(db);
  }

  // The save's files as they stand: a change means the run wrote.
  std::string Stamp() const {
    std::string stamp;
    for (const char* suffix : {"", "-journal", "-wal"}) {
      struct stat st {};
      if (stat((store.string() + suffix).c_str(), &st) == 0)
        stamp += std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                 std::to_string(st.st_mtim.tv_nsec) + ";";
      else
        stamp += "-;";
    }
    return stamp;
  }

  // A whole run, timed, so the kills can be spread over its length; `writes` gains how far
  // into the run its save was seen to change.
  std::chrono::microseconds TimeRun(const Moment& moment,
                                    std::vector<std::chrono::microseconds>& writes) {
    Prepare(moment);
    std::string stamp = Stamp();
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(moment);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid)
      if (std::string now = Stamp(); now != stamp) {
        writes.push_back(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
        stamp = std::move(now);
      }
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
// Coins fall only by what the run may pay.
std::string WentBack(const Saved& before, const Saved& after, int spends) {
  for (const auto& [key, value] : before.ints) {
    const auto it = after.ints.find(key);
    if (it == after.ints.end()) return "\"" + key + "\" vanished";
    if (it->second < value - (key == "Kinta" ? spends : 0))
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

  // How long each moment's run lasts when nothing stops it, and when it writes its save.
  std::vector<std::chrono::microseconds> lengths;
  std::vector<std::vector<std::chrono::microseconds>> writes(Moments().size());
  for (size_t m = 0; m < Moments().size(); ++m) {
    std::chrono::microseconds longest{0};
    for (int i = 0; i < kTimedRuns; ++i)
      longest = std::max(longest, TimeRun(Moments()[m], writes[m]));
    lengths.push_back(longest);
  }

  std::string fault;
  std::optional<Saved> last = Reopen(fault);
  ASSERT_TRUE(last) << fault;
  int kills = 0, finished = 0, aimed = 0;
  std::vector<int> killsPer(Moments().size());
  for (int attempt = 0; kills < wanted && attempt < wanted * 4; ++attempt) {
    const size_t which = random() % Moments().size();
    const Moment& moment = Moments()[which];
    Prepare(moment);
    // What the moment was given counts as saved before it.
    last = Reopen(fault);
    ASSERT_TRUE(last) << moment.name << ", before the run: " << fault;
    const long length = lengths[which].count();
    long at = std::uniform_int_distribution<long>(0, length)(random);
    // Every other kill lands close to one of the run's writes; the runs differ by a few
    // milliseconds, so the window around it is a twentieth of the run.
    const bool aim = !writes[which].empty() && random() % 2 == 0;
    if (aim) {
      const long write = writes[which][random() % writes[which].size()].count();
      const long window = std::max(300L, length / 20);
      at =
          std::max(0L, std::uniform_int_distribution<long>(write - window, write + window)(random));
    }
    const auto delay = std::chrono::microseconds(at);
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
    if (killed) ++killsPer[which];
    if (killed && aim) ++aimed;

    const std::optional<Saved> now = Reopen(fault);
    ASSERT_TRUE(now) << moment.name << ", kill " << kills << " after " << delay.count()
                     << " us (HT_KILL_SEED=" << seed << "): " << fault;
    const std::string back = WentBack(*last, *now, moment.spends);
    ASSERT_TRUE(back.empty()) << moment.name << ", kill " << kills << " after " << delay.count()
                              << " us (HT_KILL_SEED=" << seed << "): " << back;
    last = now;
  }
  RecordProperty("kills", kills);
  std::printf("%d kills (%d aimed at a write), %d runs that ended first, 0 lost or broken saves\n",
              kills, aimed, finished);
  for (size_t m = 0; m < Moments().size(); ++m) {
    std::printf("  %-20s %4d kills; %zu writes seen in %d timed runs of %ld us\n",
                Moments()[m].name, killsPer[m], writes[m].size(), kTimedRuns,
                static_cast<long>(lengths[m].count()));
    // A moment that writes nothing while timed cannot be aimed at: the row is wrong.
    EXPECT_FALSE(writes[m].empty()) << Moments()[m].name;
  }
  EXPECT_EQ(kills, wanted) << "too many runs ended before their kill";
  const size_t firstStart = 0;
  EXPECT_GT(killsPer[firstStart], 0);
}

}  // namespace
}  // namespace ht
