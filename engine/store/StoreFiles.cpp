/*
 * Does the file-level work around a SQLite database: checks whether it can be written, copies it
 * before a journal replay, puts that copy back, and renames it out of the way. The database and
 * its sidecars are handled as one set throughout, because a journal fits only the database it was
 * written for. KeepBeforeRecovery has to succeed before RestoreBeforeRecovery has anything to put
 * back, and DropBeforeRecovery discards the copy once it is not wanted. No state is held between
 * calls; the fixed suffix added to the path is what links those three. Failures come back as
 * return values, with a message where the caller passes a string for it.
 */
#include "engine/store/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ht {
namespace {

namespace fs = std::filesystem;

// Sidecar files SQLite may leave beside a database; a hot journal is part of its content.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

// A name that cannot be examined, for instance for lack of permission, counts as taken, so it is
// not chosen as a rename target.
bool Taken(const std::string& path) {
  std::error_code ec;
  // symlink_status: a dangling link still occupies the name.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found ||
         (ec && ec.value() != ENOENT);
}

// MoveAside adds the same suffixes to the name it picks, and a rename replaces an existing file,
// so the sidecar names must be free too.
bool TakenWithSidecars(const std::string& path) {
  if (Taken(path)) return true;
  for (const char* suffix : kSidecars)
    if (Taken(path + suffix)) return true;
  return false;
}

constexpr const char* kBeforeRecovery = ".before-recovery";

// Regular files only, byte for byte; the copy is created afresh (never through a link) and
// owner-only.
bool CopyRegular(const std::string& from, const std::string& to, std::string* error) {
  ::unlink(to.c_str());
  // O_NONBLOCK keeps the open from hanging if the name turns out to be a pipe with no writer.
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    if (error) *error = "cannot read " + from + ": " + std::strerror(errno);
    return false;
  }
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  bool ok = out >= 0;
  char buffer[65536];
  while (ok) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file and counts as success; a negative count is a read error.
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    // A write may take less than it was given: if 40000 of 65536 bytes go out, the next pass
    // starts at buffer + 40000 with 25536 left.
    for (ssize_t done = 0; ok && done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += w;
    }
  }
  // Saved here because the closes below may overwrite errno before the message is built.
  const int err = errno;
  if (out >= 0 && ::close(out) != 0) ok = false;
  ::close(in);
  if (!ok) {
    if (error) *error = "cannot copy " + from + " to " + to + ": " + std::strerror(err);
    ::unlink(to.c_str());
  }
  return ok;
}

// lstat does not follow links, so a link to a regular file yields false. The size is set only when
// the result is true.
bool IsRegular(const std::string& path, off_t* size = nullptr) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (size) *size = info.st_size;
  return true;
}

}  // namespace

// Reports the first obstacle found; sidecars that are absent or are regular files pass.
std::optional<std::string> BlockedSidecar(const std::string& path) {
  for (const char* suffix : kSidecars) {
    const std::string sidecar = path + suffix;
    struct stat info {};
    if (::lstat(sidecar.c_str(), &info) != 0 || S_ISREG(info.st_mode)) continue;
    const char* what = S_ISDIR(info.st_mode)   ? "a folder"
                       : S_ISLNK(info.st_mode) ? "a symbolic link"
                                               : "something other than a file";
    return std::string(what) + " named " + sidecar + " is in the way of its journal";
  }
  return std::nullopt;
}

// An empty journal or WAL holds nothing to replay, so only a size above zero counts. The -shm file
// is not considered.
bool HasHotSidecar(const std::string& path) {
  off_t size = 0;
  return (IsRegular(path + "-journal", &size) && size > 0) ||
         (IsRegular(path + "-wal", &size) && size > 0);
}

bool KeepBeforeRecovery(const std::string& path, std::string* error) {
  const std::string copy = path + kBeforeRecovery;
  // Clears any earlier set first, so an old journal copy cannot end up paired with the new
  // database copy.
  DropBeforeRecovery(path);
  bool ok = CopyRegular(path, copy, error);
  for (const char* suffix : kSidecars)
    if (ok && IsRegular(path + suffix)) ok = CopyRegular(path + suffix, copy + suffix, error);
  if (!ok) DropBeforeRecovery(path);
  return ok;
}

