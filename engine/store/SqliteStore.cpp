#include "engine/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/store/StoreFiles.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// "HTap" in the file header: tells our store from any other SQLite file at the same path.
constexpr int kApplicationId = 0x48546170;
constexpr int kSchemaVersion = 1;
// Another copy of the game holding the file briefly should not look like a broken file.
constexpr int kBusyTimeoutMs = 2000;

// The type column says what the writer meant; reads go by what SQLite holds instead.
constexpr const char* kTypeInt = "int";
constexpr const char* kTypeString = "string";

// Rollback journal with synchronous=FULL rather than WAL: a commit returns only once the
// journal and the database are synced, so a saved value survives a kill or a power cut; the
// store stays a single file (no -wal/-shm beside it) that is simple to move aside or back up;
// and saves are rare (a coin, a level), so the extra syncs cost nothing a player notices.
constexpr const char* kConnectionSetup =
    "PRAGMA journal_mode=DELETE;"
    "PRAGMA synchronous=FULL;";

// The table's text is kTableSql's, spelled out so it stays one literal.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type TEXT NOT NULL CHECK (type IN ('int', 'string')),"
    "  value NOT NULL);"
    "PRAGMA application_id=1213489520;"
    "PRAGMA user_version=1;"
    "COMMIT;";
static_assert(kApplicationId == 1213489520 && kSchemaVersion == 1,
              "kCreateSchema spells these numbers out");

// The table as kCreateSchema creates it, word for word as SQLite keeps it in sqlite_schema.
constexpr const char* kTableSql =
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type TEXT NOT NULL CHECK (type IN ('int', 'string')),"
    "  value NOT NULL)";

// sqlite_schema must hold exactly what the game creates: the table above and the index of
// its key, checked before anything reads a row or writes to the file. Anything more changes
// what a save does or costs: a trigger or view runs code at every read or save, a UNIQUE
// index turns the upsert into a delete of other rows, a CHECK fails every save, an
// expression or partial index costs seconds and gigabytes at every start, and a computed
// column hands out values no byte of the file holds.
constexpr const char* kReadSchema = "SELECT type, name, tbl_name, sql FROM sqlite_schema LIMIT 3";
constexpr const char* kKeyIndex = "sqlite_autoindex_prefs_1";

// The words of a statement with one space between two words and none around punctuation:
// the table as another tool (or an older copy of ours) spelled it compares equal.
std::string Tokens(std::string_view sql) {
  auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  std::string out;
  bool space = false;
  for (char c : sql) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      space = true;
      continue;
    }
    if (space && !out.empty() && word(out.back()) && word(c)) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

std::string Describe(sqlite3* db, int rc) {
  std::string text = sqlite3_errstr(rc);
  if (db) {
    std::string detail = sqlite3_errmsg(db);
    if (!detail.empty() && detail != text) text += ": " + detail;
  }
  return text;
}

// The integrity report runs to many lines; the log wants one.
std::string OneLine(const std::string& text) {
  constexpr size_t kMaxLength = 200;
  std::string line;
  for (char c : text) {
    if (c == '\n')
      line += "; ";
    else
      line += c;
  }
  if (line.size() > kMaxLength) line = line.substr(0, kMaxLength) + "...";
  return line;
}

int Prepare(sqlite3* db, const char* sql, sqlite3_stmt** stmt) {
  return sqlite3_prepare_v2(db, sql, -1, stmt, nullptr);
}

// Steps a write statement once and readies it for the next use.
int Run(sqlite3_stmt* stmt) {
  int rc = sqlite3_step(stmt);
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  return rc;
}

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
  return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// A column as the value the game sees: an integer that fits, or text; a whole real becomes
