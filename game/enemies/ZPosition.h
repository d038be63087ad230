#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

class Transform;

// On a detector two levels below a zombie: puts the zombie in front of an obstacle it
// walks past from above, or behind one it walks into from the front, by the depth zones
// ("MoveFrontZ", "MoveBackZ") of the obstacle. Smaller depth is drawn in front.
class ZPosition : public BehaviourOf<ZPosition> {
 public:
  // Before the first frame: finds its zombie's root.
  void Start() override;
  void OnTriggerEnter2D(Collider2D& other) override;

  Transform* enemyTransform = nullptr;
};

}  // namespace ht
