#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

inline constexpr int kWavesPerLevel = 3;

// One level of the level file: its strings as written, trimmed of surrounding whitespace.
struct LevelEntry {
  int id = 0;  // total level index, 1..60 in a sound file
  std::array<std::string, kWavesPerLevel> waves;
  std::string obstacles;
  int line = 0;  // where the element starts, for messages
};

struct LevelDocument {
  bool parsed = false;                   // false: not XML at all, `entries` is empty
  std::vector<LevelEntry> entries;       // usable children, in document order
  std::vector<std::string> diagnostics;  // one readable line per fault, with its line

  // The first entry with this id, or null.
  const LevelEntry* Find(int totalLevel) const;
};

// Reads the level document: the root's children, each with an integer "id" and at least
// four children (three waves, obstacles) read by position. Faulty children are reported
// and skipped; short entries are reported and their missing strings left empty.
LevelDocument LoadLevelFile(std::string_view xml);

// What `EnemyManager` needs at scene start: the entry to play, or nothing when the file
// has no usable entry for `totalLevel`. Every fault met on the way is appended to
// `diagnostics` for the caller to log.
std::optional<LevelEntry> ResolveLevel(std::string_view xml, int totalLevel,
                                       std::vector<std::string>& diagnostics);

}  // namespace ht
