#include "engine/ui/ImageMesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DrawContext.h"

namespace ht {
namespace {

// A point of the box given as fractions from its bottom-left, with its texture place.
struct Frac {
  float x, y;
};

uint32_t Vertex(DrawContext& ctx, const Affine2& m, Vec2 min, Vec2 size, Frac f, Color c) {
  return ctx.AddVertex(m.Apply({min.x + f.x * size.x, min.y + f.y * size.y}), c, {f.x, 1 - f.y});
}

// Moves and stretches one axis so that the box's ends `lo` and `hi` (screen) land on
// whole pixels: the new scale and offset for that axis.
void SnapAxis(float scale, float offset, float lo, float hi, float& newScale, float& newOffset) {
  const float from0 = scale * lo + offset, from1 = scale * hi + offset;
  const float to0 = std::round(from0), to1 = std::round(from1);
  newScale = (to1 - to0) / (hi - lo);
  newOffset = to0 - newScale * lo;
}

}  // namespace

Affine2 ImageMesh::PixelSnapped(const Affine2& m, Vec2 min, Vec2 size) {
  // Only boxes that stay upright and at least a pixel across; the rest as they come.
  constexpr float kUpright = 1e-4f;
  if (std::fabs(m.b) > kUpright * std::fabs(m.a) || std::fabs(m.c) > kUpright * std::fabs(m.d) ||
      size.x <= 0 || size.y <= 0)
    return m;
  if (std::fabs(m.a * size.x) < 1 || std::fabs(m.d * size.y) < 1) return m;
  Affine2 out = m;
  out.b = out.c = 0;
  SnapAxis(m.a, m.tx, min.x, min.x + size.x, out.a, out.tx);
  SnapAxis(m.d, m.ty, min.y, min.y + size.y, out.d, out.ty);
  return out;
}

void ImageMesh::Simple(DrawContext& ctx, const Affine2& m, Vec2 min, Vec2 size, Color color) {
  const Vec2 corners[4] = {m.Apply(min), m.Apply({min.x + size.x, min.y}),
                           m.Apply({min.x + size.x, min.y + size.y}),
                           m.Apply({min.x, min.y + size.y})};
  ctx.AddQuad(corners, color, {0, 0}, {1, 1});
}

void ImageMesh::Sliced(DrawContext& ctx, const Affine2& m, Vec2 min, Vec2 size, Edges b, Edges uv,
                       Color color) {
  const float sx =
      b.left + b.right > size.x && b.left + b.right > 0 ? size.x / (b.left + b.right) : 1;
  const float sy =
      b.bottom + b.top > size.y && b.bottom + b.top > 0 ? size.y / (b.bottom + b.top) : 1;
  const float xs[4] = {min.x, min.x + b.left * sx, min.x + size.x - b.right * sx, min.x + size.x};
  const float ys[4] = {min.y, min.y + b.bottom * sy, min.y + size.y - b.top * sy, min.y + size.y};
  const float us[4] = {0, uv.left, 1 - uv.right, 1};
  const float vs[4] = {1, 1 - uv.bottom, uv.top, 0};  // texture rows run top-down
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      const Vec2 corners[4] = {m.Apply({xs[i], ys[j]}), m.Apply({xs[i + 1], ys[j]}),
                               m.Apply({xs[i + 1], ys[j + 1]}), m.Apply({xs[i], ys[j + 1]})};
      ctx.AddQuad(corners, color, {us[i], vs[j + 1]}, {us[i + 1], vs[j]});
    }
}

void ImageMesh::FilledLinear(DrawContext& ctx, const Affine2& m, Vec2 min, Vec2 size, float amount,
                             bool horizontal, bool fromFar, Color color) {
  amount = Clamp01(amount);
  if (amount <= 0) return;
  float x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  float& lo = horizontal ? x0 : y0;
  float& hi = horizontal ? x1 : y1;
  if (fromFar)
    lo = 1 - amount;
  else
    hi = amount;
  const uint32_t a = Vertex(ctx, m, min, size, {x0, y0}, color);
  const uint32_t b = Vertex(ctx, m, min, size, {x1, y0}, color);
  const uint32_t c = Vertex(ctx, m, min, size, {x1, y1}, color);
  const uint32_t d = Vertex(ctx, m, min, size, {x0, y1}, color);
  ctx.AddTriangle(a, b, c);
  ctx.AddTriangle(a, c, d);
}

void ImageMesh::FilledRadial(DrawContext& ctx, const Affine2& m, Vec2 min, Vec2 size, float amount,
                             int origin, bool clockwise, Color color) {
  amount = Clamp01(amount);
  if (amount <= 0) return;
  // Angles in the box's unit square, so the pie fills evenly whatever the box's shape.
  static const float kStart[4] = {-90, 0, 90, 180};
  const float a0 = kStart[((origin % 4) + 4) % 4];
  const float dir = clockwise ? -1.0f : 1.0f;
  const float sweep = amount * 360;
  std::vector<float> angles = {a0};
  // The square's corners sit at 45 + 90k degrees; the fan must bend at each one it passes.
  for (int k = -8; k <= 8; ++k) {
    const float corner = 45.0f + 90.0f * k;
    const float along = (corner - a0) * dir;
    if (along > 1e-4f && along < sweep - 1e-4f) angles.push_back(corner);
  }
  std::sort(angles.begin() + 1, angles.end(),
            [&](float p, float q) { return (p - a0) * dir < (q - a0) * dir; });
  angles.push_back(a0 + dir * sweep);
  auto edge = [](float degrees) {
    const float r = degrees * kDegToRad;
    const float dx = std::cos(r), dy = std::sin(r);
    const float t = 1 / std::max(std::fabs(dx), std::fabs(dy));
    return Frac{(dx * t + 1) * 0.5f, (dy * t + 1) * 0.5f};
  };
  const uint32_t centre = Vertex(ctx, m, min, size, {0.5f, 0.5f}, color);
  uint32_t prev = Vertex(ctx, m, min, size, edge(angles[0]), color);
  for (size_t i = 1; i < angles.size(); ++i) {
    const uint32_t next = Vertex(ctx, m, min, size, edge(angles[i]), color);
    ctx.AddTriangle(centre, prev, next);
    prev = next;
  }
}

}  // namespace ht
