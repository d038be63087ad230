// The store file: whatever lies at the save's path, opening never fails and never destroys
// it. A file that is not ours is moved aside byte for byte, its journal with it; a save of
// ours loads every valid value it holds, takes a new one, and a second opening finds
// everything the first one held.
//
// An input that starts as an SQLite file does is the file itself. Any other input is a recipe
// for a save as other hands could have written it: in UTF-8 or UTF-16, our table or one like
// it, indexes, triggers, views or constraints of its own, our numbers or others, rows of the
// game's keys, and beside it nothing, a hot journal (pages of another database or of none),
// or a folder where the journal goes. The saves are built in a memory database; the only
// files are the few the store itself opens, in one folder kept for the whole run.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/store/SqliteStore.h"
#include "fuzz/FuzzSupport.h"

using namespace ht;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSqliteMagic{"SQLite format 3\0", 16};
constexpr int kApplicationId = 0x48546170;
constexpr size_t kMaxRows = 12;

const fs::path& Folder() {
  static const fs::path folder = [] {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    return base / ("ht-fuzz-store-" + std::to_string(getpid()));
  }();
  return folder;
}

const std::string& File() {
  static const std::string file = (Folder() / "prefs.db").string();
  return file;
}

// Empties the folder: a handful of names, never more than one input's worth.
void ClearFolder() {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), ignored))
    fs::remove_all(entry.path(), ignored);
}

std::string ReadAll(const std::string& path) {
  std::string bytes;
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return bytes;
  char buffer[65536];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  return bytes;
}

void WriteAll(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  HT_FUZZ_CHECK(fd >= 0, "cannot write " + path);
  HT_FUZZ_CHECK(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
                "short write to " + path);
  ::close(fd);
}

size_t Bytes(const StoredValue& value) {
  if (const std::string* text = std::get_if<std::string>(&value)) return text->size();
  return sizeof(int);
}

// The input, read from the front; past its end every read gives zeros.
class Recipe {
 public:
  Recipe(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  uint32_t Word() {
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i) word = word << 8 | Byte();
    return word;
  }
  size_t Pick(size_t count) { return Byte() % count; }
  std::string Raw(size_t most) {
    const size_t length = std::min<size_t>(Pick(most + 1), size_ - std::min(at_, size_));
    std::string bytes(reinterpret_cast<const char*>(data_ + at_), length);
    at_ += length;
    return bytes;
  }
  // Text that is valid UTF-8 whatever the bytes: ASCII, é, the en dash and an emoji.
  std::string Words(size_t most) {
    static const char* const kPieces[] = {
        "#", "-1", "0", "3", "True_", " ", "\xc3\xa9", "\xe2\x80\x93", "\xf0\x9f\xa7\x9f", "x"};
    std::string text;
    for (size_t i = Pick(most + 1); i > 0; --i) text += kPieces[Pick(std::size(kPieces))];
    return text;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

struct TableShape {
  const char* sql;
  bool ours;
};
// Our table as SQLite keeps it, as another tool spells it, and tables that keep its name and
// columns but not its meaning.
constexpr TableShape kTables[] = {
    {"CREATE TABLE prefs (  key TEXT PRIMARY KEY NOT NULL,  type TEXT NOT NULL CHECK (type IN "
     "('int', 'string')),  value NOT NULL)",
     true},
    {"CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL,type TEXT NOT NULL CHECK(type IN "
     "('int','string')),\n value NOT NULL)",
     true},
    {"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL "
     "UNIQUE)",
     false},
    {"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL "
     "CHECK (length(value) < 3))",
     false},
    {"CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value NOT NULL) "
     "WITHOUT ROWID",
     false},
    {"CREATE TABLE prefs (key TEXT UNIQUE NOT NULL, type TEXT NOT NULL, value NOT NULL)", false},
};

// Added after the rows; any that SQLite takes makes the file not ours.
constexpr const char* kExtras[] = {
    "CREATE UNIQUE INDEX u ON prefs(value)",
    "CREATE UNIQUE INDEX t ON prefs(type)",
    "CREATE INDEX e ON prefs(length(value) * 2, substr(value, 2))",
    "CREATE INDEX p ON prefs(value) WHERE type = 'int'",
    "CREATE INDEX i ON prefs(type)",
    "CREATE TRIGGER wipe AFTER INSERT ON prefs BEGIN DELETE FROM prefs WHERE key <> new.key; END",
    "CREATE TRIGGER no BEFORE UPDATE ON prefs BEGIN SELECT RAISE(ABORT, 'no'); END",
    "CREATE VIEW v AS SELECT * FROM prefs",
    "CREATE TABLE other(x)",
    "ANALYZE",
};

constexpr const char* kKeys[] = {"AllLevels", "Kinta", "Unlocked_Bomb", "SoundOn",  "MusicOn",
                                 "Tutorial",  "Timer", "SavedDate",     "fuzzProbe"};

constexpr const char* kEncodings[] = {"UTF-8", "UTF-16le", "UTF-16be"};

enum class Beside { Nothing, HotJournal, JournalFolder, Count };

struct Save {
  std::string image;                        // the database file's bytes
  std::string journal;                      // a hot journal's bytes, or empty
  bool folderForJournal = false;            // a folder named <file>-journal
  bool ours = false;                        // our schema, our numbers, nothing beside it
  bool later = false;                       // our schema, a later save format
  std::map<std::string, StoredValue> rows;  // what the game must read from it
};

std::string Serialize(sqlite3* db) {
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  std::string image(reinterpret_cast<const char*>(bytes), bytes ? static_cast<size_t>(size) : 0);
  sqlite3_free(bytes);
  return image;
}

// Another program's database, whose pages a foreign journal carries.
const std::string& ForeignImage() {
  static const std::string image = [] {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db,
                 "PRAGMA application_id=7; CREATE TABLE t(x); WITH RECURSIVE n(i) AS (SELECT 1 "
                 "UNION ALL SELECT i + 1 FROM n WHERE i < 3) INSERT INTO t SELECT "
                 "replace(hex(zeroblob(1500)), '00', 'a' || i) FROM n;",
                 nullptr, nullptr, nullptr);
    std::string bytes = Serialize(db);
    sqlite3_close(db);
    return bytes;
  }();
  return image;
}

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift & 0xff);
}

