#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

class Enemy;

// On a detector two levels below a zombie: tells the zombie when it enters a speed-boost
// field, or leaves one it could not be boosted by on entry (a levitating zombie that was
// untouchable then).
class SpeedBoostDetect : public BehaviourOf<SpeedBoostDetect> {
 public:
  // Before the first frame: finds its zombie.
  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;

  bool speedBoostDetected = false;

 private:
  bool Boostable() const;
  Enemy* enemy_ = nullptr;
};

}  // namespace ht
