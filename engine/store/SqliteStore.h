#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/store/PreferenceStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace ht {

// The desktop preference store: one SQLite file, all values kept in memory as well so reads
// never touch the disk and see what is set but not yet saved.
class SqliteStore final : public PreferenceStore {
 public:
  // Opens the store at `path`, creating it (0600) and its folder (0700) when missing. Never
  // fails: a file that is not a readable store of ours (or a link to nothing) is moved aside
  // as it was, journal included, and a fresh store started; a store that cannot be written,
  // or whose journal's name is taken by something else, is read and then kept in memory; a
  // store from a later version of the game, a file the game may not open, or no usable file
  // at all, leaves the values in memory only for this run.
  explicit SqliteStore(std::string path);
  ~SqliteStore() override;
  SqliteStore(const SqliteStore&) = delete;
  SqliteStore& operator=(const SqliteStore&) = delete;

  const StoredValue* Find(const std::string& key) const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override;

  // False when the last Save did not make everything durable. The values stay pending and
  // the next Save tries again. Always false while nothing can be saved.
  bool LastSaveOk() const { return lastSaveOk; }
  // False when nothing is saved this run: no file could be used, or it is read-only.
  bool IsPersistent() const { return !memoryOnly && !readOnly; }
  // True when the saved values were loaded from a file that cannot be written.
  bool IsReadOnly() const { return readOnly; }
  bool HasUnsavedChanges() const { return clearPending || !dirty.empty(); }
  const std::string& Path() const { return path; }
  std::string SaveProblem() const override { return problem; }

 private:
  enum class OpenStatus { Opened, NotOurs, Unavailable };

  bool Connect(bool loadValues, std::string* why);
  OpenStatus TryOpen(bool loadValues, std::string* why);
  OpenStatus CreateSchema(std::string* why);
  OpenStatus CheckOurs(std::string* why);
  OpenStatus IntegrityCheck(std::string* verdict, std::string* why);
  bool OnlyIndexesDamaged(const std::string& report) const;
  OpenStatus CountPages(int* pages, std::string* why);
  OpenStatus PrepareStatements(std::string* why);
  OpenStatus LoadValues(std::string* why);
  OpenStatus Failure(int rc, std::string* why);
  bool Commit(std::string* why, int* code);
  bool HasMoved() const;
  void Close();
  void Touch(const std::string& key);
  void SaveFailed(const std::string& why);
  void MakeOwnerOnly();

  std::string path;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsertRow = nullptr;
  sqlite3_stmt* deleteRow = nullptr;
  sqlite3_stmt* deleteRows = nullptr;
  std::map<std::string, StoredValue> values;  // what reads see: the file plus unsaved changes
  std::set<std::string> dirty;                // keys set or deleted since the last good Save
  bool clearPending = false;                  // DeleteAll since then: empty the table first
  bool memoryOnly = false;
  bool readOnly = false;  // loaded from a file we may not write; changes stay in memory
  bool lastSaveOk = true;
  bool beforeRecovery = false;  // TryOpen kept the files as they were before a journal replay
  std::string lastFailure;
  std::string problem;               // why nothing is saved this run, for the player
  std::string unavailableForPlayer;  // the same, said where the file is found unusable
};

}  // namespace ht