// A rollback journal SQLite plays back: the header, then page records with their checksums,
// each page taken from another database or from the input.
std::string HotJournal(Recipe& recipe, uint32_t pageSize) {
  const uint32_t nonce = recipe.Word();
  const uint32_t records = 1 + static_cast<uint32_t>(recipe.Pick(3));
  std::string journal("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);
  PutBigEndian(journal, 0xffffffff);  // records up to the end of the file
  PutBigEndian(journal, nonce);
  PutBigEndian(journal, 1 + static_cast<uint32_t>(recipe.Pick(4)));  // pages before the change
  PutBigEndian(journal, 512);
  PutBigEndian(journal, pageSize);
  journal.resize(512, '\0');
  const std::string& foreign = ForeignImage();
  for (uint32_t r = 0; r < records; ++r) {
    const uint32_t page = 1 + static_cast<uint32_t>(recipe.Pick(4));
    std::string data;
    if (recipe.Byte() & 1) {
      const size_t from = static_cast<size_t>(page - 1) * pageSize;
      if (from < foreign.size()) data = foreign.substr(from, pageSize);
    } else {
      data = recipe.Raw(64);
    }
    data.resize(pageSize, '\0');
    uint32_t checksum = nonce;
    for (int i = static_cast<int>(pageSize) - 200; i > 0; i -= 200)
      checksum += static_cast<unsigned char>(data[static_cast<size_t>(i)]);
    PutBigEndian(journal, page);
    journal += data;
    PutBigEndian(journal, checksum);
  }
  return journal;
}

Save Craft(Recipe& recipe) {
  Save save;
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  const std::string encoding = kEncodings[recipe.Pick(std::size(kEncodings))];
  sqlite3_exec(db, ("PRAGMA encoding='" + encoding + "'").c_str(), nullptr, nullptr, nullptr);
  const TableShape& table = kTables[recipe.Pick(std::size(kTables))];
  bool ours = sqlite3_exec(db, table.sql, nullptr, nullptr, nullptr) == SQLITE_OK && table.ours;

  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs VALUES (?1, ?2, ?3)", -1, &insert, nullptr);
  for (size_t i = recipe.Pick(kMaxRows + 1); i > 0 && insert; --i) {
    const uint8_t how = recipe.Byte();
    const std::string key = how & 0x80 ? recipe.Words(3) : kKeys[how % std::size(kKeys)];
    std::optional<StoredValue> value;
    if (how & 0x40) {
      value = static_cast<int>(recipe.Word());
      sqlite3_bind_int(insert, 3, std::get<int>(*value));
    } else {
      value = recipe.Words(8);
      const std::string& text = std::get<std::string>(*value);
      sqlite3_bind_text(insert, 3, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    sqlite3_bind_text(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, how & 0x20 ? "string" : "int", -1, SQLITE_STATIC);
    // A row a constraint of the file's own refuses is simply not there.
    if (sqlite3_step(insert) == SQLITE_DONE) save.rows[key] = *value;
    sqlite3_reset(insert);
    sqlite3_clear_bindings(insert);
  }
  sqlite3_finalize(insert);

  for (size_t i = recipe.Pick(3); i > 0; --i)
    if (sqlite3_exec(db, kExtras[recipe.Pick(std::size(kExtras))], nullptr, nullptr, nullptr) ==
        SQLITE_OK)
      ours = false;
  const uint8_t numbers = recipe.Byte();
  const int applicationId = numbers & 1 ? kApplicationId + 1 : kApplicationId;
  const int version = numbers & 2 ? 2 : 1;
  sqlite3_exec(db,
               ("PRAGMA application_id=" + std::to_string(applicationId) +
                "; PRAGMA user_version=" + std::to_string(version))
                   .c_str(),
               nullptr, nullptr, nullptr);
  save.image = Serialize(db);
  sqlite3_close(db);

  const auto beside = static_cast<Beside>(recipe.Pick(static_cast<size_t>(Beside::Count)));
  if (beside == Beside::HotJournal && save.image.size() >= 100) {
    const auto& b = save.image;
    const uint32_t pageSize = static_cast<uint32_t>(static_cast<unsigned char>(b[16]) << 8 |
                                                    static_cast<unsigned char>(b[17]));
    save.journal = HotJournal(recipe, pageSize == 1 ? 65536 : pageSize);
  }
  save.folderForJournal = beside == Beside::JournalFolder;
  ours = ours && applicationId == kApplicationId;
  save.later = ours && version > 1 && save.journal.empty();
  save.ours = ours && version == 1 && save.journal.empty();
  return save;
}

// What the store makes of the files now in the folder, checked against what was there.
void Check(const std::string& image, const std::string& journal, const Save* save) {
  const std::string& file = File();
  std::map<std::string, StoredValue> held;
  bool persistent = false, readOnly = false;
  {
    SqliteStore store(file);
    persistent = store.IsPersistent();
    readOnly = store.IsReadOnly();
    // Values come out of the file's bytes; none may be larger than the file.
    size_t loaded = 0;
    for (const char* key : kKeys)
      if (const StoredValue* v = store.Find(key)) loaded += Bytes(*v);
    HT_FUZZ_CHECK(loaded <= image.size() + journal.size() + 64,
                  std::to_string(loaded) + " bytes loaded from " + std::to_string(image.size()));
    if (save && (save->ours || save->later)) {
      // Nothing valid of a save of ours may be lost, whatever its encoding or spelling; a
      // later save is not read at all, and one with its journal's name taken only read.
      HT_FUZZ_CHECK(persistent == (save->ours && !save->folderForJournal),
                    "a save of ours is not used as it should be");
      HT_FUZZ_CHECK(!save->ours || readOnly == save->folderForJournal,
                    "a save of ours beside a folder is not read-only");
      for (const auto& [key, value] : save->rows) {
        const StoredValue* now = store.Find(key);
        HT_FUZZ_CHECK(save->later || (now && *now == value),
                      "the value of \"" + key + "\" was not read");
        HT_FUZZ_CHECK(!save->later || !now, "a later save's \"" + key + "\" was read");
      }
    }
    if (persistent) {
      store.SetInt("fuzzProbe", 7);
      store.Save();
      HT_FUZZ_CHECK(store.LastSaveOk(), "a usable store could not save");
      for (const char* key : kKeys)
        if (const StoredValue* v = store.Find(key)) held[key] = *v;
    }
  }

  // Whatever was not ours still exists, whole, beside the save; no copy is left behind.
  bool movedAside = false;
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(Folder(), ignored)) {
    const std::string name = entry.path().filename().string();
    HT_FUZZ_CHECK(name.find(".before-recovery") == std::string::npos,
                  "a copy kept before replaying a journal was left behind: " + name);
    if (name.rfind("prefs.db.corrupt-", 0) != 0) continue;
    if (name.ends_with("-journal")) {
      if (!journal.empty())
        HT_FUZZ_CHECK(ReadAll(entry.path().string()) == journal, "a moved-aside journal changed");
      continue;
    }
    movedAside = true;
    HT_FUZZ_CHECK(ReadAll(entry.path().string()) == image, "a moved-aside file lost bytes");
  }
  if (save && save->ours) HT_FUZZ_CHECK(!movedAside, "a save of ours was moved aside");
  // A replayed journal legitimately changes a file that is kept.
  if (!persistent && !movedAside && journal.empty())
    HT_FUZZ_CHECK(ReadAll(file) == image, "a save left alone was changed");

  if (persistent) {
    SqliteStore again(file);
    HT_FUZZ_CHECK(again.IsPersistent(), "a store we saved into is unusable when reopened");
    for (const auto& [key, value] : held) {
      const StoredValue* now = again.Find(key);
      HT_FUZZ_CHECK(now && *now == value, "value of \"" + key + "\" lost across a reopening");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  std::error_code ignored;
  fs::create_directories(Folder(), ignored);
  std::atexit([] {
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Text(data, size);
  ClearFolder();
  if (bytes.starts_with(kSqliteMagic)) {
    WriteAll(File(), bytes);
    Check(std::string(bytes), "", nullptr);
  } else {
    Recipe recipe(data, size);
    const Save save = Craft(recipe);
    WriteAll(File(), save.image);
    if (!save.journal.empty()) WriteAll(File() + "-journal", save.journal);
    if (save.folderForJournal) ::mkdir((File() + "-journal").c_str(), 0700);
    Check(save.image, save.journal, &save);
  }
  fuzz::CheckLogAndClear(size);
  return 0;
}
