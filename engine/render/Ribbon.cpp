/*
 * Widens a polyline into a triangle strip with mitred joints. Near-duplicate points are merged
 * first, then each remaining point adds one vertex on either side of the line, and each point
 * after the first is joined to the pair before it.
 */
#include "engine/render/Ribbon.h"

#include <algorithm>
#include <cmath>

#include "engine/render/DrawContext.h"

namespace ht {
namespace {

// A vector of almost no length gives the x axis instead of a division by zero, as when a line
// doubles back and its two directions cancel.
Vec2 Normalized(Vec2 v) {
  const float l = v.Length();
  return l > 1e-6f ? v * (1 / l) : Vec2{1, 0};
}

// Sharp corners would make miters shoot out; beyond this the joint is just pinched.
constexpr float kMaxMiter = 2.0f;
constexpr float kMergeDistance = 0.5f;  // pixels

}  // namespace

void Ribbon::Draw(DrawContext& ctx, std::vector<Point> pts, int sprite, BlendMode blend,
                  bool loop) {
  std::vector<Point> p;
  p.reserve(pts.size() + 1);
  // Distance is measured from the last point kept, so slow movement still adds up: points at 0,
  // 0.4 and 0.8 keep 0 and 0.8.
  for (const Point& q : pts)
    if (p.empty() || (q.position - p.back().position).Length() > kMergeDistance) p.push_back(q);
  if (loop && p.size() > 2) p.push_back(p.front());
  if (p.size() < 2) return;

  float total = 0;
  std::vector<float> along(p.size(), 0);
  for (size_t i = 1; i < p.size(); ++i) {
    total += (p[i].position - p[i - 1].position).Length();
    along[i] = total;
  }
  // Three distinct points plus the repeated first one make four, the smallest closed loop.
  const bool closed = loop && p.size() > 3;
  ctx.BeginMesh(sprite, blend);
  for (size_t i = 0; i < p.size(); ++i) {
    Vec2 in, out;
    if (i > 0) in = Normalized(p[i].position - p[i - 1].position);
    if (i + 1 < p.size()) out = Normalized(p[i + 1].position - p[i].position);
    // Both ends of a loop are the same corner, so both use the last and first segments and their
    // edges meet.
    if (closed && (i == 0 || i + 1 == p.size())) {
      in = Normalized(p[p.size() - 1].position - p[p.size() - 2].position);
      out = Normalized(p[1].position - p[0].position);
    }
    if (i == 0 && !closed) in = out;
    if (i + 1 == p.size() && !closed) out = in;
    const Vec2 dir = Normalized(in + out);
    const Vec2 normal = {-dir.y, dir.x};
    const Vec2 segNormal = {-out.y, out.x};
    // Dividing by this cosine keeps the width even through a bend: a right angle at width 10
    // offsets by about 7.07 instead of 5. The floor of 0.5 limits the offset to one full width.
    const float cosHalf = std::max(normal.Dot(segNormal), 1 / kMaxMiter);
    const Vec2 off = normal * (p[i].width * 0.5f / cosHalf);
    const float u = total > 0 ? along[i] / total : 0;
    ctx.AddVertex(p[i].position + off, p[i].color, {u, 0});
    ctx.AddVertex(p[i].position - off, p[i].color, {u, 1});
    if (i > 0) {
      // Point i owns vertices 2i and 2i + 1, so the first segment uses 0 to 3 as triangles 0 1 3
      // and 0 3 2.
      const uint32_t a = static_cast<uint32_t>(2 * (i - 1)), b = a + 1, c = a + 2, d = a + 3;
      ctx.AddTriangle(a, b, d);
      ctx.AddTriangle(a, d, c);
    }
  }
  ctx.EndMesh();
}

}  // namespace ht
