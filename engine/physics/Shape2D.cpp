/*
 * Decides whether two world-space shapes touch and whether a point lies in one, for boxes at any
 * angle, circles and chains of segments. The Set functions store the geometry and derive its
 * bounds; Overlap and ContainsPoint reject on those bounds first and only then run the exact test
 * for the kinds at hand. Geometry changed without another Set call therefore leaves stale bounds
 * that can reject a real hit.
 */
#include "engine/physics/Shape2D.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ht {
namespace {

float Cross(Vec2 a, Vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// `p` in the box's own frame (centre at 0, axes along X and Y).
Vec2 ToBoxLocal(const Shape2D& box, Vec2 p) {
  const Vec2 d = p - box.center;
  return {d.Dot(box.axisX), d.Dot(box.axisY)};
}

bool BoxBox(const Shape2D& a, const Shape2D& b) {
  // Separating axes: the four box axes are enough for two rectangles.
  const Vec2 d = b.center - a.center;
  const Vec2 axes[4] = {a.axisX, a.axisY, b.axisX, b.axisY};
  // On each axis, ra and rb are the half lengths of the boxes' shadows, and one axis with a gap
  // proves them apart. With aligned boxes of half widths 1 and 2 and centres 3 apart, 3 > 3 fails,
  // so they touch.
  for (const Vec2& l : axes) {
    const float ra = a.half.x * std::fabs(a.axisX.Dot(l)) + a.half.y * std::fabs(a.axisY.Dot(l));
    const float rb = b.half.x * std::fabs(b.axisX.Dot(l)) + b.half.y * std::fabs(b.axisY.Dot(l));
    if (std::fabs(d.Dot(l)) > ra + rb) return false;
  }
  return true;
}

// Clamping the circle's centre to the box gives the box point nearest to it. For half extents (1,
// 1) and a local centre of (4, 5) the gap is (3, 4), so a radius of 5 just touches. A centre
// inside the box clamps to itself, and the zero gap counts.
bool BoxCircle(const Shape2D& box, const Shape2D& c) {
  const Vec2 p = ToBoxLocal(box, c.center);
  const Vec2 nearest{std::clamp(p.x, -box.half.x, box.half.x),
                     std::clamp(p.y, -box.half.y, box.half.y)};
  const Vec2 gap = p - nearest;
  return gap.Dot(gap) <= c.radius * c.radius;
}

bool CircleCircle(const Shape2D& a, const Shape2D& b) {
  const Vec2 d = b.center - a.center;
  const float r = a.radius + b.radius;
  return d.Dot(d) <= r * r;
}

// Slab clipping against the box [-h, h]; a segment wholly inside counts.
bool SegmentBox(Vec2 p0, Vec2 p1, const Shape2D& box) {
  const Vec2 a = ToBoxLocal(box, p0);
  const Vec2 b = ToBoxLocal(box, p1);
  const float from[2] = {a.x, a.y};
  const float dir[2] = {b.x - a.x, b.y - a.y};
  const float half[2] = {box.half.x, box.half.y};
  float t0 = 0, t1 = 1;
  for (int i = 0; i < 2; ++i) {
    // A segment parallel to this slab would divide by zero below; it is either between the two
    // sides for its whole length or misses the box.
    if (dir[i] == 0) {
      if (from[i] < -half[i] || from[i] > half[i]) return false;
      continue;
    }
    float ta = (-half[i] - from[i]) / dir[i];
    float tb = (half[i] - from[i]) / dir[i];
    // A segment running in the negative direction meets the far side first, so entry and exit are
    // put back in order.
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta);
    t1 = std::min(t1, tb);
    // What is left of [t0, t1] is the part inside the slabs so far. From (-3, 0) to (1, 0) against
    // half extents (1, 1), X leaves [0.5, 1] and Y keeps it: a hit.
    if (t0 > t1) return false;
  }
  return true;
}

bool SegmentCircle(Vec2 p0, Vec2 p1, const Shape2D& c) {
  const Vec2 d = p1 - p0;
  const float len2 = d.Dot(d);
  // The clamp holds the nearest point between the two ends; a zero-length segment takes t = 0 and
  // is tested as a point.
  const float t = len2 > 0 ? std::clamp((c.center - p0).Dot(d) / len2, 0.0f, 1.0f) : 0.0f;
  const Vec2 gap = c.center - (p0 + d * t);
  return gap.Dot(gap) <= c.radius * c.radius;
}

// `r` is known to be on the line through p and q.
bool WithinSegment(Vec2 p, Vec2 q, Vec2 r) {
  return r.x >= std::min(p.x, q.x) && r.x <= std::max(p.x, q.x) && r.y >= std::min(p.y, q.y) &&
         r.y <= std::max(p.y, q.y);
}

bool SegmentSegment(Vec2 p1, Vec2 p2, Vec2 q1, Vec2 q2) {
  const float d1 = Cross(q2 - q1, p1 - q1);
  const float d2 = Cross(q2 - q1, p2 - q1);
  const float d3 = Cross(p2 - p1, q1 - p1);
  const float d4 = Cross(p2 - p1, q2 - p1);
  // Opposite strict signs on both lines mean that each segment's ends lie on either side of the
  // other.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
    return true;
  // A zero cross product puts an endpoint on the other segment's line, which catches shared ends,
  // T-joints and collinear overlap that the strict test lets through.
  return (d1 == 0 && WithinSegment(q1, q2, p1)) || (d2 == 0 && WithinSegment(q1, q2, p2)) ||
         (d3 == 0 && WithinSegment(p1, p2, q1)) || (d4 == 0 && WithinSegment(p1, p2, q2));
}

Bounds2D SegmentBounds(Vec2 p, Vec2 q) {
  return {{std::min(p.x, q.x), std::min(p.y, q.y)}, {std::max(p.x, q.x), std::max(p.y, q.y)}};
}

bool EdgeShape(const Shape2D& edge, const Shape2D& other) {
  // Starting at 1 pairs each point with its predecessor, so a chain of fewer than two points has
  // no segment and never hits.
  for (size_t i = 1; i < edge.points.size(); ++i) {
    const Vec2 p = edge.points[i - 1], q = edge.points[i];
    if (!SegmentBounds(p, q).Overlaps(other.bounds)) continue;
    if (other.kind == Shape2D::Kind::Box ? SegmentBox(p, q, other) : SegmentCircle(p, q, other))
      return true;
  }
  return false;
}

bool EdgeEdge(const Shape2D& a, const Shape2D& b) {
  for (size_t i = 1; i < a.points.size(); ++i) {
    const Vec2 p = a.points[i - 1], q = a.points[i];
    const Bounds2D pb = SegmentBounds(p, q);
    if (!pb.Overlaps(b.bounds)) continue;
    // Each segment is checked against the whole other chain's bounds before this inner loop, which
    // keeps distant segments from costing a full pass.
    for (size_t j = 1; j < b.points.size(); ++j)
      if (pb.Overlaps(SegmentBounds(b.points[j - 1], b.points[j])) &&
          SegmentSegment(p, q, b.points[j - 1], b.points[j]))
        return true;
  }
  return false;
}

}  // namespace

