#include "game/enemies/Portal.h"

#include "engine/core/Properties.h"

namespace ht {

void Portal::Configure(const Properties& p) {
  portalRespawnTime = p.GetFloat("portalRespawnTime", portalRespawnTime);
}

}  // namespace ht
