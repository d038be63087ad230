#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace ht {

// A shield or blast that meets enemy bullets: mines are spent, a mace is knocked aside for
// a second, any other bullet is sent back to its launcher to be reused. A shield shows its
// hit flash. The superpower bomb does not need it; no scene of this game fires bullets yet.
class Bomb : public BehaviourOf<Bomb> {
 public:
  // The physics layer enemy bullets fly on.
  static constexpr int kEnemyBulletLayer = 9;
  static constexpr std::string_view kShieldHitName = "ShieldHIT";
  static constexpr float kMaceAsideSeconds = 1.0f;
  static constexpr float kShieldHitSeconds = 0.1f;

  void OnTriggerEnter2D(Collider2D& other) override;

 private:
  Routine EnableAgain(Collider2D& mace);
  Routine FlashShieldHit();
};

}  // namespace ht
