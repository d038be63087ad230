#pragma once

#include <vector>

#include "engine/physics/Collider2D.h"

namespace ht {

// An open chain of segments through `points()` (local units, shifted by `offset`). It has
// no area: it touches a shape when a segment crosses or lies inside it, and another chain
// when two segments cross. A chain of fewer than two points touches nothing.
class EdgeCollider2D : public BehaviourOf<EdgeCollider2D, Collider2D> {
 public:
  EdgeCollider2D();

  // Adds "points" ("x1 y1 x2 y2 ...") to the base keys.
  void Configure(const Properties& props) override;

  const std::vector<Vec2>& points() const { return points_; }
  // Takes effect in the next contacts phase (the fire trail relays its chain every frame).
  void SetPoints(std::vector<Vec2> points) { points_ = std::move(points); }
  int pointCount() const { return static_cast<int>(points_.size()); }

 protected:
  void BuildShape(const Placement& at, Shape2D& out) const override;

 private:
  std::vector<Vec2> points_;
};

}  // namespace ht
