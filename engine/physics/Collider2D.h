#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/physics/Shape2D.h"

namespace ht {

class Physics2D;

// Base of the 2D colliders. A collider takes part in contacts and point queries while it
// is enabled on an active live object; its shape follows the object's transform (position,
// rotation about Z, lossy scale). The game has trigger colliders only: contacts are
// reported, nothing is pushed apart.
class Collider2D : public Behaviour {
 public:
  Collider2D() = default;
  // Settings only: a copy starts unregistered.
  Collider2D(const Collider2D& other);
  ~Collider2D() override;

  // Reads "offset" ("x y"); the shapes add their own keys.
  void Configure(const Properties& props) override;
  // When enabled on an active object: joins the runtime's contacts.
  void OnEnable() final;
  // When disabled, deactivated or destroyed: its contacts end at once, with exit hooks.
  void OnDisable() final;

  bool isTrigger() const { return true; }
  // The world shape as the transform stands now.
  void GetShape(Shape2D& out) const;
  Bounds2D bounds() const;
  bool OverlapPoint(Vec2 world) const;

  Vec2 offset;  // = (0, 0) // shape centre, in the object's local units

 protected:
  // The object's world placement: local point -> world point.
  struct Placement {
    Vec2 origin;
    Vec2 axisX{1, 0};  // the object's rotated X and Y, unit length
    Vec2 axisY{0, 1};
    Vec2 scale{1, 1};
    float z = 0;
    Vec2 Apply(Vec2 local) const {
      return origin + axisX * (local.x * scale.x) + axisY * (local.y * scale.y);
    }
  };
  virtual void BuildShape(const Placement& at, Shape2D& out) const = 0;

 private:
  friend class Physics2D;

  // The world placement as last worked out, good while the transforms above it stand
  // (Transform::ChangedSince); the shape is built from it each time, so a changed size or
  // offset still counts.
  mutable Placement placed_;
  mutable uint64_t placedAt_ = 0;
  mutable bool placedKnown_ = false;

  Physics2D* physics_ = nullptr;  // the contacts that know this collider
  uint64_t uid_ = 0;              // its identity there, for liveness checks
  uint64_t serial_ = 0;           // registration order; 0 while not registered
};

}  // namespace ht
