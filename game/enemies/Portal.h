#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace ht {

class GameObject;

// The portal field object: the first zombie that walks into it from above is taken for the
// teleport. The level loader writes the level's delay into it.
class Portal : public BehaviourOf<Portal> {
 public:
  static constexpr std::string_view kDeathParticlePath = "AnimationHolder/PortalDeathParticle";

  // portalRespawnTime="3"
  void Configure(const Properties& p) override;
  void OnTriggerEnter2D(Collider2D& other) override;

  float portalRespawnTime = 0;  // seconds; informative, the teleport reads the loader's delay
  bool portalActivated = false;

 private:
  // Hands the zombie to the wave controller's teleport, which clears portalActivated when
  // it is done.
  void StartTeleport(GameObject& zombie);
};

}  // namespace ht