bool RestoreBeforeRecovery(const std::string& path, std::string* error) {
  const std::string copy = path + kBeforeRecovery;
  bool ok = true;
  // Current sidecars are removed even when no copy of them exists; one created since the copy
  // would otherwise be applied to the restored database.
  for (const char* suffix : kSidecars) {
    ::unlink((path + suffix).c_str());
    if (IsRegular(copy + suffix) && std::rename((copy + suffix).c_str(), (path + suffix).c_str()))
      ok = false;
  }
  // Renaming uses the copy up, so a set can be restored only once. This step runs even if a
  // sidecar failed, and the result is then still false.
  if (std::rename(copy.c_str(), path.c_str()) != 0) ok = false;
  if (!ok && error)
    *error = "cannot put back the files as they were before their journal was replayed: " +
             std::string(std::strerror(errno));
  return ok;
}

void DropBeforeRecovery(const std::string& path) {
  const std::string copy = path + kBeforeRecovery;
  ::unlink(copy.c_str());
  for (const char* suffix : kSidecars) ::unlink((copy + suffix).c_str());
}

// Creates each missing level in turn: a/b/c makes a, then a/b, then a/b/c. Folders that already
// exist keep their permissions.
bool MakePrivateDirs(const std::string& dir, std::string* error) {
  if (dir.empty()) return true;
  fs::path sofar;
  for (const fs::path& part : fs::path(dir)) {
    sofar /= part;
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(sofar.c_str(), 0700) == 0) continue;
    int err = errno;
    std::error_code ec;
    // is_directory follows links, so a link to a folder is accepted as a level of the path.
    if (err == EEXIST && fs::is_directory(sofar, ec)) continue;
    if (error)
      *error = "cannot create folder " + sofar.string() + ": " +
               (err == EEXIST ? std::string("a file is in the way") : std::strerror(err));
    return false;
  }
  return true;
}

// If the stamped name and its "-1" form are both taken, the result ends in "-2". The name is only
// found free, not reserved, so it should be used at once.
std::string CorruptFileName(const std::string& path, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp;
  if (!TakenWithSidecars(base)) return base;
  for (int counter = 1;; ++counter) {
    std::string name = base + "-" + std::to_string(counter);
    if (!TakenWithSidecars(name)) return name;
  }
}

// An empty result means both the file and its folder can be written. AT_EACCESS tests the
// effective user, the one that opening the file would use.
std::optional<std::string> WhyReadOnly(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return "the file cannot be written: " + std::string(std::strerror(errno));
  // Through a link, the journal goes beside the file the link names.
  std::error_code ec;
  fs::path dir = fs::canonical(path, ec).parent_path();
  // If the path cannot be resolved, its parent as written is used; a bare file name has none,
  // which leaves the current folder.
  if (ec || dir.empty()) dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "its folder cannot be written: " + std::string(std::strerror(errno));
  return std::nullopt;
}

// Returns the new path, or nothing if the database itself could not be moved, in which case the
// sidecars are left alone too. A returned path can still come with an error message about a
// sidecar.
std::optional<std::string> MoveAside(const std::string& path, std::string* error) {
  std::string target = CorruptFileName(path, std::time(nullptr));
  std::error_code ec;
  fs::rename(path, target, ec);
  if (ec) {
    if (error) *error = "cannot move " + path + " to " + target + ": " + ec.message();
    return std::nullopt;
  }
  for (const char* suffix : kSidecars) {
    std::string sidecar = path + suffix;
    if (!Taken(sidecar)) continue;
    // The suffix goes after the new name, so SQLite still finds the journal beside the moved
    // database.
    fs::rename(sidecar, target + suffix, ec);
    // The main file is already safe; say what stayed behind and go on.
    if (ec && error) *error = "cannot move " + sidecar + ": " + ec.message();
  }
  return target;
}

}  // namespace ht