// an int, any other number its text, so reads can still convert it.
std::optional<StoredValue> ReadValue(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 number = sqlite3_column_int64(stmt, column);
      if (number >= INT_MIN && number <= INT_MAX) return StoredValue(static_cast<int>(number));
      return StoredValue(std::to_string(number));
    }
    case SQLITE_FLOAT: {
      const double real = sqlite3_column_double(stmt, column);
      if (std::trunc(real) == real && real >= INT_MIN && real <= INT_MAX)
        return StoredValue(static_cast<int>(real));
      return StoredValue(FormatNumber(real));
    }
    case SQLITE_TEXT: {
      // Through SQLite's conversion: a save kept in UTF-16 reads as the same words.
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
      return StoredValue(
          std::string(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
    }
    case SQLITE_BLOB: {
      const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      return StoredValue(
          std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
    }
    default:
      return std::nullopt;
  }
}

// "file:<path>?immutable=1": SQLite reads the file as it is, looks for no journal beside it
// and takes no lock.
std::string ImmutableUri(const std::string& path) {
  constexpr const char* kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

std::string OwnerText(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return "its owner is unknown";
  if (info.st_uid != ::geteuid())
    return "it belongs to user " + std::to_string(info.st_uid) + ", the game runs as user " +
           std::to_string(::geteuid());
  char mode[8];
  std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(info.st_mode & 0777));
  return std::string("its mode is ") + mode;
}

}  // namespace

SqliteStore::SqliteStore(std::string filePath) : path(std::move(filePath)) {
  std::string why;
  if (Connect(true, &why)) {
    if (!readOnly) return;
    lastSaveOk = false;
    problem = "the save file is read-only";
    Log::Warn("Preference store " + path + " is read-only (" + why +
              "); the saved values are loaded, but progress will not be kept this run.");
    return;
  }
  memoryOnly = true;
  lastSaveOk = false;
  problem = unavailableForPlayer.empty() ? "the save file cannot be used" : unavailableForPlayer;
  Log::Error("Preference store " + path + " cannot be used (" + why +
             "); keeping values in memory only, nothing will be saved this run.");
}

SqliteStore::~SqliteStore() {
  if (HasUnsavedChanges() && IsPersistent())
    Log::Warn("Preference store " + path + ": closed with unsaved changes; they are dropped.");
  Close();
}

const StoredValue* SqliteStore::Find(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
}

void SqliteStore::SetInt(const std::string& key, int value) {
  values[key] = value;
  Touch(key);
}

void SqliteStore::SetString(const std::string& key, const std::string& value) {
  values[key] = value;
  Touch(key);
}

void SqliteStore::DeleteKey(const std::string& key) {
  values.erase(key);
  Touch(key);
}

void SqliteStore::DeleteAll() {
  values.clear();
  dirty.clear();
  clearPending = true;
}

void SqliteStore::Touch(const std::string& key) {
  dirty.insert(key);
}

void SqliteStore::Save() {
  if (!IsPersistent()) {
    lastSaveOk = false;
    return;
  }
  std::string why;
  if (db && HasMoved()) {
    Log::Warn("Preference store " + path +
              " was removed or replaced while the game ran; writing every value again.");
    Close();
  }
  if (!db) {
    // The file we loaded from is gone; what we hold is the whole state, so it all goes out.
    if (!Connect(false, &why)) return SaveFailed(why);
    clearPending = true;
    for (const auto& entry : values) dirty.insert(entry.first);
  }
  int code = SQLITE_OK;
  if (HasUnsavedChanges() && !Commit(&why, &code)) {
    if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB) return SaveFailed(why);
    // The file went bad under us. Reopening checks it and moves it aside; then everything
    // we hold is written to the fresh file.
    Log::Warn("Preference store " + path + " is damaged (" + why + "); checking it again.");
    Close();
    if (!Connect(false, &why)) return SaveFailed(why);
    clearPending = true;
    for (const auto& entry : values) dirty.insert(entry.first);
    if (!Commit(&why, &code)) return SaveFailed(why);
  }
  if (!lastSaveOk) Log::Info("Preference store " + path + ": saved again after a failed save.");
  lastSaveOk = true;
  lastFailure.clear();
}

