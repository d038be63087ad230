// The program killed at random moments on a real profile, half of them close to a write of
// its save (a first start, a level won, a purchase, a superpower paid, a timed reward, the
// free-coins and double-coins videos): after every kill the save opens, is sound and ours,
// and holds nothing older than before; coins fall only by what the run pays, lessons done
// stay done, settings stay as they were, and a paying moment's save holds its coins exactly
// when it holds what they belong to (a won level's coins with its stars). HT_KILL_COUNT sets
// the number of kills (50 here; the long run takes 1000 or more), HT_KILL_SEED the moments.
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
const std::string kHome = "Canvas/MainMenu/HomeScreenHolder/AnimationHolder/";

// A power applied to the level changes the bot's play and so its coins: a paying level is
// played without any, the same coins every time.
const std::vector<std::pair<std::string, int>> kNoPowers = {
    {"Unlocked_MightyFinger", 0}, {"Unlocked_FireTouch", 0}, {"Unlocked_ExtraLives", 0},
    {"Unlocked_Bomb", 0},         {"Unlocked_Laser", 0},     {"Unlocked_SlowTime", 0}};

// The win screen's video button, pressed every half second around the time the bot wins:
// the presses before the screen or under the video press nothing.
std::string DoubleCoinsPresses() {
  std::string script;
  for (int half = 50; half <= 114; ++half)
    script +=
        std::to_string(half / 2) + (half % 2 ? ".5" : "") +
        " button Canvas/Popups/LevelCompletedPopup/AnimationHolder/Buttons/ButtonWatchVideo\n";
  return script;
}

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
  // A paying moment: the run pays its coins in `payments` equal parts (a won level 1, a
  // double-coins video 2), the level `wonLevel` (1-based; its entry is opened anew before
  // each run) with the first of them.
  int payments = 0;
  int wonLevel = 0;
};

