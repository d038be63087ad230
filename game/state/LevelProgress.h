#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ht {

// The per-level progress as saved under "AllLevels": one entry per level in total level
// index order, joined by "#". "-1" locked, "0" open, "1".."3" best stars.
namespace LevelProgress {

inline constexpr std::string_view kLocked = "-1";
inline constexpr std::string_view kOpen = "0";
inline constexpr char kSeparator = '#';

// First start: only the first level is open.
std::string Default(int levelCount);
std::string Join(const std::vector<std::string>& levels);
// True for "1".."3".
bool IsCompleted(std::string_view entry);

struct Repair {
  std::vector<std::string> levels;   // exactly the wanted count, every entry valid
  std::vector<std::string> changes;  // one phrase per fix, for the log; empty if none
};

// Brings a saved string to `levelCount` valid entries without dropping an earned star:
// a long string keeps its first entries; a damaged or missing entry opens ("0") when it is
// the first level or follows a completed one, and stays locked ("-1") otherwise, so a
// finished level always leads somewhere. The first level is never left locked.
Repair RepairSaved(std::string_view saved, int levelCount);

}  // namespace LevelProgress
}  // namespace ht