void SqliteStore::SaveFailed(const std::string& why) {
  // One line per new kind of failure: a full disk should not flood the log at every coin.
  if (lastSaveOk || why != lastFailure)
    Log::Error("Preference store " + path + ": save failed (" + why +
               "); keeping the values in memory and trying again at the next save.");
  lastSaveOk = false;
  lastFailure = why;
}

bool SqliteStore::Commit(std::string* why, int* code) {
  auto fail = [&](int rc) {
    *code = rc & 0xff;
    *why = Describe(db, rc);
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  if (clearPending && (rc = Run(deleteRows)) != SQLITE_DONE) return fail(rc);
  for (const std::string& key : dirty) {
    auto it = values.find(key);
    sqlite3_stmt* stmt = it == values.end() ? deleteRow : upsertRow;
    rc = BindText(stmt, 1, key);
    if (rc == SQLITE_OK && it != values.end()) {
      if (const int* number = std::get_if<int>(&it->second)) {
        rc = sqlite3_bind_text(stmt, 2, kTypeInt, -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(stmt, 3, *number);
      } else {
        rc = sqlite3_bind_text(stmt, 2, kTypeString, -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = BindText(stmt, 3, std::get<std::string>(it->second));
      }
    }
    if (rc != SQLITE_OK) {
      sqlite3_clear_bindings(stmt);
      return fail(rc);
    }
    if ((rc = Run(stmt)) != SQLITE_DONE) return fail(rc);
  }
  rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  dirty.clear();
  clearPending = false;
  return true;
}

bool SqliteStore::HasMoved() const {
  int moved = 0;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
  return moved != 0;
}

bool SqliteStore::Connect(bool loadValues, std::string* why) {
  OpenStatus status = TryOpen(loadValues, why);
  if (beforeRecovery) {
    beforeRecovery = false;
    if (status == OpenStatus::NotOurs) {
      // What is moved aside is what was there, not what its journal made of it.
      Close();
      std::string restoreError;
      if (!RestoreBeforeRecovery(path, &restoreError))
        Log::Warn("Preference store " + path + ": " + restoreError);
    } else {
      DropBeforeRecovery(path);
    }
  }
  if (status == OpenStatus::NotOurs) {
    Close();
    std::string moveError;
    std::optional<std::string> aside = MoveAside(path, &moveError);
    if (!aside) {
      *why += "; it could not be moved aside (" + moveError + ") and is left untouched";
      return false;
    }
    Log::Warn("Preference store " + path + " is not a readable store (" + *why + "); moved it to " +
              *aside + " and started a fresh store.");
    if (!moveError.empty()) Log::Warn("Preference store: " + moveError);
    status = TryOpen(loadValues, why);
  }
  if (status == OpenStatus::Opened) return true;
  Close();
  return false;
}

SqliteStore::OpenStatus SqliteStore::TryOpen(bool loadValues, std::string* why) {
  Close();
  readOnly = false;
  fs::path file(path);
  if (!MakePrivateDirs(file.parent_path().string(), why)) return OpenStatus::Unavailable;

  std::error_code ec;
  fs::file_status status = fs::symlink_status(file, ec);
  if (status.type() == fs::file_type::not_found) {
    // Created here rather than by SQLite so it is owner-only from its first moment.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      *why = "cannot create the file: " + std::string(std::strerror(errno));
      return OpenStatus::Unavailable;
    }
    ::close(fd);
    status = fs::symlink_status(file, ec);
  }
  if (ec) {
    *why = "cannot look at the file: " + ec.message();
    return OpenStatus::Unavailable;
  }
  if (status.type() == fs::file_type::symlink) {
    // A link to a real store is the player's choice and is followed; a link to nothing (or a
    // loop) would block the name at every start.
    status = fs::status(file, ec);
    if (ec || status.type() == fs::file_type::not_found) {
      *why = "a link to nothing usable (" + (ec ? ec.message() : std::string("no target")) + ")";
      return OpenStatus::NotOurs;
    }
  }
  if (status.type() != fs::file_type::regular) {
    *why = "not a regular file";
    return OpenStatus::NotOurs;
  }

  // A file the game may not open (another user's after a copy as root, mode 000) is not a
  // damaged file: it stays where it is, untouched, and this run plays from memory.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0) {
    *why = "the game may not open it: " + std::string(std::strerror(errno)) + ", " +
           OwnerText(path) + "; it is left where it is";
    unavailableForPlayer = "the game may not open its save file";
    return OpenStatus::Unavailable;
  }

  std::optional<std::string> readOnlyWhy = WhyReadOnly(path);
  // A journal name taken by a folder, a link or a pipe would have SQLite write through it or
  // fail at every save: the file is read as it is, without its journal, and left alone.
  std::optional<std::string> blocked = BlockedSidecar(path);
  if (blocked) readOnlyWhy = *blocked;
  readOnly = readOnlyWhy.has_value();
  if (!readOnly && HasHotSidecar(path)) {
    // Opening plays the journal into the file. A kill leaves ours; one from elsewhere would
    // change the file before it is checked, so the files are first kept as they are.
    std::string copyError;
    if (!KeepBeforeRecovery(path, &copyError)) {
      *why = "cannot keep a copy of it before replaying its journal (" + copyError +
             "); it is left as it is";
      return OpenStatus::Unavailable;
    }
    beforeRecovery = true;
  }

  const std::string name = blocked ? ImmutableUri(path) : path;
  const int flags = blocked    ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI
                    : readOnly ? SQLITE_OPEN_READONLY
                               : SQLITE_OPEN_READWRITE;
  int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) return Failure(rc, why);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
    readOnly = true;
    readOnlyWhy = "SQLite opened it read-only";
  }

  // Counting pages takes SQLite's read lock, which first rolls back a journal left by a kill;
  // only then does the file show what it holds. A first creation cut short rolls back to no
  // pages at all: it was never the player's, and is made afresh.
  int pages = 0;
  OpenStatus result = CountPages(&pages, why);
  if (result != OpenStatus::Opened) return result;
  if (pages == 0 && readOnly) {
    *why = "the file is empty and " + *readOnlyWhy;
    return OpenStatus::Unavailable;
  }
  result = pages == 0 ? CreateSchema(why) : CheckOurs(why);
  if (result != OpenStatus::Opened) return result;
  if (!readOnly) MakeOwnerOnly();
  if (!readOnly) {
    if ((rc = sqlite3_exec(db, kConnectionSetup, nullptr, nullptr, nullptr)) != SQLITE_OK)
      return Failure(rc, why);
    if ((result = PrepareStatements(why)) != OpenStatus::Opened) return result;
  }
  if (loadValues && (result = LoadValues(why)) != OpenStatus::Opened) return result;
  if (readOnly) *why = *readOnlyWhy;
  return OpenStatus::Opened;
}

