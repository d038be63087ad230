// Saves a player could not have written: the real program is started on each, and must start,
// repair what it must, say so once, and keep everything valid the save held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace ht {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStoreFile = "prefs.sqlite3";
constexpr int kLevels = 60;
// A user with no rights on root's files, so a read-only save stays read-only even when the
// tests run as root.
constexpr uid_t kNobody = 65534;

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Progress(const std::vector<std::string>& entries) {
  std::string text;
  for (size_t i = 0; i < entries.size(); ++i) text += (i ? "#" : "") + entries[i];
  return text;
}

std::vector<std::string> Entries(int count, const std::string& first, const std::string& rest) {
  std::vector<std::string> entries;
  for (int i = 0; i < count; ++i) entries.push_back(i == 0 ? first : rest);
  return entries;
}

// How the program is started: as whom, and with how much room to write.
struct Limits {
  bool asNobody = false;
  rlim_t fileSize = RLIM_INFINITY;
};

struct GameRun {
  int exitCode = -1;
  std::string out, err;

  // Warning and error lines of the run that contain `text`.
  int LinesWith(const std::string& text) const {
    std::istringstream lines(err);
    int count = 0;
    for (std::string line; std::getline(lines, line);)
      if ((line.rfind("[warn]", 0) == 0 || line.rfind("[error]", 0) == 0) &&
          line.find(text) != std::string::npos)
        ++count;
    return count;
  }
  // The saved value the report gives for `key`, as JSON text ("120", "\"0#-1...\"", "null").
  std::string Pref(const std::string& key) const {
    const size_t prefs = out.find("\"prefs\": {");
    const std::string label = "\"" + key + "\": ";
    const size_t at = prefs == std::string::npos ? prefs : out.find(label, prefs);
    if (at == std::string::npos) return "<missing>";
    const size_t begin = at + label.size();
    std::string value = out.substr(begin, out.find('\n', begin) - begin);
    if (!value.empty() && value.back() == ',') value.pop_back();
    return value;
  }
};

class HostileSaveTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("ht_hostile_save_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    profile = dir / "profile";
    store = profile / kStoreFile;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(profile, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(dir, ignored);
  }

  // hordetap --headless on the profile, reporting the saved keys asked for.
  GameRun Run(const std::vector<std::string>& prefs, const Limits& limits = {},
              const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{HT_BINARY,  "--headless", "--profile", profile.string(),
                                  "--frames", "10",         "--report",  "json"};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const std::string& key : prefs) args.insert(args.end(), {"--pref", key});
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    const pid_t pid = fork();
    if (pid == 0) {
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      if (limits.fileSize != RLIM_INFINITY) {
        // A write past the limit then fails with EFBIG, as on a full disk, instead of
        // killing the program.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{limits.fileSize, limits.fileSize};
        setrlimit(RLIMIT_FSIZE, &limit);
      }
      if (limits.asNobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(126);
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(HT_BINARY, argv.data());
      _exit(127);
    }
    GameRun run;
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = ReadAll(out);
    run.err = ReadAll(err);
    return run;
  }

  // A save as the game writes it on first start, then the rows `sql` writes over it.
  void Craft(const std::string& sql) {
    ASSERT_EQ(Run({}).exitCode, 0);
    Exec(sql);
  }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  void SetString(const std::string& key, const std::string& value) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, 'string', ?2)", -1, &stmt,
                       nullptr);
    sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text64(stmt, 2, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
  // PRAGMA quick_check of a store file, "ok" when sound.
  static std::string Check(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string verdict = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW)
        verdict = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return verdict;
  }
  std::vector<fs::path> MovedAside() const {
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(profile))
      if (e.path().filename().string().find(".corrupt-") != std::string::npos)
        files.push_back(e.path());
    return files;
  }

  fs::path dir, profile, store;
};

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// Values of the wrong type, absurd sizes, coins out of range and progress strings of the
// wrong length: the game starts, mends only what it must, says so in one line, and a second
// start finds nothing left to say.
TEST_F(HostileSaveTest, DamagedValuesAreRepairedOnceAndNothingValidIsLost) {
  const std::string tenMegabytes(10 << 20, 'x');
  const std::string starsThenJunk = Progress(Entries(kLevels, "3", "2")) + "#" + tenMegabytes;
  struct Case {
    std::string name;
    std::function<void(HostileSaveTest&)> craft;
    std::string key;                     // the key to read back after the run
    std::string expected;                // its value in the report
    std::string logged;                  // what the one log line says ("" = nothing)
    bool repaired = false;               // saved mended, so the next start has nothing to say
    std::vector<std::string> args = {};  // how the game is started
    std::string lesson = {};             // the report's "lesson" ("" = not asked)
  };
  // The lessons are read when a level is played; level 1's starts as soon as its waves do.
  const std::vector<std::string> levelOne = {"--level", "1-1", "--quick-start"};
  const std::string unknownIds = "999#True_abc#True_-4#False";
  const std::vector<Case> cases = {
      {"coins as words", [](auto& t) { t.Exec("UPDATE prefs SET value='lots' WHERE key='Kinta'"); },
       "Kinta", Quoted("lots"), "saved \"Kinta\" holds \"lots\""},
      {"coins as text", [](auto& t) { t.Exec("UPDATE prefs SET value='250' WHERE key='Kinta'"); },
       "Kinta", "250", ""},
      {"coins as a real", [](auto& t) { t.Exec("UPDATE prefs SET value=75.0 WHERE key='Kinta'"); },
       "Kinta", "75", ""},
      {"negative coins", [](auto& t) { t.Exec("UPDATE prefs SET value=-50 WHERE key='Kinta'"); },
       "Kinta", "-50", "below 0"},
      {"most coins an int holds",
       [](auto& t) { t.Exec("UPDATE prefs SET value=2147483647 WHERE key='Kinta'"); }, "Kinta",
       "2147483647", ""},
      {"coins past an int",
       [](auto& t) { t.Exec("UPDATE prefs SET value=99999999999 WHERE key='Kinta'"); }, "Kinta",
       Quoted("99999999999"), "not a whole number"},
      {"an unlock flag as a blob",
       [](auto& t) { t.Exec("UPDATE prefs SET value=x'00ff' WHERE key='Unlocked_Bomb'"); },
       "Unlocked_Bomb", "<any>", "saved \"Unlocked_Bomb\""},
      {"an unlock flag of 5",
       [](auto& t) { t.Exec("UPDATE prefs SET value=5 WHERE key='Unlocked_Bomb'"); },
       "Unlocked_Bomb", "1", "outside 0..1; repaired to 1", true},
      {"an unlock flag of -1",
       [](auto& t) { t.Exec("UPDATE prefs SET value=-1 WHERE key='Unlocked_Laser'"); },
       "Unlocked_Laser", "0", "outside 0..1; repaired to 0", true},
      {"a sound switch of 2",
       [](auto& t) { t.Exec("UPDATE prefs SET value=2 WHERE key='SoundOn'"); }, "SoundOn", "1",
       "saved switch \"SoundOn\" holds 2; repaired to 1", true},
      // Counting on would wrap to 1 and offer the rate popup again; the count stays.
      {"the most launches an int holds",
       [](auto& t) { t.Exec("UPDATE prefs SET value=2147483647 WHERE key='appStartedNumber'"); },
       "appStartedNumber", "2147483647", "is at its largest"},
      {"progress as a number",
       [](auto& t) { t.Exec("UPDATE prefs SET value=5 WHERE key='AllLevels'"); }, "AllLevels",
       Quoted(Progress(Entries(kLevels, "0", "-1"))), "saved progress \"AllLevels\" repaired",
       true},
      {"progress of 0 entries", [](auto& t) { t.SetString("AllLevels", ""); }, "AllLevels",
       Quoted(Progress(Entries(kLevels, "0", "-1"))), "saved progress \"AllLevels\" repaired",
       true},
      {"progress of 59 entries",
       [](auto& t) { t.SetString("AllLevels", Progress(Entries(59, "3", "3"))); }, "AllLevels",
       Quoted(Progress(Entries(59, "3", "3")) + "#0"), "saved progress \"AllLevels\" repaired",
       true},
      {"progress of 61 entries",
       [](auto& t) { t.SetString("AllLevels", Progress(Entries(61, "2", "1"))); }, "AllLevels",
       Quoted(Progress(Entries(kLevels, "2", "1"))), "61 entries, kept the first 60", true},
      {"progress of 10 000 entries",
       [](auto& t) { t.SetString("AllLevels", Progress(Entries(10000, "1", "3"))); }, "AllLevels",
       Quoted(Progress(Entries(kLevels, "1", "3"))), "10000 entries, kept the first 60", true},
      {"progress of 10 MB", [&](auto& t) { t.SetString("AllLevels", starsThenJunk); }, "AllLevels",
       Quoted(Progress(Entries(kLevels, "3", "2"))), "61 entries, kept the first 60", true},
      {"a 10 MB value the game does not know",
       [&](auto& t) { t.SetString("SomethingElse", tenMegabytes); }, "Kinta", "0", ""},
      // Ids the tutorial file does not have are kept (a later file may have them) and say
      // nothing about the levels it has; a damaged item is skipped. Nothing is written until
      // a lesson level is won, so the string stays as it was.
      {"a tutorial string with unknown ids and a done level",
       [&](auto& t) { t.SetString("Tutorial", "1#True_" + unknownIds); }, "Tutorial",
       Quoted("1#True_" + unknownIds), "\"abc#True\" is not a level id", false, levelOne, "null"},
      {"a tutorial string with only unknown ids",
       [&](auto& t) { t.SetString("Tutorial", unknownIds); }, "Tutorial", Quoted(unknownIds),
       "\"abc#True\" is not a level id", false, levelOne, Quoted("RegularZombie")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Craft("");
    c.craft(*this);
    const GameRun first = Run({c.key}, {}, c.args);
    ASSERT_EQ(first.exitCode, 0) << first.err.substr(0, 2000);
    if (!c.lesson.empty()) {
      EXPECT_NE(first.out.find("\"lesson\": " + c.lesson + ","), std::string::npos)
          << first.out.substr(0, 4000);
    }
    if (c.expected != "<any>") {
      EXPECT_EQ(first.Pref(c.key), c.expected);
    }
    if (!c.logged.empty()) {
      EXPECT_EQ(first.LinesWith(c.logged), 1) << first.err.substr(0, 2000);
    }
    // A repaired value is saved repaired; one left alone is left alone; either way the next
    // start reads the same.
    const GameRun second = Run({c.key}, {}, c.args);
    ASSERT_EQ(second.exitCode, 0);
    EXPECT_EQ(second.Pref(c.key), first.Pref(c.key));
    if (c.repaired) {
      EXPECT_EQ(second.LinesWith("repaired"), 0) << second.err.substr(0, 2000);
    }
    EXPECT_EQ(Check(store), "ok");
    EXPECT_TRUE(MovedAside().empty());
  }
}

// Files that are not a plain save of ours: moved aside whole, and a fresh save started.
TEST_F(HostileSaveTest, FilesThatAreNotPlainSavesAreMovedAsideWhole) {
  const std::string plainTable =
      "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);";
  const std::string insteadOf =
      "CREATE TRIGGER ti INSTEAD OF INSERT ON prefs BEGIN SELECT 1; END;"
      "CREATE TRIGGER td INSTEAD OF DELETE ON prefs BEGIN SELECT 1; END;";
  const std::string ours = "PRAGMA application_id=1213489520; PRAGMA user_version=1;";
  const std::vector<std::pair<std::string, std::string>> cases = {
      // Endless rows: the start would never end.
      {"an endless view",
       "CREATE VIEW prefs(key, type, value) AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL "
       "SELECT x + 1 FROM c) SELECT 'k' || x, 'int', x FROM c;" +
           insteadOf + ours},
      // 900 MB from a 4 KB file.
      {"a view of a huge value",
       "CREATE VIEW prefs(key, type, value) AS SELECT 'AllLevels', 'string', "
       "zeroblob(900000000);" +
           insteadOf + ours},
      {"a computed column",
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value AS "
       "(zeroblob(500000000)) VIRTUAL); INSERT INTO prefs(key, type) VALUES ('Kinta', 'int');" +
           ours},
      {"a trigger on saving",
       plainTable +
           "CREATE TABLE log(x); CREATE TRIGGER t AFTER INSERT ON prefs BEGIN INSERT "
           "INTO log VALUES (1); END;" +
           ours},
      {"another program's database", plainTable + "PRAGMA application_id=7;"},
      {"text", ""},
  };
  for (const auto& [name, sql] : cases) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    fs::create_directories(profile);
    if (sql.empty())
      std::ofstream(store) << "not a database at all\n";
    else
      Exec(sql);
    const std::string before = ReadAll(store);
    const GameRun run = Run({"Kinta"});
    ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
    EXPECT_EQ(run.LinesWith("moved it to"), 1) << run.err.substr(0, 2000);
    EXPECT_EQ(run.Pref("Kinta"), "0");
    const std::vector<fs::path> aside = MovedAside();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadAll(aside[0]), before);
    EXPECT_EQ(Check(store), "ok");
  }
}