const std::vector<Moment>& Moments() {
  static const std::vector<Moment> moments = {
      {"first start", true, {"--frames", "5"}},
      {"start", false, {"--frames", "30"}},
      {"level", false, {"--level", "1-1", "--quick-start", "--seconds", "8"}},
      // Won by the bot: the level-completed save of stars, the next level's opening and the
      // level's coins, in one write.
      {.name = "level won",
       .firstStart = false,
       // Run on past the win (which comes at 78 s), so kills land after the write too.
       .args = {"--level", "1-8", "--quick-start", "--autoplay=expert", "--seconds", "88"},
       .ints = kNoPowers,
       .payments = 1,
       .wonLevel = 8},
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
      // The home screen's video watched to its end: 60 coins, saved as "+60" shows.
      {.name = "free-coins video",
       .firstStart = false,
       .args = {"--scene", "MainMenu", "--seconds", "9"},
       .script = "1.5 button " + kHome + "TopBar/ButtonWatchVideo\n",
       .payments = 1},
      // From the menu the bot plays 1-1 (a video is ready there, as in the game) and the
      // win screen's video is watched: the level's coins, then the same again.
      {.name = "double-coins video",
       .firstStart = false,
       .args = {"--scene", "MainMenu", "--autoplay=expert", "--seconds", "62"},
       .script = DoubleCoinsPresses(),
       .ints = kNoPowers,
       .payments = 2,
       .wonLevel = 1},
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
// Saved ints no moment changes: the settings.
const std::vector<std::string> kFixedInts = {"SoundOn", "MusicOn"};
constexpr const char* kLessonsKey = "Tutorial";

struct Saved {
  std::map<std::string, int> ints;
  std::map<std::string, int> settings;
  std::vector<int> progress;     // empty while the key is missing
  std::vector<int> lessonsDone;  // the levels whose lesson is marked done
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
    if (moment.ints.empty() && moment.strings.empty() && moment.spends == 0 && moment.wonLevel == 0)
      return;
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
    if (moment.wonLevel > 0) {
      // The level is open and not yet won, so the run's win writes its stars.
      std::string progress;
      for (int i = 1; i <= kLevels; ++i)
        progress += std::string(i > 1 ? "#" : "") + (i <= moment.wonLevel ? "0" : "-1");
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'AllLevels'", -1, &stmt, nullptr);
      if (sqlite3_step(stmt) == SQLITE_ROW) {
        std::vector<std::string> entries;
        const std::string saved = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        for (size_t at = 0;;) {
          const size_t end = std::min(saved.find('#', at), saved.size());
          entries.push_back(saved.substr(at, end - at));
          if (end == saved.size()) break;
          at = end + 1;
        }
        if (entries.size() == static_cast<size_t>(kLevels)) {
          entries[static_cast<size_t>(moment.wonLevel - 1)] = "0";
          progress.clear();
          for (size_t i = 0; i < entries.size(); ++i) progress += (i ? "#" : "") + entries[i];
        }
      }
      sqlite3_finalize(stmt);
      put(kProgressKey, "string", progress, false);
    }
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
  // The coins a copy of the save holds (its journal copied beside it, so a half-done write
  // reads as the file will after it); nothing when it holds none.
  static std::optional<int> CoinsIn(const fs::path& copy) {
    sqlite3* db = nullptr;
    std::optional<int> coins;
    if (sqlite3_open(copy.c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'Kinta'", -1, &stmt,
                             nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        coins = sqlite3_column_int(stmt, 0);
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return coins;
  }

  // A whole run, timed, so the kills can be spread over its length; `writes` gains how far
  // into the run its save was seen to change, and for a paying moment `payWrites` when the
  // saved coins changed (a copy of the save is taken at each change and read afterwards, so
  // the run is not slowed by a reader).
  std::chrono::microseconds TimeRun(const Moment& moment,
                                    std::vector<std::chrono::microseconds>& writes,
                                    int* coinsPaid = nullptr,
                                    std::vector<std::chrono::microseconds>* payWrites = nullptr) {
    Prepare(moment);
    std::string fault;
    const std::optional<Saved> before = Reopen(fault);
    std::string stamp = Stamp();
    std::vector<std::pair<std::chrono::microseconds, fs::path>> copies;
    const Clock::time_point start = Clock::now();
    const pid_t pid = Start(moment);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid)
      if (std::string now = Stamp(); now != stamp) {
        const auto when =
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
        writes.push_back(when);
        stamp = std::move(now);
        if (payWrites && fs::exists(store)) {
          const fs::path copy = dir / ("copy" + std::to_string(copies.size()) + ".sqlite3");
          std::error_code ignored;
          for (const char* suffix : {"", "-journal"})
            fs::copy_file(store.string() + suffix, copy.string() + suffix,
                          fs::copy_options::overwrite_existing, ignored);
          copies.emplace_back(when, copy);
        }
      }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << moment.name;
    const auto length = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    const std::optional<Saved> after = Reopen(fault);
    if (coinsPaid && before && after && before->ints.count("Kinta") && after->ints.count("Kinta"))
      *coinsPaid = after->ints.at("Kinta") - before->ints.at("Kinta");
    // Plain values, not an optional: GCC's optimiser misreads a compared optional<int>.
    bool known = before && before->ints.count("Kinta");
    int coins = known ? before->ints.at("Kinta") : 0;
    for (const auto& [when, copy] : copies) {
      const std::optional<int> now = CoinsIn(copy);
      if (now && (!known || *now != coins) && payWrites) payWrites->push_back(when);
      if (now) {
        coins = *now;
        known = true;
      }
      for (const char* suffix : {"", "-journal"}) fs::remove(copy.string() + suffix);
    }
    return length;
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
    for (const std::string& key : kFixedInts)
      if (std::optional<int> value = opened.FindInt(key)) saved.settings[key] = *value;
    // "1#True_2#False_…": the lessons marked done.
    if (std::optional<std::string> lessons = opened.FindString(kLessonsKey))
      for (size_t at = 0; at < lessons->size();) {
        const size_t end = std::min(lessons->find('_', at), lessons->size());
        const std::string entry = lessons->substr(at, end - at);
        if (entry.ends_with("#True")) saved.lessonsDone.push_back(std::atoi(entry.c_str()));
        at = end + 1;
      }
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
  for (const auto& [key, value] : before.settings) {
    const auto it = after.settings.find(key);
    if (it == after.settings.end() || it->second != value)
      return "setting \"" + key + "\" changed from " + std::to_string(value);
  }
  for (int level : before.lessonsDone)
    if (std::find(after.lessonsDone.begin(), after.lessonsDone.end(), level) ==
        after.lessonsDone.end())
      return "the lesson of level " + std::to_string(level) + " is no longer done";
  return {};
}

// A paying moment's save after a kill: whole payments of `coins` only, and the won level's
// stars exactly with its coins.
std::string PaidApart(const Moment& moment, int coins, const Saved& before, const Saved& after) {
  if (moment.payments == 0 || coins <= 0) return {};
  // A save made by this run (the one before was lost to an earlier kill) pays from 0.
  const auto had = before.ints.find("Kinta");
  const auto has = after.ints.find("Kinta");
  if (has == after.ints.end()) return {};
  const int paid = has->second - (had == before.ints.end() ? 0 : had->second);
  if (paid < 0 || paid % coins != 0 || paid / coins > moment.payments)
    return std::to_string(paid) + " coins paid, not a whole payment of " + std::to_string(coins);
  if (moment.wonLevel > 0 && !after.progress.empty()) {
    const bool won = after.progress.at(static_cast<size_t>(moment.wonLevel - 1)) > 0;
    if (won != (paid > 0))
      return won ? "the level's stars saved without its coins"
                 : std::to_string(paid) + " coins saved without the level's stars";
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
  // What one payment of each paying moment is, from its whole runs (the same seed pays the
  // same).
  std::vector<int> payment(Moments().size());
  std::vector<std::vector<std::chrono::microseconds>> payWrites(Moments().size());
  for (size_t m = 0; m < Moments().size(); ++m) {
    const Moment& moment = Moments()[m];
    std::chrono::microseconds longest{0};
    for (int i = 0; i < kTimedRuns; ++i) {
      int paid = 0;
      longest = std::max(longest, TimeRun(moment, writes[m], &paid,
                                          moment.payments > 0 ? &payWrites[m] : nullptr));
      if (moment.payments == 0) continue;
      EXPECT_GT(paid, 0) << moment.name << " paid nothing";
      EXPECT_EQ(paid % moment.payments, 0) << moment.name << " paid " << paid;
      if (i > 0) {
        EXPECT_EQ(paid / moment.payments, payment[m]) << moment.name << " paid apart";
      }
      payment[m] = paid / moment.payments;
    }
    lengths.push_back(longest);
  }

  std::string fault;
  std::optional<Saved> last = Reopen(fault);
  ASSERT_TRUE(last) << fault;
  int kills = 0, finished = 0, aimed = 0;
  std::vector<int> killsPer(Moments().size());
  // Kills of a paying moment that found its coins saved, and that came before them.
  std::vector<int> killedPaid(Moments().size()), killedUnpaid(Moments().size());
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
    // A paying moment's aimed kills land close to the write of its coins, where the coins
    // were once shown before they were saved.
    const bool aim = !writes[which].empty() && random() % 2 == 0;
    if (aim) {
      const bool paying = !payWrites[which].empty();
      const std::vector<std::chrono::microseconds>& near =
          paying ? payWrites[which] : writes[which];
      const long write = near[random() % near.size()].count();
      const long window = std::max(300L, length / 20);
      // A run killed while others load the machine is slower than the timed ones, never
      // faster: around a payment the kills reach further after it.
      at = std::max(0L, std::uniform_int_distribution<long>(
                            write - window, write + (paying ? 3 : 1) * window)(random));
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
    std::string back = WentBack(*last, *now, moment.spends);
    if (back.empty()) back = PaidApart(moment, payment[which], *last, *now);
    ASSERT_TRUE(back.empty()) << moment.name << ", kill " << kills << " after " << delay.count()
                              << " us (HT_KILL_SEED=" << seed << "): " << back;
    if (killed && moment.payments > 0) {
      const int paid = now->ints.count("Kinta") && last->ints.count("Kinta")
                           ? now->ints.at("Kinta") - last->ints.at("Kinta")
                           : 0;
      ++(paid > 0 ? killedPaid[which] : killedUnpaid[which]);
    }
    last = now;
  }
  RecordProperty("kills", kills);
  std::printf("%d kills (%d aimed at a write), %d runs that ended first, 0 lost or broken saves\n",
              kills, aimed, finished);
  for (size_t m = 0; m < Moments().size(); ++m) {
    std::printf("  %-20s %4d kills; %zu writes seen in %d timed runs of %ld us", Moments()[m].name,
                killsPer[m], writes[m].size(), kTimedRuns, static_cast<long>(lengths[m].count()));
    if (Moments()[m].payments > 0) {
      std::printf(
          "; %zu coin writes; %d killed after a payment of %d was saved, %d before, 0 apart",
          payWrites[m].size(), killedPaid[m], payment[m], killedUnpaid[m]);
      EXPECT_EQ(payWrites[m].size(), static_cast<size_t>(kTimedRuns * Moments()[m].payments))
          << Moments()[m].name << ": each payment is one write";
    }
    std::printf("\n");
    // A moment that writes nothing while timed cannot be aimed at: the row is wrong.
    EXPECT_FALSE(writes[m].empty()) << Moments()[m].name;
  }
  EXPECT_EQ(kills, wanted) << "too many runs ended before their kill";
  const size_t firstStart = 0;
  EXPECT_GT(killsPer[firstStart], 0);
}

}  // namespace
}  // namespace ht