SqliteStore::OpenStatus SqliteStore::CountPages(int* pages, std::string* why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = Prepare(db, "PRAGMA page_count", &stmt);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  OpenStatus status = OpenStatus::Opened;
  if (rc == SQLITE_ROW)
    *pages = sqlite3_column_int(stmt, 0);
  else
    status = Failure(rc, why);
  sqlite3_finalize(stmt);
  return status;
}

SqliteStore::OpenStatus SqliteStore::Failure(int rc, std::string* why) {
  *why = Describe(db, rc);
  switch (rc & 0xff) {
    // Not the file's fault: another process, the disk or the machine. Moving the file aside
    // here would throw away a good store.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_INTERRUPT:
    // Refused by the system (permissions, another user's file): the file may be sound.
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return OpenStatus::Unavailable;
    default:
      return OpenStatus::NotOurs;
  }
}

SqliteStore::OpenStatus SqliteStore::CreateSchema(std::string* why) {
  int rc = sqlite3_exec(db, kConnectionSetup, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateSchema, nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return OpenStatus::Opened;
  OpenStatus status = Failure(rc, why);
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  // An empty file we just made is nothing of the player's; failing to fill it is the disk's
  // fault, not a sign of a foreign file.
  return status == OpenStatus::NotOurs ? OpenStatus::Unavailable : status;
}

SqliteStore::OpenStatus SqliteStore::CheckOurs(std::string* why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = Prepare(db, "PRAGMA application_id", &stmt);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  int applicationId = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  OpenStatus status = rc == SQLITE_ROW ? OpenStatus::Opened : Failure(rc, why);
  sqlite3_finalize(stmt);
  if (status != OpenStatus::Opened) return status;
  if (applicationId != kApplicationId) {
    *why = "a database of some other program";
    return OpenStatus::NotOurs;
  }

  // A later version may have changed what the rows mean; writing our idea of them over its
  // save would lose the player's progress there.
  rc = Prepare(db, "PRAGMA user_version", &stmt);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  int version = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  status = rc == SQLITE_ROW ? OpenStatus::Opened : Failure(rc, why);
  sqlite3_finalize(stmt);
  if (status != OpenStatus::Opened) return status;
  if (version > kSchemaVersion) {
    *why = "written by a later version of the game (save format " + std::to_string(version) +
           ", this version knows " + std::to_string(kSchemaVersion) + "); it is left untouched";
    unavailableForPlayer = "the save is from a later version of the game";
    return OpenStatus::Unavailable;
  }

  rc = Prepare(db, kReadSchema, &stmt);
  bool table = false, index = false, foreign = false;
  auto text = [&](int column) {
    const unsigned char* value = sqlite3_column_text(stmt, column);
    return std::string(value ? reinterpret_cast<const char*>(value) : "",
                       static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  };
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    rc = SQLITE_OK;
    const std::string type = text(0), name = text(1), owner = text(2);
    if (type == "table" && name == "prefs" && owner == "prefs" && !table &&
        Tokens(text(3)) == Tokens(kTableSql))
      table = true;
    else if (type == "index" && name == kKeyIndex && owner == "prefs" && !index &&
             sqlite3_column_type(stmt, 3) == SQLITE_NULL)
      index = true;
    else
      foreign = true;
  }
  status = rc == SQLITE_DONE ? OpenStatus::Opened : Failure(rc, why);
  sqlite3_finalize(stmt);
  if (status != OpenStatus::Opened) return status;
  if (foreign || !table || !index) {
    *why =
        "it holds more than our plain table of saved values (an index, trigger, view or "
        "constraint of its own)";
    return OpenStatus::NotOurs;
  }

  // The full check, not the quick one: a key index that disagrees with the rows passes the
  // quick check, and the next save's INSERT OR REPLACE then deletes whichever row the index
  // wrongly names (a saved progress gone at the next coin).
  std::string verdict;
  if ((status = IntegrityCheck(&verdict, why)) != OpenStatus::Opened) return status;
  if (verdict != "ok" && !readOnly && OnlyIndexesDamaged(verdict)) {
    // The rows themselves are the save; an index is only built from them.
    const std::string damage = OneLine(verdict);
    // In a transaction so that a file the rebuild cannot mend is moved aside as it was.
    const bool mended =
        sqlite3_exec(db, "BEGIN IMMEDIATE; REINDEX", nullptr, nullptr, nullptr) == SQLITE_OK &&
        IntegrityCheck(&verdict, why) == OpenStatus::Opened && verdict == "ok" &&
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (!mended && verdict == "ok") verdict = "the rebuilt index could not be saved";
    if (mended)
      Log::Warn("Preference store " + path + " had a damaged index (" + damage +
                "); rebuilt it from the saved rows.");
  }
  if (verdict != "ok") {
    *why = "damaged: " + OneLine(verdict);
    return OpenStatus::NotOurs;
  }
  return OpenStatus::Opened;
}

SqliteStore::OpenStatus SqliteStore::IntegrityCheck(std::string* verdict, std::string* why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = Prepare(db, "PRAGMA integrity_check", &stmt);
  verdict->clear();
  // One row per fault, at most 100 of them.
  while (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (!verdict->empty()) *verdict += '\n';
    *verdict += text ? reinterpret_cast<const char*>(text) : "";
    rc = SQLITE_OK;
  }
  const OpenStatus status = rc == SQLITE_DONE ? OpenStatus::Opened : Failure(rc, why);
  sqlite3_finalize(stmt);
  return status;
}

bool SqliteStore::OnlyIndexesDamaged(const std::string& report) const {
  // REINDEX mends indexes only. Its rollback also rounds the file up to whole pages, so a
  // file of partial pages is left alone: it is moved aside exactly as it is.
  size_t begin = 0;
  for (size_t end = 0; begin < report.size(); begin = end + 1) {
    end = std::min(report.find('\n', begin), report.size());
    const std::string_view line = std::string_view(report).substr(begin, end - begin);
    if (line.find(" index ") == std::string_view::npos) return false;
  }
  sqlite3_stmt* stmt = nullptr;
  int pageSize = 0;
  if (Prepare(db, "PRAGMA page_size", &stmt) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    pageSize = sqlite3_column_int(stmt, 0);
  sqlite3_finalize(stmt);
  std::error_code ec;
  const std::uintmax_t bytes = fs::file_size(path, ec);
  return !ec && pageSize > 0 && bytes % static_cast<std::uintmax_t>(pageSize) == 0;
}

SqliteStore::OpenStatus SqliteStore::PrepareStatements(std::string* why) {
  int rc = Prepare(db, "INSERT OR REPLACE INTO prefs (key, type, value) VALUES (?1, ?2, ?3)",
                   &upsertRow);
  if (rc == SQLITE_OK) rc = Prepare(db, "DELETE FROM prefs WHERE key = ?1", &deleteRow);
  if (rc == SQLITE_OK) rc = Prepare(db, "DELETE FROM prefs", &deleteRows);
  return rc == SQLITE_OK ? OpenStatus::Opened : Failure(rc, why);
}

SqliteStore::OpenStatus SqliteStore::LoadValues(std::string* why) {
  sqlite3_stmt* stmt = nullptr;
  int rc = Prepare(db, "SELECT key, value FROM prefs", &stmt);
  std::map<std::string, StoredValue> loaded;
  int skipped = 0;
  // A key as the game spells it: text through SQLite's conversion (a UTF-16 save's keys
  // match), anything else as its bytes.
  auto key = [&](int column) {
    const char* data = sqlite3_column_type(stmt, column) == SQLITE_TEXT
                           ? reinterpret_cast<const char*>(sqlite3_column_text(stmt, column))
                           : static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  };
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Rows are read by what SQLite holds, not by the type column: a value edited by hand
      // ("500" under an int, 2.0 as a real) must still reach the game, which converts what
      // converts cleanly. Nothing here is written back unless the game sets the key.
      std::optional<StoredValue> value = ReadValue(stmt, 1);
      if (value)
        loaded[key(0)] = std::move(*value);
      else
        ++skipped;
    }
  }
  if (rc != SQLITE_DONE) {
    OpenStatus status = Failure(rc, why);
    sqlite3_finalize(stmt);
    return status;
  }
  sqlite3_finalize(stmt);
  // Rows we never write; they stay in the file untouched but are not handed to the game.
  if (skipped > 0)
    Log::Warn("Preference store " + path + ": ignored " + std::to_string(skipped) +
              " row(s) of an unknown form.");
  values = std::move(loaded);
  return OpenStatus::Opened;
}

void SqliteStore::MakeOwnerOnly() {
  // Only the game's own file, by its own name: never what a link names, never another
  // user's file, never a file before it is known to be a save of ours.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0 && ::fchmod(fd, S_IRUSR | S_IWUSR) != 0)
    Log::Warn("Preference store " + path + ": cannot make it owner-only: " + std::strerror(errno));
  ::close(fd);
}

void SqliteStore::Close() {
  for (sqlite3_stmt** stmt : {&upsertRow, &deleteRow, &deleteRows}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db) sqlite3_close(db);
  db = nullptr;
}

}  // namespace ht
