/*
 * Ties a collider to its runtime's contacts as it is enabled, disabled and destroyed, and supplies
 * its world shape. Bounds and point tests go through GetShape, which reuses the cached placement
 * until a transform in the chain changes.
 */
#include "engine/physics/Collider2D.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Physics2D.h"

namespace ht {

Collider2D::Collider2D(const Collider2D& other) : Behaviour(other), offset(other.offset) {}

// Unregistering leaves physics_ set, so even a disabled collider must be forgotten here or a
// dangling pointer would remain.
Collider2D::~Collider2D() {
  if (physics_) physics_->Forget(*this);
}

void Collider2D::Configure(const Properties& props) {
  offset = props.GetVec2("offset", offset);
  if (props.Has("isTrigger") && !props.GetBool("isTrigger", true))
    Log::Warn(props.Where() + ": isTrigger=false is not supported; every collider is a trigger");
}

void Collider2D::OnEnable() {
  if (Runtime* rt = gameObject().runtime()) rt->physics().Register(*this);
}

void Collider2D::OnDisable() {
  if (physics_) physics_->Unregister(*this);
}

void Collider2D::GetShape(Shape2D& out) const {
  const Transform& t = gameObject().transform();
  if (!placedKnown_ || t.ChangedSince(placedAt_)) {
    const Vec3 p = t.position();
    const Vec3 s = t.lossyScale();
    const float rotation = t.rotation();
    Placement at;
    at.origin = p.xy();
    at.axisX = Rotate({1, 0}, rotation);
    at.axisY = Rotate({0, 1}, rotation);
    at.scale = {s.x, s.y};
    at.z = p.z;
    placed_ = at;
    // Stamps are shared by all transforms, so any later change in the chain gets a larger one and
    // makes this placement stale.
    placedAt_ = Transform::StampNow();
    placedKnown_ = true;
  }
  BuildShape(placed_, out);
  out.z = placed_.z;
}

Bounds2D Collider2D::bounds() const {
  Shape2D s;
  GetShape(s);
  return s.bounds;
}

bool Collider2D::OverlapPoint(Vec2 world) const {
  Shape2D s;
  GetShape(s);
  return ContainsPoint(s, world);
}

}  // namespace ht
