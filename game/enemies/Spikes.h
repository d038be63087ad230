#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// A spikes obstacle: sliding over it or tapping it costs a life, then all spikes of the
// field rest for a while.
class Spikes : public BehaviourOf<Spikes> {
 public:
  // Seconds of game time after a life is lost during which no spikes take another.
  static constexpr float kCooldownSeconds = 1.5f;

  Spikes();

  // A slide (not a mere touch) entering the spikes.
  void OnTriggerEnter2D(Collider2D& other) override;

  void HandleSpike();
  void CanLoseLifeAgain();

  // Shared by every spikes object; cleared by the player at the start of each game scene.
  static inline bool loseLifeCooldown = false;
};

}  // namespace ht
