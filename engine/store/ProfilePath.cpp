#include "engine/store/ProfilePath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Log.h"

namespace ht {
namespace {

constexpr const char* kGameFolder = "hordetap";
constexpr const char* kStoreFile = "prefs.sqlite3";

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// A desktop session without HOME is rare (services, some sandboxes); the password entry
// still names the player's home there.
std::string HomeDir() {
  std::string home = Env("HOME");
  if (!home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir)
    return found->pw_dir;
  return {};
}

}  // namespace

std::string DefaultProfileDir() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  std::string dataHome = Env("XDG_DATA_HOME");
  if (!dataHome.empty() && dataHome.front() == '/') return JoinPath(dataHome, kGameFolder);
  std::string home = HomeDir();
  if (!home.empty()) return JoinPath(JoinPath(home, ".local/share"), kGameFolder);
  Log::Warn("No home folder found; saving the game in ./hordetap instead.");
  return kGameFolder;
}

std::string StoreFilePath(const std::string& profileDir) {
  return JoinPath(profileDir, kStoreFile);
}

}  // namespace ht
