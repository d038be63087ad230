/*
 * Prepares the folder for a store file, tests whether that file can be written, and renames a
 * damaged one out of the way. Moving aside first settles on a name free for the main file and its
 * sidecars, then renames the main file, then whichever sidecars exist. The functions share no
 * state and hand their failure texts back to the caller.
 */
#include "engine/store/StoreFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace ht {
namespace {

namespace fs = std::filesystem;

// Sidecar files SQLite may leave beside a database; a hot journal is part of its content.
constexpr const char* kSidecars[] = {"-journal", "-wal", "-shm"};

// A name whose status cannot be read, say for lack of permission, counts as taken.
bool Taken(const std::string& path) {
  std::error_code ec;
  // symlink_status: a dangling link still occupies the name.
  return fs::symlink_status(path, ec).type() != fs::file_type::not_found ||
         (ec && ec.value() != ENOENT);
}

bool TakenWithSidecars(const std::string& path) {
  if (Taken(path)) return true;
  for (const char* suffix : kSidecars)
    if (Taken(path + suffix)) return true;
  return false;
}

}  // namespace

bool MakePrivateDirs(const std::string& dir, std::string* error) {
  if (dir.empty()) return true;
  fs::path sofar;
  for (const fs::path& part : fs::path(dir)) {
    sofar /= part;
    // These parts still extend `sofar` but need no mkdir; a trailing slash yields the empty one.
    if (part.empty() || part == "/" || part == "." || part == "..") continue;
    if (::mkdir(sofar.c_str(), 0700) == 0) continue;
    int err = errno;
    std::error_code ec;
    // is_directory follows links, so a link to a folder is accepted too.
    if (err == EEXIST && fs::is_directory(sofar, ec)) continue;
    if (error)
      *error = "cannot create folder " + sofar.string() + ": " +
               (err == EEXIST ? std::string("a file is in the way") : std::strerror(err));
    return false;
  }
  return true;
}

std::string CorruptFileName(const std::string& path, std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string base = path + ".corrupt-" + stamp;
  // Sidecars are checked as well, because MoveAside renames onto those names and rename replaces
  // an existing file.
  if (!TakenWithSidecars(base)) return base;
  for (int counter = 1;; ++counter) {
    std::string name = base + "-" + std::to_string(counter);
    if (!TakenWithSidecars(name)) return name;
  }
}

std::optional<std::string> WhyReadOnly(const std::string& path) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0)
    return "the file cannot be written: " + std::string(std::strerror(errno));
  // Through a link, the journal goes beside the file the link names.
  std::error_code ec;
  fs::path dir = fs::canonical(path, ec).parent_path();
  if (ec || dir.empty()) dir = fs::path(path).parent_path();
  if (dir.empty()) dir = ".";
  // Creating a journal takes both write and search permission on the folder.
  if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
    return "its folder cannot be written: " + std::string(std::strerror(errno));
  return std::nullopt;
}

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
    // The suffix goes after the new name, so SQLite still pairs the journal with the moved
    // database.
    fs::rename(sidecar, target + suffix, ec);
    // The main file is already safe; say what stayed behind and go on.
    if (ec && error) *error = "cannot move " + sidecar + ": " + ec.message();
  }
  return target;
}

}  // namespace ht
