#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// The portal field object. The level loader writes the level's delay into it; the teleport
// that zombies walking into it start is built on this class.
class Portal : public BehaviourOf<Portal> {
 public:
  // portalRespawnTime="3"
  void Configure(const Properties& p) override;

  float portalRespawnTime = 0;  // seconds; informative, the teleport reads the loader's delay
  bool portalActivated = false;
};

}  // namespace ht
