#pragma once

#include "engine/physics/Collider2D.h"

namespace ht {

// A circle centred on `offset`. Under uneven scale it stays round, sized by the larger
// of the X and Y scales.
class CircleCollider2D : public BehaviourOf<CircleCollider2D, Collider2D> {
 public:
  // Adds "radius" to the base keys.
  void Configure(const Properties& props) override;

  float radius = 0.5f;  // = 0.5 // local units

 protected:
  void BuildShape(const Placement& at, Shape2D& out) const override;
};

}  // namespace ht
