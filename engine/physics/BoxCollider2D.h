#pragma once

#include "engine/physics/Collider2D.h"

namespace ht {

// A rectangle centred on `offset`, turning and scaling with its object.
class BoxCollider2D : public BehaviourOf<BoxCollider2D, Collider2D> {
 public:
  // Adds "size" ("w h") to the base keys.
  void Configure(const Properties& props) override;

  Vec2 size{1, 1};  // = (1, 1) // local units

 protected:
  void BuildShape(const Placement& at, Shape2D& out) const override;
};

}  // namespace ht
