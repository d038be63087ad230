#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace ht {

inline constexpr int kLevelCount = 60;

// The level designer's check behind `--check-levels`: everything the loader and the wave
// scheduler take on trust. Prints one line per problem naming the level (and wave and
// mini-wave) and the text at fault, then "60 levels OK" or "N problems". Returns the
// number of problems.
int CheckLevelsFile(const std::string& path, std::ostream& out);
int CheckLevelsText(std::string_view xml, std::ostream& out);

}  // namespace ht
