/*
 * Maps layer names to their place in a fixed list, whose order is the drawing order. kDefault must
 * remain the index of "Default" in it.
 */
#include "engine/render/SortingLayers.h"

#include <set>

#include "engine/core/Log.h"

namespace ht {

const std::vector<std::string>& SortingLayers::Names() {
  static const std::vector<std::string> names = {"Background", "Default", "Field",
                                                 "Enemies",    "Effects", "UI"};
  return names;
}

int SortingLayers::IndexOf(std::string_view name) {
  if (name.empty()) return kDefault;
  const auto& names = Names();
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  // Remembers the names already warned about, since lookups can recur while drawing.
  static std::set<std::string, std::less<>> reported;
  if (reported.insert(std::string(name)).second)
    Log::Warn("unknown sorting layer \"" + std::string(name) + "\"; drawn in \"Default\"");
  return kDefault;
}

}  // namespace ht