void Shape2D::SetBox(Vec2 c, Vec2 ax, Vec2 ay, Vec2 h) {
  kind = Kind::Box;
  center = c;
  axisX = ax;
  axisY = ay;
  half = h;
  // Drops any chain from an earlier use; clear() keeps the capacity for the next one.
  points.clear();
  // Half size of the upright box around the turned one. Axes (0.6, 0.8) and (-0.8, 0.6) with half
  // extents (2, 1) give (2.0, 2.2).
  const Vec2 extent{std::fabs(ax.x) * h.x + std::fabs(ay.x) * h.y,
                    std::fabs(ax.y) * h.x + std::fabs(ay.y) * h.y};
  bounds = {c - extent, c + extent};
}

void Shape2D::SetCircle(Vec2 c, float r) {
  kind = Kind::Circle;
  center = c;
  radius = r;
  points.clear();
  bounds = {{c.x - r, c.y - r}, {c.x + r, c.y + r}};
}

void Shape2D::SetEdgeFromPoints() {
  kind = Kind::Edge;
  bounds = {};
  if (points.size() < 2) return;
  // Growing from the default corners would mix (1, 1) and (-1, -1) into the result: a chain near
  // (5, 5) would get a minimum of 1.
  bounds = {points[0], points[0]};
  for (const Vec2& p : points) {
    bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y)};
    bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y)};
  }
}

bool Overlap(const Shape2D& a, const Shape2D& b) {
  if (!a.bounds.Overlaps(b.bounds)) return false;
  // Order the pair so each combination has one case (Box < Circle < Edge).
  if (a.kind > b.kind) return Overlap(b, a);
  using K = Shape2D::Kind;
  // Here a.kind <= b.kind, so the swap above recurses at most once. EdgeShape wants the chain
  // first, hence its reversed arguments.
  switch (a.kind) {
    case K::Box:
      if (b.kind == K::Box) return BoxBox(a, b);
      if (b.kind == K::Circle) return BoxCircle(a, b);
      return EdgeShape(b, a);
    case K::Circle:
      if (b.kind == K::Circle) return CircleCircle(a, b);
      return EdgeShape(b, a);
    case K::Edge:
      return EdgeEdge(a, b);
  }
  return false;
}

bool ContainsPoint(const Shape2D& s, Vec2 p) {
  if (!s.bounds.Contains(p)) return false;
  switch (s.kind) {
    case Shape2D::Kind::Box: {
      // The bounds of a turned box also cover empty corners, so the point is checked again in the
      // box's own frame.
      const Vec2 l = ToBoxLocal(s, p);
      return std::fabs(l.x) <= s.half.x && std::fabs(l.y) <= s.half.y;
    }
    case Shape2D::Kind::Circle: {
      const Vec2 d = p - s.center;
      return d.Dot(d) <= s.radius * s.radius;
    }
    case Shape2D::Kind::Edge:
      return false;
  }
  return false;
}

}  // namespace ht