// A key index that disagrees with the rows (found by fuzzing the store file): rebuilt from
// the rows at start, so no later save replaces a row the index wrongly names.
TEST_F(HostileSaveTest, ADamagedKeyIndexIsRebuiltFromTheRows) {
  fs::create_directories(profile);
  fs::copy_file(fs::path(HT_SOURCE_DIR) / "fuzz/regressions/store/damaged-key-index.db", store);
  const GameRun first = Run({"AllLevels"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.LinesWith("rebuilt it from the saved rows"), 1) << first.err;
  EXPECT_EQ(first.Pref("AllLevels"), Quoted(Progress(Entries(kLevels, "3", "3"))));
  EXPECT_EQ(Check(store), "ok");
  EXPECT_TRUE(MovedAside().empty());
  const GameRun second = Run({"AllLevels", "appStartedNumber"});
  EXPECT_EQ(second.LinesWith("rebuilt"), 0) << second.err;
  EXPECT_EQ(second.Pref("AllLevels"), first.Pref("AllLevels"));
}

// A save from a later version and a save that cannot be written: read where they can be,
// never written, left byte for byte as they were.
TEST_F(HostileSaveTest, LaterAndReadOnlySavesAreLeftExactlyAsTheyWere) {
  Craft("UPDATE prefs SET value=321 WHERE key='Kinta'; PRAGMA user_version=2;");
  std::string before = ReadAll(store);
  GameRun run = Run({"Kinta"});
  ASSERT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.LinesWith("later version"), 1) << run.err;
  EXPECT_EQ(ReadAll(store), before);
  EXPECT_TRUE(MovedAside().empty());

  TearDown();
  SetUp();
  Craft("UPDATE prefs SET value=321 WHERE key='Kinta';");
  SetString("AllLevels", Progress(Entries(61, "3", "2")));  // a repair the game cannot save
  const bool root = geteuid() == 0;
  fs::permissions(profile, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
  fs::permissions(store, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  before = ReadAll(store);
  run = Run({"Kinta", "AllLevels"}, Limits{root, RLIM_INFINITY});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.LinesWith("read-only"), 1) << run.err;
  EXPECT_EQ(run.Pref("Kinta"), "321");
  EXPECT_EQ(run.Pref("AllLevels"), Quoted(Progress(Entries(kLevels, "3", "2"))));
  EXPECT_EQ(ReadAll(store), before);
  EXPECT_TRUE(MovedAside().empty());
}

// A save the game may not open (another user's after a copy as root, or mode 000) is not a
// damaged save: it stays where it is, byte for byte, the run plays from memory, and the log
// and the launch screen say why progress is not kept. Before, it was moved aside and a fresh
// save started in its place.
TEST_F(HostileSaveTest, ASaveTheGameMayNotOpenStaysWhereItIs) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run the game as another user";
  struct Case {
    const char* name;
    bool ownedByPlayer;  // chowned to the player the game runs as, mode 000
  };
  for (const Case& c : {Case{"another user's save", false}, Case{"a save of mode 000", true}}) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    Craft("UPDATE prefs SET value=321 WHERE key='Kinta';");
    // The player's own folder, so the game could move the save aside if it wished.
    ASSERT_EQ(chown(profile.c_str(), kNobody, kNobody), 0);
    fs::permissions(dir, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    for (const fs::directory_entry& e : fs::directory_iterator(profile))
      if (e.path() != store) fs::remove(e.path());
    if (c.ownedByPlayer) {
      ASSERT_EQ(chown(store.c_str(), kNobody, kNobody), 0);
      fs::permissions(store, fs::perms::none);
    }
    const std::string before = ReadAll(store);
    for (int start = 0; start < 2; ++start) {
      const GameRun run =
          Run({"Kinta"}, Limits{true, RLIM_INFINITY}, {"--query", "Canvas/SaveNotice"});
      ASSERT_EQ(run.exitCode, 0) << run.err.substr(0, 2000);
      EXPECT_EQ(run.LinesWith("the game may not open it: Permission denied"), 1) << run.err;
      EXPECT_EQ(run.LinesWith("nothing will be saved this run"), 1) << run.err;
      EXPECT_NE(run.out.find("\"text\": \"Progress cannot be saved this time: the game may not "
                             "open its save file.\""),
                std::string::npos)
          << run.out.substr(0, 3000);
      EXPECT_EQ(ReadAll(store), before);
      EXPECT_TRUE(MovedAside().empty());
    }
  }
  // A save that can be used shows nothing.
  TearDown();
  SetUp();
  Craft("");
  const GameRun plain = Run({}, {}, {"--query", "Canvas/SaveNotice"});
  EXPECT_NE(plain.out.find("\"activeSelf\": false"), std::string::npos) << plain.out;
}

// No room to write: every save fails, the game goes on and says so once, and the save on
// disk is the last one that fully went through.
TEST_F(HostileSaveTest, FullDiskKeepsTheLastWholeSave) {
  Craft("UPDATE prefs SET value=88 WHERE key='Kinta';");
  SetString("AllLevels", Progress(Entries(61, "3", "1")));  // the start must save a repair
  SetString("Padding", std::string(20000, 'p'));            // a file larger than the limit
  const std::string before = ReadAll(store);
  const GameRun run = Run({"Kinta"}, Limits{false, 4096});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.LinesWith("save failed"), 1) << run.err;
  EXPECT_EQ(run.Pref("Kinta"), "88");
  EXPECT_EQ(Check(store), "ok");
  EXPECT_EQ(ReadAll(store), before);
  EXPECT_TRUE(MovedAside().empty());

  // With room again the repair goes through.
  const GameRun later = Run({"Kinta", "AllLevels"});
  EXPECT_EQ(later.Pref("Kinta"), "88");
  EXPECT_EQ(later.Pref("AllLevels"), Quoted(Progress(Entries(kLevels, "3", "1"))));
  EXPECT_EQ(later.LinesWith("save failed"), 0);
}

}  // namespace
}  // namespace ht
