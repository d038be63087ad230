#pragma once

#include <vector>

#include "engine/core/Math.h"

namespace ht {

// An axis-aligned box in world units. The default one is empty and overlaps nothing.
struct Bounds2D {
  Vec2 min{1, 1};
  Vec2 max{-1, -1};

  bool Empty() const { return min.x > max.x || min.y > max.y; }
  bool Overlaps(const Bounds2D& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

// A collider's shape in world space at one moment. Touching edges count as overlapping.
struct Shape2D {
  enum class Kind { Box, Circle, Edge };

  Kind kind = Kind::Box;
  Vec2 center;       // box, circle
  Vec2 axisX{1, 0};  // box: its local X and Y as world unit vectors
  Vec2 axisY{0, 1};
  Vec2 half;                 // box: half extents along axisX and axisY
  float radius = 0;          // circle
  std::vector<Vec2> points;  // edge: the chain; neighbours make the segments
  Bounds2D bounds;
  float z = 0;  // world depth of the owning object (point queries rank by it)

  void SetBox(Vec2 c, Vec2 ax, Vec2 ay, Vec2 h);
  void SetCircle(Vec2 c, float r);
  // Takes `points` as filled in by the caller; fewer than two make a chain that touches nothing.
  void SetEdgeFromPoints();
};

bool Overlap(const Shape2D& a, const Shape2D& b);
// An edge chain has no area, so no point lies inside it.
bool ContainsPoint(const Shape2D& s, Vec2 p);

}  // namespace ht
