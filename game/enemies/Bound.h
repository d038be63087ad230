#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

class Collider2D;

// The line at the bottom of the field: a zombie crossing it costs a life, and for a short
// recovery time after that further crossings cost nothing. The child costs nothing.
class Bound : public BehaviourOf<Bound> {
 public:
  Bound();

  // recoveryTime="1.25"
  void Configure(const Properties& p) override;
  // Before the first frame: takes its own collider.
  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;

  // For scene content (animation events); the code never disables the line itself.
  void EnableColliderAgain();

  float recoveryTime = 1.25f;  // seconds of game time
  Collider2D* colliderBound = nullptr;
  bool indestructible = false;

 private:
  Routine Recover();
};

}  // namespace ht
