#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ht {

// The game's sorting layers, back to front:
//   Background  scrolling backdrops, the field's floor
//   Default     anything that names no layer
//   Field       spikes, speed boosts, portals, the bottom line
//   Enemies     zombies, the child, coins on the field
//   Effects     fire, explosions, the laser, trails
//   UI          the interface canvas
// Drawing sorts by layer, then order in layer, then depth.
class SortingLayers {
 public:
  static const std::vector<std::string>& Names();
  // Index of a layer by name; an unknown name is logged once and sorts as "Default".
  static int IndexOf(std::string_view name);
  static constexpr int kDefault = 1;
};

}  // namespace ht
