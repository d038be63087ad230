#pragma once

#include <string>

namespace ht {

// Where the player's saved data lives: $XDG_DATA_HOME/hordetap, else
// $HOME/.local/share/hordetap. Reads the environment, so call it once at start-up.
std::string DefaultProfileDir();

// The preference store's file inside a profile folder: <dir>/prefs.sqlite3.
std::string StoreFilePath(const std::string& profileDir);

}  // namespace ht
