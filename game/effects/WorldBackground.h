#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

// The field's ground picture for the world being played: sets the SpriteRenderer on its
// own object to the entry of `BgForWorld` for `GlobalVariables.currentWorld`.
class WorldBackground : public BehaviourOf<WorldBackground> {
 public:
  // BgForWorld="bg_world1_graveyard bg_world2_city bg_world3_lava": one sprite per world,
  // world 1 first.
  void Configure(const Properties& p) override;
  // Once, when the scene is built; the game state's object comes first in the scene, so
  // the world of the level is already known.
  void Awake() override;

  // The sprite for `world` (1-based); empty when the list has none for it.
  std::string SpriteForWorld(int world) const;

  std::vector<std::string> BgForWorld;
};

}  // namespace ht
