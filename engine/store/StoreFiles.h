#pragma once

#include <ctime>
#include <optional>
#include <string>

// File-system steps of the preference store, kept apart so the store's logic reads plainly
// and the naming of moved-aside files can be tested with a fixed time.
namespace ht {

// Creates `dir` and every missing parent with owner-only permissions (0700). Folders that
// already exist are left as they are. On failure fills `error` and returns false.
bool MakePrivateDirs(const std::string& dir, std::string* error);

// The name a damaged store at `path` is moved to: <path>.corrupt-YYYYmmdd-HHMMSS (local time
// `when`), with -1, -2, ... added when that name is taken.
std::string CorruptFileName(const std::string& path, std::time_t when);

// Why the existing store at `path` cannot be written (the file, or the folder where SQLite
// keeps its journal), or nothing when it can. Asks the kernel as the game's effective user,
// so a read-only mount says no even to root, and a mere mode bit does not stop root.
std::optional<std::string> WhyReadOnly(const std::string& path);

// Renames `path` (and the journal files beside it, which belong to its bytes) to a free
// CorruptFileName. Never overwrites anything. Returns the new name, or nothing and `error`;
// `error` may also be set with a name returned, when a journal file could not follow.
std::optional<std::string> MoveAside(const std::string& path, std::string* error);

// What is in the way of a journal file of the store at `path` (a folder, a link, a pipe
// named <path>-journal, -wal or -shm), or nothing.
std::optional<std::string> BlockedSidecar(const std::string& path);

// True when a journal or write-ahead log beside `path` holds bytes SQLite would play into
// the file when it opens it.
bool HasHotSidecar(const std::string& path);

// Copies `path` and its journal files, as they are, to <path>.before-recovery (with the same
// suffixes), replacing an older copy. False and `error` when a copy fails; nothing is left.
bool KeepBeforeRecovery(const std::string& path, std::string* error);
// Puts the copies back in place of `path` and its journal files (which are removed).
bool RestoreBeforeRecovery(const std::string& path, std::string* error);
// Removes the copies.
void DropBeforeRecovery(const std::string& path);

}  // namespace ht
