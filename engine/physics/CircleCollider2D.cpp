/*
 * Builds a circle from the collider's radius and its object's placement.
 */
#include "engine/physics/CircleCollider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Properties.h"

namespace ht {

void CircleCollider2D::Configure(const Properties& props) {
  Collider2D::Configure(props);
  radius = props.GetFloat("radius", radius);
}

void CircleCollider2D::BuildShape(const Placement& at, Shape2D& out) const {
  // Signs are dropped: scale (-3, 2) with radius 0.5 gives 1.5.
  const float scale = std::max(std::fabs(at.scale.x), std::fabs(at.scale.y));
  out.SetCircle(at.Apply(offset), std::fabs(radius) * scale);
}

}  // namespace ht
