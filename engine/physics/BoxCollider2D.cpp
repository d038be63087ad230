/*
 * Builds a box from the collider's size and its object's placement.
 */
#include "engine/physics/BoxCollider2D.h"

#include <cmath>

#include "engine/core/Properties.h"

namespace ht {

void BoxCollider2D::Configure(const Properties& props) {
  Collider2D::Configure(props);
  size = props.GetVec2("size", size);
}

void BoxCollider2D::BuildShape(const Placement& at, Shape2D& out) const {
  // Absolute values keep mirrored objects valid: size 2 at scale -3 gives half extent 3.
  const Vec2 half{std::fabs(size.x * at.scale.x) * 0.5f, std::fabs(size.y * at.scale.y) * 0.5f};
  out.SetBox(at.Apply(offset), at.axisX, at.axisY, half);
}

}  // namespace ht
