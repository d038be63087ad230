/*
 * Checks two preference stores, one in memory and one in an SQLite file, and the rules for where
 * that file lives. The contract tests run the same bodies against both backends; the other store
 * tests mostly craft or save a file, open the path again and compare the values, the bytes on
 * disk, the names moved aside and the log. Crash cases fork a child that dies by SIGKILL, so files
 * and pipes carry its results back to the parent. The log, the umask, the environment and the
 * resource limits belong to the whole process, so tests clear or restore them around the step they
 * watch.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/MemoryStore.h"
#include "engine/store/ProfilePath.h"
#include "engine/store/SqliteStore.h"
#include "engine/store/StoreFiles.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// The empty braces make the end-of-stream iterator, so the whole file is taken, NUL bytes
// included. A file that cannot be opened reads as an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content. The stream is flushed and closed on return, so a store opened next
// sees the bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// A failed ASSERT returns from this helper only; the calling test is marked failed but runs on.
void Exec(sqlite3* db, const char* sql) {
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
}

// <original>.corrupt-YYYYmmdd-HHMMSS
bool IsStampedName(const std::string& name, const std::string& original) {
  // Both arguments have to be written the same way, since the prefix is compared as text: a full
  // path in `name` needs a full path in `original`.
  const std::string prefix = original + ".corrupt-";
  const std::string shape = "dddddddd-dddddd";
  // The exact length check also turns down a name with a counter after the stamp, such as one
  // ending in "-1".
  if (name.size() != prefix.size() + shape.size() || name.compare(0, prefix.size(), prefix) != 0)
    return false;
  // In the shape a 'd' stands for one digit and any other character for itself, so position 8 must
  // be the dash.
  for (size_t i = 0; i < shape.size(); ++i) {
    char c = name[prefix.size() + i];
    if (shape[i] == 'd' ? (c < '0' || c > '9') : c != shape[i]) return false;
  }
  return true;
}

// Gives the permission bits without the file type, or -1 when the path cannot be read. stat
// follows links, so a link reports the mode of its target.
int Mode(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
}

// Each test gets its own folder; the store's file sits two missing folders deep so opening
// it also has to create them.
class StoreTest : public ::testing::Test {
 protected:
  // The log outlives a single test, so it is emptied here; otherwise Log::Contains could match a
  // line from an earlier one.
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    std::string pattern = (fs::temp_directory_path() / "ht-store-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in the same buffer, so `root` may be taken
    // from it only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root = pattern;
    profile = root + "/data/hordetap";
    file = StoreFilePath(profile);
  }
  void TearDown() override { fs::remove_all(root); }

  // Matches by substring, so a journal moved aside or a name with a counter is counted too. The
  // order is whatever the folder yields, which is why callers check that the size is 1 before they
  // use the first entry.
  std::vector<std::string> CorruptFiles() const {
    std::vector<std::string> found;
    std::error_code ec;
    // With an error code the iterator of a missing folder equals the end, so the result is an
    // empty list instead of an exception.
    for (const auto& entry : fs::directory_iterator(profile, ec))
      if (entry.path().filename().string().find(".corrupt-") != std::string::npos)
        found.push_back(entry.path().string());
    return found;
  }

  std::string root, profile, file;
};

// --- The contract every backend keeps --------------------------------------------------

struct Backend {
  const char* name;
  // Builds a new store for the given file path. The memory backend takes the path and ignores it.
  std::function<std::unique_ptr<PreferenceStore>(const std::string&)> make;
};

// GoogleTest finds this by its name and the argument's namespace, and prints the backend's name in
// failure messages instead of the raw bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* out) {
  *out << backend.name;
}

// Joins the temporary folder of StoreTest with GetParam(), so one test body serves each backend.
class StoreContractTest : public StoreTest, public ::testing::WithParamInterface<Backend> {};

TEST_P(StoreContractTest, TypesReadAsDefaultWhenMissingOrOtherType) {
  std::unique_ptr<PreferenceStore> store = GetParam().make(file);
  // On a key never set, Get returns the caller's default while Find returns nullopt, so Find can
  // tell a missing value from a stored one.
  EXPECT_FALSE(store->HasKey("Kinta"));
  EXPECT_EQ(store->GetInt("Kinta", 7), 7);
  EXPECT_EQ(store->GetString("Kinta", "none"), "none");
  EXPECT_EQ(store->FindInt("Kinta"), std::nullopt);
  EXPECT_EQ(store->FindString("Kinta"), std::nullopt);

  store->SetInt("Kinta", 5);
  EXPECT_TRUE(store->HasKey("Kinta"));
  EXPECT_FALSE(store->HasKey("kinta"));  // keys are case-sensitive
  EXPECT_EQ(store->GetInt("Kinta", 7), 5);

  // Setting the other type replaces the value under the key. The old 5 must not show through, so
  // the integer read falls back to -1.
  store->SetString("Kinta", "five");
  EXPECT_EQ(store->GetInt("Kinta", -1), -1);
  EXPECT_EQ(store->FindInt("Kinta"), std::nullopt);
  EXPECT_EQ(store->GetString("Kinta"), "five");
}

// A value saved as the other type (by an older build, or edited by hand) is read when it
// converts cleanly, and only then.
TEST_P(StoreContractTest, OtherTypeConvertsOnlyWhenClean) {
  std::unique_ptr<PreferenceStore> store = GetParam().make(file);
  // `asInt` is the integer the text must read as; nullopt means the text does not count as a clean
  // integer.
  struct Case {
    std::string text;
    std::optional<int> asInt;
  };
  // The rule is a whole number within int range and nothing around it. "5e2" passes as 500 and
  // "2.0" as 2; "2147483648" is one above INT_MAX, "1e10" is whole but too large, and "2.5" has a
  // fraction.
  const Case cases[] = {
      {"500", 500},
      {"-3", -3},
      {"0", 0},
      {"2.0", 2},
      {"5e2", 500},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"2147483648", std::nullopt},
      {"2.5", std::nullopt},
      {"1e10", std::nullopt},
      {"", std::nullopt},
      {" 5", std::nullopt},
      {"5 coins", std::nullopt},
      {"0x10", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt},
  };
  for (const Case& c : cases) {
    store->SetString("Kinta", c.text);
    EXPECT_EQ(store->FindInt("Kinta"), c.asInt) << '"' << c.text << '"';
    // 77 is no expected result in the table, so reading it back proves that the default was used.
    EXPECT_EQ(store->GetInt("Kinta", 77), c.asInt.value_or(77)) << '"' << c.text << '"';
  }
  // The other direction loses nothing: an integer reads as its decimal text, down to INT_MIN as
  // "-2147483648".
  for (int number : {0, -1, 42, INT_MIN, INT_MAX}) {
    store->SetInt("AllLevels", number);
    EXPECT_EQ(store->GetString("AllLevels", "none"), std::to_string(number));
  }
}

TEST_P(StoreContractTest, DeleteKeyAndDeleteAll) {
  std::unique_ptr<PreferenceStore> store = GetParam().make(file);
  store->SetInt("a", 1);
  store->SetString("b", "two");
  store->SetInt("c", 3);
  // Saving first means the deletions below act on values already saved, not just on pending ones.
  store->Save();
  store->DeleteKey("b");
  // Deleting a key that does not exist must change nothing and raise no error.
  store->DeleteKey("never-set");
  EXPECT_FALSE(store->HasKey("b"));
  EXPECT_TRUE(store->HasKey("a"));

  store->DeleteAll();
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_FALSE(store->HasKey("c"));
  // DeleteAll empties the store but does not close it; a value set afterwards is kept as usual.
  store->SetInt("after", 4);
  EXPECT_EQ(store->GetInt("after"), 4);
}

// Runs each contract test once per backend. The last lambda supplies the test name suffix, which
// GoogleTest needs to be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Backends, StoreContractTest,
    ::testing::Values(Backend{"Memory",
                              [](const std::string&) -> std::unique_ptr<PreferenceStore> {
                                return std::make_unique<MemoryStore>();
                              }},
                      Backend{"Sqlite",
                              [](const std::string& path) -> std::unique_ptr<PreferenceStore> {
                                return std::make_unique<SqliteStore>(path);
                              }}),
    [](const ::testing::TestParamInfo<Backend>& info) { return std::string(info.param.name); });

TEST(MemoryStoreTest, CountsFlushesAndTellsUnsavedChanges) {
  MemoryStore store;
  EXPECT_EQ(store.FlushCount(), 0);
  store.SetInt("Kinta", 10);
  EXPECT_TRUE(store.HasUnsavedChanges());
  store.Save();
  EXPECT_EQ(store.FlushCount(), 1);
  EXPECT_FALSE(store.HasUnsavedChanges());
  // Removing a key counts as a change just as setting one does, so the store is unsaved again
  // although nothing is left in it.
  store.DeleteKey("Kinta");
  EXPECT_TRUE(store.HasUnsavedChanges());
}

// --- The file ----------------------------------------------------------------------------

TEST_F(StoreTest, SavedValuesSurviveReopeningAndUnsavedOnesDoNot) {
  // Text that would end an SQL string literal if it were pasted into a statement. It has to come
  // back as plain data, both as a key and as a value.
  const std::string hostileKey = "k'); DROP TABLE prefs; --";
  // The length is given because the constructor that takes only a pointer would stop at the NUL
  // and leave "a".
  const std::string withNul("a\0b", 3);
  {
    SqliteStore store(file);
    store.SetInt("wiped", 1);
    store.SetInt("retyped", 1);
    store.Save();
    // This comes after a save, so the rows already in the file have to disappear at the next save,
    // not only the values in memory.
    store.DeleteAll();
    store.SetInt("min", INT_MIN);
    store.SetInt("max", INT_MAX);
    store.SetString(hostileKey, "x'); DELETE FROM prefs; --");
    store.SetString(withNul, withNul);
    store.SetString("empty", "");
    store.SetString("unicode", "Zombi \xC3\xA9t\xC3\xA9 \xF0\x9F\xA7\x9F");
    // "retyped" was saved as the integer 1 before DeleteAll; the same key now returns as text, so
    // no trace of the old type may remain in its row.
    store.SetString("retyped", "now text");
    store.SetInt("dropped", 1);
    store.DeleteKey("dropped");
    store.Save();
    EXPECT_TRUE(store.LastSaveOk());
    // Set after the last save, then the scope ends. The reopened store must not know this key,
    // which shows that destroying a store does not save it.
    store.SetInt("never-saved", 1);
  }
  SqliteStore store(file);
  EXPECT_FALSE(store.HasKey("wiped"));
  EXPECT_FALSE(store.HasKey("dropped"));
  EXPECT_FALSE(store.HasKey("never-saved"));
  EXPECT_EQ(store.GetInt("min", 0), INT_MIN);
  EXPECT_EQ(store.GetInt("max", 0), INT_MAX);
  EXPECT_EQ(store.GetString(hostileKey), "x'); DELETE FROM prefs; --");
  EXPECT_EQ(store.GetString(withNul), withNul);
  EXPECT_TRUE(store.HasKey("empty"));
  // An empty string is a stored value, not a missing one, so the default must not replace it.
  EXPECT_EQ(store.GetString("empty", "default"), "");
  EXPECT_EQ(store.GetString("unicode"), "Zombi \xC3\xA9t\xC3\xA9 \xF0\x9F\xA7\x9F");
  // "now text" is not a number, so the integer read gives the default and not the 1 saved earlier.
  EXPECT_EQ(store.GetInt("retyped", -1), -1);
  EXPECT_EQ(store.GetString("retyped"), "now text");
  EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(StoreTest, FileIsOwnerOnlyAndMissingFoldersArePrivate) {
  // The mask applies to the whole process, so the old one is put back right after the save, before
  // the checks.
  mode_t oldMask = ::umask(022);  // the usual desktop mask, which alone would give 0644
  SqliteStore store(file);
  store.SetInt("Kinta", 1);
  store.Save();
  ::umask(oldMask);
  EXPECT_EQ(Mode(file), 0600);
  // Both folders that were missing are checked, since a mode applied to the last one alone would
  // leave the outer one open to others.
  EXPECT_EQ(Mode(profile), 0700);
  EXPECT_EQ(Mode(root + "/data"), 0700);
}

// Runs `child` in a forked process that ends by SIGKILL, so no destructor or flush at exit
// can help; returns once the child is dead.
void RunKilledChild(const std::function<void()>& child) {
  // The child works on a copy of the test's memory, so whatever it does to captured variables is
  // lost; only files reach the parent.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // The child must not return into the test body, or the rest of the test would run twice. A child
  // that hits an error calls _exit with its own code.
  if (pid == 0) {
    child();
    ::raise(SIGKILL);
    ::_exit(100);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // If the child left early through _exit, it was not killed by a signal, and the message shows
  // the code that names the failing step.
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
}

TEST_F(StoreTest, KillRightAfterSaveKeepsSavedValuesAndDropsTheRest) {
  RunKilledChild([&] {
    SqliteStore store(file);
    store.SetInt("Kinta", 42);
    store.SetString("AllLevels", "3#0#-1");
    store.Save();
    // An assertion here would be recorded only in the child's memory. The exit code makes
    // RunKilledChild fail in the parent instead.
    if (!store.LastSaveOk()) ::_exit(3);
    // These three changes come after the save and die with the process, so the parent must still
    // find 42, the level text and no "Unlocked_Bomb".
    store.SetInt("Kinta", 99);
    store.SetInt("Unlocked_Bomb", 1);
    store.DeleteKey("AllLevels");
  });
  SqliteStore store(file);
  EXPECT_EQ(store.GetInt("Kinta"), 42);
  EXPECT_EQ(store.GetString("AllLevels"), "3#0#-1");
  EXPECT_FALSE(store.HasKey("Unlocked_Bomb"));
  EXPECT_TRUE(CorruptFiles().empty());
  // Opening after a kill must count as an ordinary start, so the log may not mention a moved file.
  EXPECT_FALSE(Log::Contains("moved it to"));
}

// Varies in length so saves grow and shrink pages, not just rewrite one.
std::string RoundText(int round) {
  // The tail is 0 to 4900 characters long: round 7 gives "7:" and 700 x, and round 50 gives "50:"
  // with nothing after it.
  return std::to_string(round) + ":" + std::string(static_cast<size_t>(round % 50) * 100, 'x');
}

TEST_F(StoreTest, KillInTheMiddleOfSavingLeavesAWholeTransaction) {
  // The child sends one byte through this pipe once its first save is done; before that there
  // might be no file to check.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    SqliteStore store(file);
    // Has no end on purpose, as the parent's kill is what stops it. The child therefore never
    // reaches the code below.
    for (int round = 1;; ++round) {
      // Both keys change in one save; after any kill they must still agree.
      store.SetInt("first", round);
      // The text is derived from the round number, so the parent can rebuild it from "first" and
      // detect a save of which only half arrived.
      store.SetString("second", RoundText(round));
      store.Save();
      if (round == 1) (void)!::write(ready[1], "r", 1);
    }
  }
  // The child never stops by itself: whatever happens here, it is killed and reaped.
  struct Reaper {
    // The destructor covers the failing ASSERTs below, which return from the test while the child
    // is still looping. A pid of 0 or less means there is nothing to kill.
    pid_t pid;
    ~Reaper() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  } reaper{pid};
  ::close(ready[1]);
  char byte = 0;
  // The parent has closed its own write end, so if the child dies early this read returns 0 and
  // the test fails instead of waiting forever.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child did not finish its first save";
  ::close(ready[0]);
  // Gives the child time for many more rounds, so the kill lands at an arbitrary point of its save
  // loop.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  ::kill(pid, SIGKILL);
  ASSERT_EQ(::waitpid(pid, nullptr, 0), pid);
  // The child is already reaped and the system may reuse its pid, so the destructor must not
  // signal it.
  reaper.pid = -1;

  SqliteStore store(file);
  int round = store.GetInt("first");
  EXPECT_GE(round, 1);
  std::string second = store.GetString("second");
  // Compares inside EXPECT_TRUE so that a failure prints only the two round numbers and not
  // thousands of x characters.
  EXPECT_TRUE(second == RoundText(round))
      << "first is " << round << ", second is from round " << second.substr(0, second.find(':'));
  EXPECT_TRUE(CorruptFiles().empty());
}

// What a kill during the very first start leaves: our empty file, the creating transaction
// half-written into it (SQLite spilled pages before the commit) and its hot journal beside.
void LeaveHalfCreatedStore(const std::string& path) {
  RunKilledChild([&] {
    // O_EXCL makes this fail if the file already exists, so the child is known to start from an
    // empty one. The folder must be there beforehand.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) ::_exit(2);
    ::close(fd);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) ::_exit(3);
    // A cache of one page cannot hold 400 rows of 500 random bytes, about 200,000 in total, so
    // SQLite writes pages to the file before any commit. The script has no COMMIT, and the kill
    // that follows leaves the journal in place.
    const char* sql =
        "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; PRAGMA cache_size=1;"
        "BEGIN IMMEDIATE;"
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL);"
        "PRAGMA application_id=1213489520; PRAGMA user_version=1;"
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400)"
        "  INSERT INTO prefs SELECT 'k' || i, 'string', randomblob(500) FROM n;";
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
  });
}

TEST_F(StoreTest, KillWhileTheFirstFileIsCreatedIsRolledBackNotMovedAside) {
  // LeaveHalfCreatedStore opens the file directly and creates no folders, unlike the store itself.
  ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
  LeaveHalfCreatedStore(file);
  // These two checks guard the setup: without spilled pages and a journal the test would pass
  // without having tried any recovery.
  ASSERT_GT(fs::file_size(file), 0u) << "the child should have spilled pages into the file";
  ASSERT_TRUE(fs::exists(file + "-journal")) << "the child should have left a hot journal";

  {
    SqliteStore store(file);
    EXPECT_TRUE(store.IsPersistent());
    // "k1" is the first row the child inserted, so finding it would mean that uncommitted pages
    // were taken for data.
    EXPECT_FALSE(store.HasKey("k1")) << "the unfinished creation must not be read";
    store.SetInt("Kinta", 9);
    store.Save();
    EXPECT_TRUE(store.LastSaveOk());
  }
  EXPECT_TRUE(CorruptFiles().empty());
  EXPECT_FALSE(Log::Contains("some other program"));
  EXPECT_FALSE(fs::exists(file + "-journal"));
  SqliteStore reopened(file);
  EXPECT_EQ(reopened.GetInt("Kinta"), 9);
}

// Rows as another tool (or a hand edit) might leave them; the type column disagrees with what
// SQLite holds in several.
TEST_F(StoreTest, HandEditedRowsAreReadByWhatTheyHoldAndLeftAsTheyAre) {
  { SqliteStore create(file); }
  // Lists each row with SQLite's own storage class and a quoted literal, so the text '500' and the
  // number 500 look different and a silent conversion shows up.
  auto dump = [&] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, type, typeof(value), quote(value) FROM prefs ORDER BY key",
                       -1, &stmt, nullptr);
    std::string rows;
    while (sqlite3_step(stmt) == SQLITE_ROW)
      for (int column = 0; column < 4; ++column)
        rows += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))) +
                (column == 3 ? "\n" : " ");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
  };
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The value column of our table declares no type, so SQLite keeps each literal as written:
    // '500' stays text, 2.0 stays a real and X'414243' stays a blob with the bytes of "ABC".
    Exec(db,
         "INSERT INTO prefs VALUES"
         " ('Kinta', 'int', '500'), ('Unlocked_Bomb', 'int', 2.0), ('half', 'int', 2.5),"
         " ('huge', 'int', 99999999999), ('word', 'int', 'lots'), ('number', 'string', 7),"
         " ('bytes', 'string', X'414243')");
    sqlite3_close(db);
  }
  const std::string before = dump();
  {
    SqliteStore store(file);
    EXPECT_EQ(store.FindInt("Kinta"), 500);
    EXPECT_EQ(store.FindInt("Unlocked_Bomb"), 2);
    // 2.5 is no integer, so FindInt refuses it, but the row is not lost: the string read still
    // gives its text.
    EXPECT_EQ(store.FindInt("half"), std::nullopt);
    EXPECT_EQ(store.GetString("half"), "2.5");
    EXPECT_EQ(store.FindInt("huge"), std::nullopt);
    EXPECT_EQ(store.GetString("huge"), "99999999999");
    EXPECT_TRUE(store.HasKey("word"));
    EXPECT_EQ(store.FindInt("word"), std::nullopt);
    EXPECT_EQ(store.GetString("number"), "7");
    EXPECT_EQ(store.GetString("bytes"), "ABC");
    store.SetInt("other", 1);  // a save of another key leaves these rows alone
    store.Save();
  }
  EXPECT_FALSE(Log::Contains("unknown form"));
  std::string after = dump();
  // The line that `dump` gives for the new key: key, type, storage class, quoted value. Once it is
  // cut out, the two listings must be equal, which proves that the save touched no other row.
  const std::string added = "other int integer 1\n";
  ASSERT_NE(after.find(added), std::string::npos) << after;
  after.erase(after.find(added), added.size());
  EXPECT_EQ(after, before);
}

// --- Files that are not ours ----------------------------------------------------------

std::string RandomBytes(const std::string&) {
  // The fixed seed gives the same 5000 bytes in each run, so a failure can be repeated.
  std::mt19937 random(1234);
  std::string bytes(5000, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

// Another program's settings that happen to use our table's names: only the marker tells.
std::string ForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  // Sets no application_id, which is the marker that tells this file from ours. The row is one
  // that a store must not read as its own.
  Exec(db,
       "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value);"
       "INSERT INTO prefs VALUES ('key1', 'string', 'theirs')");
  sqlite3_close(db);
  // Read after the connection is closed, when the committed content is in the main file.
  return ReadBytes(path);
}

// Our own store with the pages after the header's page overwritten, as a bad disk would.
std::string DamagedStore(const std::string& path) {
  {
    SqliteStore store(path);
    // 300 rows of 80 characters push the data past the first 4096 bytes, so there are later pages
    // to damage.
    for (int i = 0; i < 300; ++i) store.SetString("key" + std::to_string(i), std::string(80, 'v'));
    store.Save();
  }
  std::string bytes = ReadBytes(path);
  // Starts at byte 4296 and changes every seventh byte from there. The first 4096 bytes stay
  // whole, so the file still carries our marker and the damage lies deeper.
  for (size_t i = 4096 + 200; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(0xA5);
  return bytes;
}

struct DamageCase {
  const char* name;
  // Returns the bytes to test with. It may use the path as a workplace and leave a file there,
  // because the test writes the returned bytes over it.
  std::string (*make)(const std::string& path);
};

void PrintTo(const DamageCase& damage, std::ostream* out) {
  *out << damage.name;
}

class DamagedFileTest : public StoreTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileTest, IsMovedAsideIntactAndAFreshStoreWorks) {
  ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
  std::string original = GetParam().make(file);
  WriteBytes(file, original);
  // Building the damaged store may have logged lines of its own; the check for the "moved it to"
  // line should see only the opening below.
  Log::Clear();
  {
    SqliteStore store(file);
    EXPECT_TRUE(store.IsPersistent());
    // Two of the three originals hold "key1", so its absence shows that the store began empty and
    // salvaged nothing from them.
    EXPECT_FALSE(store.HasKey("key1"));
    store.SetInt("Kinta", 7);
    store.Save();
    EXPECT_TRUE(store.LastSaveOk());
  }
  std::vector<std::string> aside = CorruptFiles();
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_TRUE(IsStampedName(aside[0], file)) << aside[0];
  // The file moved aside must equal the original byte for byte, so opening may not repair or write
  // to it first.
  EXPECT_EQ(ReadBytes(aside[0]), original);
  EXPECT_TRUE(Log::Contains("moved it to " + aside[0]));

  SqliteStore reopened(file);
  EXPECT_EQ(reopened.GetInt("Kinta"), 7);
  // Still one: the second start finds a good store and moves nothing.
  EXPECT_EQ(CorruptFiles().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFileTest,
                         ::testing::Values(DamageCase{"RandomBytes", RandomBytes},
                                           DamageCase{"ForeignDatabase", ForeignDatabase},
                                           DamageCase{"DamagedStore", DamagedStore}),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                           return std::string(info.param.name);
                         });

// A link whose target cannot be opened would block the name at every start; a link to a
// real store is the player's own arrangement.
TEST_F(StoreTest, LinkToNothingIsMovedAsideAndALinkToAStoreIsFollowed) {
  struct Case {
    const char* what;
    // Called once the folder exists and before the link is made, so it may also create what the
    // link will name.
    std::function<std::string(const std::string& link)> target;  // what the link names
    bool movedAside;
  };
  // The "loop" case returns the link's own path, so the link names itself and cannot be resolved.
  // The real store sits outside the profile folder, which is wiped in each round.
  const Case cases[] = {
      {"dangling", [&](const std::string&) { return root + "/gone/prefs.sqlite3"; }, true},
      {"loop", [](const std::string& link) { return link; }, true},
      {"to a store",
       [&](const std::string&) {
         const std::string real = root + "/elsewhere.sqlite3";
         SqliteStore elsewhere(real);
         elsewhere.SetInt("Kinta", 777);
         elsewhere.Save();
         return real;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(profile);
    ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
    const std::string target = c.target(file);
    fs::create_symlink(target, file);
    Log::Clear();
    {
      SqliteStore store(file);
      EXPECT_TRUE(store.IsPersistent());
      // A link moved aside gives way to a fresh store, where the key is missing and reads as 0; a
      // link that is followed shows the 777 saved in its target.
      EXPECT_EQ(store.GetInt("Kinta"), c.movedAside ? 0 : 777);
      store.SetInt("Kinta", 5);
      store.Save();
      EXPECT_TRUE(store.LastSaveOk());
    }
    std::vector<std::string> aside = CorruptFiles();
    ASSERT_EQ(aside.size(), c.movedAside ? 1u : 0u);
    if (c.movedAside) {
      EXPECT_TRUE(fs::is_symlink(aside[0]));
      EXPECT_EQ(fs::read_symlink(aside[0]), target) << "the link itself is kept, as it was";
      EXPECT_FALSE(fs::is_symlink(file));
    } else {
      EXPECT_TRUE(fs::is_symlink(file));
      // Opens the target by its own path. Had the save replaced the link with a new file, the 5
      // would not be found here.
      EXPECT_EQ(SqliteStore(target).GetInt("Kinta"), 5) << "saved through the link";
    }
    Log::Clear();
    SqliteStore reopened(file);
    EXPECT_EQ(reopened.GetInt("Kinta"), 5);
    // A second start must be silent. The streamed text is evaluated only when the check fails, so
    // front() is not called on an empty list.
    EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();
  }
}

TEST_F(StoreTest, SaveFromALaterVersionIsLeftUntouched) {
  {
    SqliteStore store(file);
    store.SetInt("Kinta", 5);
    store.Save();
  }
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // user_version is a number in the database header that SQLite leaves to the application; here
    // it holds the save format, and 2 is one above the 1 used by the other saves in these tests.
    Exec(db, "PRAGMA user_version=2");
    sqlite3_close(db);
  }
  const std::string original = ReadBytes(file);
  // Two starts, since the first one must not leave anything behind that makes the second treat the
  // file differently.
  for (int start = 0; start < 2; ++start) {
    Log::Clear();
    SqliteStore store(file);
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_FALSE(store.HasKey("Kinta")) << "its rows may mean something else now";
    ASSERT_EQ(Log::Lines().size(), 1u);
    EXPECT_NE(Log::Lines()[0].find("later version of the game (save format 2"), std::string::npos)
        << Log::Lines()[0];
    // The store still takes changes in memory, but Save must report failure, and the byte
    // comparison at the end proves that none of it reached the file.
    store.SetInt("Kinta", 1);
    store.Save();
    EXPECT_FALSE(store.LastSaveOk());
  }
  EXPECT_EQ(ReadBytes(file), original);
  EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(StoreTest, CorruptNameGetsACounterWhenTaken) {
  ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
  // A fixed time makes the stamp the same in each call, which forces the clash: the plain name is
  // taken first, then "-1", so the third answer ends in "-2".
  const std::time_t when = 1700000000;
  std::string first = CorruptFileName(file, when);
  EXPECT_TRUE(IsStampedName(first, file)) << first;
  WriteBytes(first, "old");
  EXPECT_EQ(CorruptFileName(file, when), first + "-1");
  WriteBytes(first + "-1", "older");
  EXPECT_EQ(CorruptFileName(file, when), first + "-2");
}

// --- Saves written by other hands -----------------------------------------------------

// Our table and numbers, as another tool would write them, in the file's own text encoding.
void WriteOurSave(const std::string& path, const char* encoding, const char* rows) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // SQLite accepts an encoding only before the database has content, so this has to run before the
  // table is created.
  Exec(db, (std::string("PRAGMA encoding='") + encoding + "';").c_str());
  Exec(db,
       "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK (type IN "
       "('int', 'string')), value NOT NULL);"
       "PRAGMA application_id=1213489520; PRAGMA user_version=1;");
  Exec(db, rows);
  sqlite3_close(db);
}

// The rows of a store file, "key=value" in key order, read by SQLite as text.
std::string RowsOf(const std::string& path) {
  // The file is opened read-only and a failed open or query yields an empty string, so a caller
  // that expects rows has to check for that. SQLite converts UTF-16 text to UTF-8 in
  // sqlite3_column_text.
  sqlite3* db = nullptr;
  std::string rows;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs ORDER BY key", -1, &stmt, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(stmt) == SQLITE_ROW)
        rows += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) + "=" +
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)) + ";";
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

// A save in UTF-16 holds the same words: read as such, and a save writes over the very rows
// it read (before, no key matched and the first-start defaults replaced the player's rows).
TEST_F(StoreTest, Utf16SavesReadAndSaveTheSameRows) {
  // Both byte orders are tried, as each is an encoding of its own in the file.
  for (const char* encoding : {"UTF-16le", "UTF-16be"}) {
    SCOPED_TRACE(encoding);
    fs::remove_all(profile);
    ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
    WriteOurSave(file, encoding,
                 "INSERT INTO prefs VALUES ('Kinta', 'int', 120), ('AllLevels', 'string', "
                 "'3#2#0'), ('Tutorial', 'string', 'Zombi\u00e9 \u2013 ok');");
    {
      SqliteStore store(file);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_EQ(store.GetInt("Kinta"), 120);
      EXPECT_EQ(store.GetString("AllLevels"), "3#2#0");
      EXPECT_EQ(store.GetString("Tutorial"), "Zombi\u00e9 \u2013 ok");
      store.SetInt("Kinta", 121);
      store.Save();
      EXPECT_TRUE(store.LastSaveOk());
    }
    // Exactly three rows: the new 121 took the place of 120. A key that failed to match would show
    // up here as a second row or a changed neighbour.
    EXPECT_EQ(RowsOf(file), "AllLevels=3#2#0;Kinta=121;Tutorial=Zombi\u00e9 \u2013 ok;");
    EXPECT_TRUE(CorruptFiles().empty());
  }
}

// Only the schema the game creates is taken: anything more changes what a save does (a
// UNIQUE index deletes other rows at the upsert, a CHECK fails every save) or what a start
// costs (an expression index). Such a file is moved aside as it was, its rows all there.
TEST_F(StoreTest, ASchemaOfItsOwnIsMovedAsideWithEveryRow) {
  // Each statement runs on a save that is otherwise ours, so the extra schema object is the only
  // reason for turning it down. ANALYZE belongs here because it creates a statistics table.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"unique index", "CREATE UNIQUE INDEX u ON prefs(value);"},
      {"expression index", "CREATE INDEX e ON prefs(length(value) * 2);"},
      {"partial index", "CREATE INDEX p ON prefs(value) WHERE type = 'int';"},
      {"plain index", "CREATE INDEX i ON prefs(type);"},
      {"view", "CREATE VIEW v AS SELECT * FROM prefs;"},
      {"trigger", "CREATE TRIGGER t BEFORE DELETE ON prefs BEGIN SELECT 1; END;"},
      {"another table", "CREATE TABLE other(x);"},
      {"statistics", "ANALYZE;"},
  };
  // Table texts that are not ours though they keep the name and the columns.
  const std::vector<std::pair<std::string, std::string>> tables = {
      {"unique value", "value NOT NULL UNIQUE"},
      {"check on value", "value NOT NULL CHECK (value < 10)"},
  };
  // Resets the folder, lets `craft` build the file, then checks the move. A failing ASSERT leaves
  // just this lambda, so the remaining cases still run.
  auto run = [&](const std::string& name, const std::function<void()>& craft) {
    SCOPED_TRACE(name);
    fs::remove_all(profile);
    ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
    craft();
    const std::string original = ReadBytes(file), rows = RowsOf(file);
    // RowsOf returns an empty string on failure; without this check a broken setup could compare
    // as equal later on.
    ASSERT_NE(rows, "");
    Log::Clear();
    {
      SqliteStore store(file);
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_FALSE(store.HasKey("Kinta"));
      store.SetInt("Kinta", 1);
      store.Save();
      EXPECT_TRUE(store.LastSaveOk());
    }
    const std::vector<std::string> aside = CorruptFiles();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadBytes(aside[0]), original);
    EXPECT_EQ(RowsOf(aside[0]), rows);
    EXPECT_TRUE(Log::Contains("more than our plain table")) << Log::Lines().front();
    // The fresh store holds the new key and nothing else, so no rows were copied over from the
    // file moved aside.
    EXPECT_EQ(RowsOf(file), "Kinta=1;");
  };
  // The four values differ from one another, which the unique index needs in order to be created
  // at all.
  const char* rows =
      "INSERT INTO prefs VALUES ('Kinta', 'int', 5), ('MusicOn', 'int', 1), ('SoundOn', 'int', "
      "0), ('AllLevels', 'string', '3#0');";
  for (const auto& shape : cases)
    run(shape.first, [&] {
      WriteOurSave(file, "UTF-8", rows);
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      Exec(db, shape.second.c_str());
      sqlite3_close(db);
    });
  for (const auto& table : tables)
    run(table.first, [&] {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
      // The marker and the version are the usual ones, so only the text of the table differs. The
      // rows below meet both constraints: 5 and 1 are distinct and less than 10.
      Exec(db, ("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, " +
                table.second + "); PRAGMA application_id=1213489520; PRAGMA user_version=1;")
                   .c_str());
      Exec(db, "INSERT INTO prefs VALUES ('Kinta', 'int', 5), ('MusicOn', 'int', 1);");
      sqlite3_close(db);
    });

  // Our own table spelled with other spaces is still ours.
  fs::remove_all(profile);
  ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // Here only the white space differs, down to a newline inside the statement, so the schema
  // comparison has to look past spacing but not past words.
  Exec(db,
       "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,type TEXT NOT NULL CHECK(type IN "
       "('int','string')),\n value NOT NULL); PRAGMA application_id=1213489520;"
       "PRAGMA user_version=1; INSERT INTO prefs VALUES ('Kinta', 'int', 5);");
  sqlite3_close(db);
  SqliteStore store(file);
  EXPECT_EQ(store.GetInt("Kinta"), 5);
  EXPECT_TRUE(CorruptFiles().empty());
}

// Leaves `path` with a hot journal: a write transaction killed before it commits.
void LeaveHotJournal(const std::string& path) {
  // Expects a table `t` with rows in it. The results of the SQL are not checked here, so the
  // caller verifies that a journal was left.
  RunKilledChild([&] {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) ::_exit(3);
    // The small cache makes SQLite write changed pages out early, which needs a filled journal on
    // disk first. Nothing commits before the kill.
    sqlite3_exec(db,
                 "PRAGMA journal_mode=DELETE; PRAGMA cache_size=1; BEGIN IMMEDIATE;"
                 "PRAGMA user_version=9; INSERT INTO t SELECT randomblob(3000) FROM t;",
                 nullptr, nullptr, nullptr);
  });
}

// A journal beside the save that is not its own is not played into it before the checks:
// the files moved aside are the ones that were there, byte for byte.
TEST_F(StoreTest, AForeignHotJournalIsMovedAsideWithTheUntouchedSave) {
  ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
  {
    SqliteStore store(file);
    store.SetInt("Kinta", 5);
    store.SetString("AllLevels", "3#3#0");
    store.Save();
  }
  const std::string other = root + "/other.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(other.c_str(), &db), SQLITE_OK);
  // The table grows from 1 to 2 to 4 rows of 3000 bytes, so the killed insert has four more blobs,
  // 12,000 bytes, to write.
  Exec(db,
       "PRAGMA application_id=7; CREATE TABLE t(x); INSERT INTO t VALUES (randomblob(3000));"
       "INSERT INTO t SELECT randomblob(3000) FROM t; INSERT INTO t SELECT x FROM t;");
  sqlite3_close(db);
  LeaveHotJournal(other);
  ASSERT_GT(fs::file_size(other + "-journal"), 0u);
  // Both are read before any store opens the pair, as the reference for what must turn up aside.
  const std::string save = ReadBytes(file), journal = ReadBytes(other + "-journal");
  // Under this name SQLite would take the journal for the save's own and could roll its pages into
  // the save.
  fs::copy_file(other + "-journal", file + "-journal");
  Log::Clear();
  {
    SqliteStore store(file);
    EXPECT_TRUE(store.IsPersistent());
  }
  std::vector<std::string> aside = CorruptFiles();
  // CorruptFiles also lists the journal moved along with the save, so it is dropped here to count
  // the saves alone.
  std::erase_if(aside, [](const std::string& name) { return name.ends_with("-journal"); });
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(ReadBytes(aside[0]), save);
  // The journal keeps its place beside the save: the same stamped name with "-journal" added.
  EXPECT_EQ(ReadBytes(aside[0] + "-journal"), journal);
  EXPECT_FALSE(fs::exists(file + ".before-recovery"));
  EXPECT_FALSE(fs::exists(file + ".before-recovery-journal"));

  // Our own journal, left by a kill, is played in as before and leaves no copy behind.
  {
    SqliteStore store(file);
    store.SetInt("Kinta", 6);
    store.Save();
  }
  RunKilledChild([&] {
    SqliteStore store(file);
    sqlite3* raw = nullptr;
    if (sqlite3_open(file.c_str(), &raw) != SQLITE_OK) ::_exit(3);
    // Sets the value to 99 in a transaction that never commits, so the next start must bring back
    // 6.
    sqlite3_exec(raw, "PRAGMA cache_size=1; BEGIN IMMEDIATE; UPDATE prefs SET value = 99;", nullptr,
                 nullptr, nullptr);
    ::raise(SIGKILL);
  });
  // The first half of the test already left files aside, so the check compares counts instead of
  // expecting none.
  const size_t before = CorruptFiles().size();
  SqliteStore store(file);
  EXPECT_EQ(store.GetInt("Kinta"), 6);
  EXPECT_EQ(CorruptFiles().size(), before);
  EXPECT_FALSE(fs::exists(file + ".before-recovery"));
}

// A folder (or a link, or a pipe) where the journal goes: the save is read as it is and left
// alone, and the log says why nothing is kept (before, nothing was even loaded).
TEST_F(StoreTest, AJournalNameTakenByAFolderLoadsTheSaveReadOnly) {
  {
    SqliteStore store(file);
    store.SetInt("Kinta", 55);
    store.Save();
  }
  const std::string original = ReadBytes(file);
  const std::string target = root + "/elsewhere";
  WriteBytes(target, "not a journal");
  // The first text of each pair is the wording expected in the log, so it is part of the check and
  // not just a label.
  const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> blockers = {
      {"a folder", [](const std::string& p) { fs::create_directory(p); }},
      {"a symbolic link", [&](const std::string& p) { fs::create_symlink(target, p); }},
      {"something other than a file",
       [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
  };
  for (const auto& [what, block] : blockers) {
    SCOPED_TRACE(what);
    block(file + "-journal");
    Log::Clear();
    {
      SqliteStore store(file);
      EXPECT_TRUE(store.IsReadOnly());
      EXPECT_FALSE(store.IsPersistent());
      EXPECT_EQ(store.GetInt("Kinta"), 55);
      EXPECT_EQ(store.SaveProblem(), "the save file is read-only");
      // The change lives in memory only: Save reports failure and the file keeps its bytes.
      store.SetInt("Kinta", 56);
      store.Save();
      EXPECT_FALSE(store.LastSaveOk());
    }
    EXPECT_TRUE(Log::Contains(what + " named " + file + "-journal is in the way"));
    EXPECT_TRUE(Log::Contains("progress will not be kept"));
    EXPECT_EQ(ReadBytes(file), original);
    // For the link case this shows that nothing was written through the link into the file it
    // names.
    EXPECT_EQ(ReadBytes(target), "not a journal");
    EXPECT_TRUE(CorruptFiles().empty());
    // Removes the empty folder, the link itself or the pipe, so the next blocker can take the
    // name.
    fs::remove(file + "-journal");
  }
}

// A link to a file that is not a save: the link is moved aside, and the file it names keeps
// its mode (before, it was made owner-only before it was found not to be ours).
TEST_F(StoreTest, NoModeIsChangedOnAFileThatIsNotOurs) {
  ASSERT_TRUE(MakePrivateDirs(profile, nullptr));
  const std::string target = root + "/notes.txt";
  WriteBytes(target, "the player's notes\n");
  // Set explicitly because the mode of a new file depends on the umask of whoever runs the test.
  ASSERT_EQ(::chmod(target.c_str(), 0644), 0);
  fs::create_symlink(target, file);
  {
    SqliteStore store(file);
    EXPECT_TRUE(store.IsPersistent());
  }
  EXPECT_EQ(Mode(target), 0644);
  EXPECT_EQ(ReadBytes(target), "the player's notes\n");
  // Exactly one entry, the link. Its target lies outside the profile folder and keeps its name,
  // mode and content.
  ASSERT_EQ(CorruptFiles().size(), 1u);

  // A save of ours that others may read is made owner-only once it is known to be ours.
  fs::remove_all(profile);
  {
    SqliteStore store(file);
    store.Save();
  }
  // Opening alone must tighten the mode from 0644 to 0600; the store created next makes no change
  // and no save.
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  { SqliteStore store(file); }
  EXPECT_EQ(Mode(file), 0600);
}

// --- When the disk says no ------------------------------------------------------------

TEST_F(StoreTest, NoUsableFolderFallsBackToMemory) {
  // A plain file under the folder's name stops its creation for any user, root included, where
  // mode bits would not.
  WriteBytes(root + "/data", "a file where the folder should be");
  SqliteStore store(file);
  EXPECT_FALSE(store.IsPersistent());
  EXPECT_TRUE(Log::Contains("in memory only"));
  store.SetInt("Kinta", 3);
  store.Save();
  EXPECT_EQ(store.GetInt("Kinta"), 3);
  EXPECT_FALSE(store.LastSaveOk());
  EXPECT_EQ(ReadBytes(root + "/data"), "a file where the folder should be");
}

// Makes `dir` read-only for this process, whoever it runs as: root ignores mode bits, so
// root gets a private read-only bind mount of it instead. False when neither is possible.
bool MakeReadOnly(const std::string& dir, std::string* why) {
  // Without write permission on the folder no journal can be created in it. The execute bit stays,
  // since the files inside could not be reached without it.
  if (::geteuid() != 0) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
      fs::permissions(entry.path(), fs::perms::owner_read, fs::perm_options::replace, ec);
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace,
                    ec);
    return true;
  }
  // Gives the process a mount table of its own, so the mounts below vanish with it. It should
  // therefore run in a child that is about to exit.
  if (::unshare(CLONE_NEWNS) != 0) {
    *why = std::string("unshare: ") + std::strerror(errno);
    return false;
  }
  // The order matters: the tree is made private first so that nothing spreads to other namespaces,
  // then the folder is bound onto itself, and only then remounted read-only, because Linux ignores
  // the read-only flag on the first bind. The chain stops at the first failure, so errno belongs
  // to that call.
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    *why = std::string("mount: ") + std::strerror(errno);
    return false;
  }
  return true;
}

TEST_F(StoreTest, ReadOnlySaveIsLoadedAndNotWritten) {
  {
    SqliteStore store(file);
    store.SetInt("Kinta", 777);
    store.SetString("AllLevels", "3#0");
    store.Save();
  }
  const std::string original = ReadBytes(file);
  int report[2];
  ASSERT_EQ(::pipe(report), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The child's findings go back as one line; gtest cannot assert across the fork.
    ::close(report[0]);
    std::string why, facts;
    // The prefix "skip " lets the parent tell an environment that cannot run the test from a wrong
    // result.
    if (!MakeReadOnly(profile, &why)) {
      facts = "skip " + why;
    } else {
      Log::Clear();
      SqliteStore store(file);
      store.SetInt("Kinta", 778);
      store.Save();
      // Fields in order: the coins, the level text, three flags written as 0 or 1 for persistent,
      // read-only and last save ok, the number of log lines, and two flags for the expected
      // phrases.
      facts = std::to_string(store.GetInt("Kinta")) + " " + store.GetString("AllLevels") + " " +
              std::to_string(store.IsPersistent()) + std::to_string(store.IsReadOnly()) +
              std::to_string(store.LastSaveOk()) + " " + std::to_string(Log::Lines().size()) + " " +
              std::to_string(Log::Contains("read-only")) +
              std::to_string(Log::Contains("progress will not be kept"));
    }
    (void)!::write(report[1], facts.data(), facts.size());
    ::_exit(0);
  }
  ::close(report[1]);
  std::string facts;
  char buffer[256];
  // Reads until the end of the pipe, which comes when the child exits because the parent has
  // closed its own write end.
  for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;)
    facts.append(buffer, static_cast<size_t>(n));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  if (facts.rfind("skip ", 0) == 0) GTEST_SKIP() << "cannot make a folder read-only: " << facts;
  // Coins as loaded plus the change made this run; not persistent, read-only, save not ok;
  // one log line that says so.
  EXPECT_EQ(facts, "778 3#0 010 1 11");
  // Mode bits changed by the child stay on disk, so they are undone here; otherwise TearDown could
  // not delete the folder's content as an ordinary user.
  std::error_code ec;
  fs::permissions(profile, fs::perms::owner_all, fs::perm_options::replace, ec);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  EXPECT_EQ(ReadBytes(file), original);
  EXPECT_TRUE(CorruptFiles().empty());
  EXPECT_FALSE(fs::exists(file + "-journal"));
}

TEST_F(StoreTest, RemovedFileIsWrittenWholeAtTheNextSave) {
  SqliteStore store(file);
  store.SetInt("Kinta", 5);
  store.Save();
  // Removed while the store is still open. Only "AllLevels" changes afterwards, so the 5 found on
  // reopening must come from the values held in memory.
  fs::remove(file);
  store.SetString("AllLevels", "1#0");
  store.Save();
  EXPECT_TRUE(store.LastSaveOk());

  SqliteStore reopened(file);
  EXPECT_EQ(reopened.GetInt("Kinta"), 5);
  EXPECT_EQ(reopened.GetString("AllLevels"), "1#0");
}

TEST_F(StoreTest, SaveFailsWhileFolderIsBlockedThenRetries) {
  SqliteStore store(file);
  store.SetInt("Kinta", 5);
  store.Save();
  fs::remove_all(profile);
  // A file now has the folder's name, so the store can neither open its file nor create the folder
  // again.
  WriteBytes(profile, "blocker");
  store.SetInt("Unlocked_Laser", 1);
  store.Save();
  EXPECT_FALSE(store.LastSaveOk());
  EXPECT_TRUE(Log::Contains("save failed"));
  EXPECT_EQ(store.GetInt("Unlocked_Laser"), 1);

  fs::remove(profile);
  // Nothing was set since the failed save, so the change must still be pending. This save also has
  // to create the folder and write the older "Kinta" again.
  store.Save();
  EXPECT_TRUE(store.LastSaveOk());
  SqliteStore reopened(file);
  EXPECT_EQ(reopened.GetInt("Kinta"), 5);
  EXPECT_EQ(reopened.GetInt("Unlocked_Laser"), 1);
}

// Caps the size of files this process may write, the way a full disk stops a write.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit sends SIGXFSZ, which by default ends the process. When it is ignored,
    // the write fails with an error that the store can handle.
    oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit cap = saved;
    // Only the soft limit is lowered. The hard one stays, so the destructor may raise the limit
    // again without privileges.
    cap.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &cap);
  }
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
  }

 private:
  rlimit saved{};
  void (*oldHandler)(int) = nullptr;
};

TEST_F(StoreTest, SaveFailsOnAFullDiskKeepsValuesAndRetries) {
  SqliteStore store(file);
  store.SetInt("Kinta", 5);
  store.Save();
  const std::string big(200000, 'z');
  {
    // The cap is the present size of the save, so existing pages could be rewritten but the file
    // cannot grow by the 200,000 bytes the new text needs.
    FileSizeCap cap(fs::file_size(file));
    store.SetString("Tutorial", big);
    store.SetInt("Kinta", 6);
    store.Save();
    EXPECT_FALSE(store.LastSaveOk());
    EXPECT_TRUE(Log::Contains("save failed"));
    EXPECT_EQ(store.GetString("Tutorial"), big);
    {
      SqliteStore meanwhile(file);  // what a crash now would leave: the last good save
      EXPECT_EQ(meanwhile.GetInt("Kinta"), 5);
      EXPECT_FALSE(meanwhile.HasKey("Tutorial"));
    }
  }
  // The cap ended with the scope, so the same pending values now go through without being set
  // again.
  store.Save();
  EXPECT_TRUE(store.LastSaveOk());
  SqliteStore reopened(file);
  EXPECT_EQ(reopened.GetString("Tutorial"), big);
  EXPECT_EQ(reopened.GetInt("Kinta"), 6);
  EXPECT_TRUE(CorruptFiles().empty());
}

// --- Where the file lives ---------------------------------------------------------------

class EnvGuard {
 public:
  // Copies the value, since a later setenv may invalidate the pointer from getenv. Only the
  // pointer to the name is kept, so the name must outlive the guard, as a string literal does.
  explicit EnvGuard(const char* name) : name(name) {
    if (const char* value = std::getenv(name)) saved = value;
  }
  ~EnvGuard() {
    // A variable that was unset has to be removed again; setting it to an empty string would leave
    // a different state.
    if (saved)
      ::setenv(name, saved->c_str(), 1);
    else
      ::unsetenv(name);
  }

 private:
  const char* name;
  std::optional<std::string> saved;
};

TEST(ProfilePathTest, FollowsXdgDataHomeThenHome) {
  EnvGuard keepXdg("XDG_DATA_HOME");
  EnvGuard keepHome("HOME");
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* expected;
  };
  // XDG_DATA_HOME counts only when it is an absolute path: unset, empty and relative values fall
  // back to .local/share under HOME. A trailing slash must not be doubled in the result.
  const Case cases[] = {
      {"/srv/data", "/home/p", "/srv/data/hordetap"},
      {"/srv/data/", "/home/p", "/srv/data/hordetap"},
      {nullptr, "/home/p", "/home/p/.local/share/hordetap"},
      {"", "/home/p", "/home/p/.local/share/hordetap"},
      {"relative/dir", "/home/p", "/home/p/.local/share/hordetap"},
  };
  for (const Case& c : cases) {
    // A null pointer removes the variable while "" sets it to nothing, so the two cases stay
    // distinct for the code under test.
    if (c.xdg)
      ::setenv("XDG_DATA_HOME", c.xdg, 1);
    else
      ::unsetenv("XDG_DATA_HOME");
    ::setenv("HOME", c.home, 1);
    EXPECT_EQ(DefaultProfileDir(), c.expected) << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
  EXPECT_EQ(StoreFilePath("/srv/data/hordetap"), "/srv/data/hordetap/prefs.sqlite3");
}

}  // namespace
}  // namespace ht
