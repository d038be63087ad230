#include "engine/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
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

// Nonzero unless the file holds our plain table of three columns and nothing that runs,
// checked before anything is written to the file. A view or trigger is
// code that runs at every read or save (an endless view hangs the game at start), and a
// computed column hands out values no byte of the file holds (a 4 KB file, a 900 MB string).
constexpr const char* kCountForeignSchema =
    "SELECT (SELECT count(*) FROM sqlite_schema WHERE type IN ('view', 'trigger'))"
    " + (SELECT count(*) FROM pragma_table_xinfo('prefs') WHERE hidden <> 0)"
    " + (SELECT count(*) <> 3 OR sum(name IN ('key', 'type', 'value')) <> 3"
    "    FROM pragma_table_xinfo('prefs'))"
    " + (SELECT count(*) = 0 FROM sqlite_schema"
    "    WHERE type = 'table' AND name = 'prefs' AND sql LIKE 'CREATE TABLE %')";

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
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
      const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
      return StoredValue(
          std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column))));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace

SqliteStore::SqliteStore(std::string filePath) : path(std::move(filePath)) {
  std::string why;
  if (Connect(true, &why)) {
    if (!readOnly) return;
    lastSaveOk = false;
    Log::Warn("Preference store " + path + " is read-only (" + why +
              "); the saved values are loaded, but progress will not be kept this run.");
    return;
  }
  memoryOnly = true;
  lastSaveOk = false;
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

  std::optional<std::string> readOnlyWhy = WhyReadOnly(path);
  readOnly = readOnlyWhy.has_value();
  if (!readOnly) {
    // SQLite gives its journal the database's mode, so this covers both.
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                    ec);
    if (ec) Log::Warn("Preference store " + path + ": cannot make it owner-only: " + ec.message());
  }

  int rc = sqlite3_open_v2(path.c_str(), &db,
                           readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE, nullptr);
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
    return OpenStatus::Unavailable;
  }

  rc = Prepare(db, kCountForeignSchema, &stmt);
  if (rc == SQLITE_OK) rc = sqlite3_step(stmt);
  const int foreign = rc == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 0;
  status = rc == SQLITE_ROW ? OpenStatus::Opened : Failure(rc, why);
  sqlite3_finalize(stmt);
  if (status != OpenStatus::Opened) return status;
  if (foreign != 0) {
    *why = "its table is not our plain table of saved values";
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
  auto bytes = [&](int column) {
    const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  };
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      // Rows are read by what SQLite holds, not by the type column: a value edited by hand
      // ("500" under an int, 2.0 as a real) must still reach the game, which converts what
      // converts cleanly. Nothing here is written back unless the game sets the key.
      std::optional<StoredValue> value = ReadValue(stmt, 1);
      if (value)
        loaded[bytes(0)] = std::move(*value);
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

void SqliteStore::Close() {
  for (sqlite3_stmt** stmt : {&upsertRow, &deleteRow, &deleteRows}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  if (db) sqlite3_close(db);
  db = nullptr;
}

}  // namespace ht
