#include "engine/store/SqliteStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/store/StoreFiles.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// "HTap" in the file header: tells our store from any other SQLite file at the same path.
constexpr int kApplicationId = 0x48546170;
constexpr int kSchemaVersion = 1;
// Another copy of the game holding the file briefly should not look like a broken file.
constexpr int kBusyTimeoutMs = 2000;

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

}  // namespace

SqliteStore::SqliteStore(std::string filePath) : path(std::move(filePath)) {
  std::string why;
  if (Connect(true, &why)) return;
  memoryOnly = true;
  lastSaveOk = false;
  Log::Error("Preference store " + path + " cannot be used (" + why +
             "); keeping values in memory only, nothing will be saved this run.");
}

SqliteStore::~SqliteStore() {
  if (HasUnsavedChanges() && !memoryOnly)
    Log::Warn("Preference store " + path + ": closed with unsaved changes; they are dropped.");
  Close();
}

bool SqliteStore::HasKey(const std::string& key) const {
  return values.count(key) != 0;
}

int SqliteStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

std::string SqliteStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : defaultValue;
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
  if (memoryOnly) {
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
  fs::path file(path);
  if (!MakePrivateDirs(file.parent_path().string(), why)) return OpenStatus::Unavailable;

  std::error_code ec;
  fs::file_status status = fs::status(file, ec);
  bool fresh = false;
  if (status.type() == fs::file_type::not_found) {
    // Created here rather than by SQLite so it is owner-only from its first moment.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
      *why = "cannot create the file: " + std::string(std::strerror(errno));
      return OpenStatus::Unavailable;
    }
    ::close(fd);
    fresh = true;
  } else if (ec) {
    *why = "cannot look at the file: " + ec.message();
    return OpenStatus::Unavailable;
  } else if (status.type() != fs::file_type::regular) {
    *why = "not a regular file";
    return OpenStatus::NotOurs;
  } else {
    fresh = fs::file_size(file, ec) == 0 && !ec;
  }
  // SQLite gives its journal the database's mode, so this covers both.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                  ec);
  if (ec) Log::Warn("Preference store " + path + ": cannot make it owner-only: " + ec.message());

  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) return Failure(rc, why);
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  if (sqlite3_db_readonly(db, "main") == 1) {
    *why = "the file is read-only";
    return OpenStatus::Unavailable;
  }

  OpenStatus result = fresh ? CreateSchema(why) : CheckOurs(why);
  if (result != OpenStatus::Opened) return result;
  if ((rc = sqlite3_exec(db, kConnectionSetup, nullptr, nullptr, nullptr)) != SQLITE_OK)
    return Failure(rc, why);
  if ((result = PrepareStatements(why)) != OpenStatus::Opened) return result;
  if (loadValues && (result = LoadValues(why)) != OpenStatus::Opened) return result;
  return OpenStatus::Opened;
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

  rc = Prepare(db, "PRAGMA quick_check", &stmt);
  std::string verdict;
  if (rc == SQLITE_OK && (rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    verdict = text ? reinterpret_cast<const char*>(text) : "";
  }
  status = rc == SQLITE_ROW ? OpenStatus::Opened : Failure(rc, why);
  sqlite3_finalize(stmt);
  if (status != OpenStatus::Opened) return status;
  if (verdict != "ok") {
    *why = "damaged: " + OneLine(verdict);
    return OpenStatus::NotOurs;
  }
  return OpenStatus::Opened;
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
  int rc = Prepare(db, "SELECT key, type, value FROM prefs", &stmt);
  std::map<std::string, Value> loaded;
  int skipped = 0;
  auto bytes = [&](int column) {
    const char* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return std::string(data ? data : "", static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
  };
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::string type = bytes(1);
      int valueType = sqlite3_column_type(stmt, 2);
      sqlite3_int64 number = valueType == SQLITE_INTEGER ? sqlite3_column_int64(stmt, 2) : 0;
      if (type == kTypeInt && valueType == SQLITE_INTEGER && number >= INT_MIN && number <= INT_MAX)
        loaded[bytes(0)] = static_cast<int>(number);
      else if (type == kTypeString && (valueType == SQLITE_TEXT || valueType == SQLITE_BLOB))
        loaded[bytes(0)] = bytes(2);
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
