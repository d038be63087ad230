#include "engine/render/TextureWrap.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/render/DrawContext.h"

namespace ht {
namespace {

struct Piece {
  float s0, s1;  // along the rectangle, 0..1
  float t0, t1;  // along the texture, 0..1
};

// Cuts [0, 1] where s * tiling + offset crosses a whole number.
void Split(float offset, float tiling, std::vector<Piece>& out) {
  out.clear();
  if (tiling <= 0) tiling = 1;
  const float end = offset + tiling;
  float s = 0;
  float k = std::floor(offset);
  while (s < 1 && static_cast<int>(out.size()) < TextureWrap::kMaxPieces) {
    const float next = std::min(1.0f, (k + 1 - offset) / tiling);
    if (next - s > 1e-6f) {
      const float u0 = s * tiling + offset - k, u1 = next * tiling + offset - k;
      out.push_back({s, next, Clamp01(u0), Clamp01(u1)});
    }
    s = next;
    k += 1;
    if (k > end) break;
  }
  if (out.empty()) out.push_back({0, 1, 0, 1});
  out.back().s1 = 1;
}

}  // namespace

void TextureWrap::AddWrappedQuad(DrawContext& ctx, const Affine2& m, Vec2 origin, Vec2 size,
                                 Vec2 offset, Vec2 tiling, bool flipX, bool flipY, Color color) {
  std::vector<Piece> xs, ys;
  Split(offset.x, tiling.x, xs);
  Split(offset.y, tiling.y, ys);
  for (const Piece& py : ys)
    for (const Piece& px : xs) {
      // A flip mirrors the drawn picture, scrolling included: the pieces trade places and
      // each samples backwards. Corners stay in order (SDL drops mirrored rectangles).
      const float u0 = flipX ? px.t1 : px.t0, u1 = flipX ? px.t0 : px.t1;
      const float v0 = flipY ? py.t1 : py.t0, v1 = flipY ? py.t0 : py.t1;  // v up
      const float sx0 = flipX ? 1 - px.s1 : px.s0, sx1 = flipX ? 1 - px.s0 : px.s1;
      const float sy0 = flipY ? 1 - py.s1 : py.s0, sy1 = flipY ? 1 - py.s0 : py.s1;
      const float x0 = origin.x + sx0 * size.x, x1 = origin.x + sx1 * size.x;
      const float y0 = origin.y + sy0 * size.y, y1 = origin.y + sy1 * size.y;
      const Vec2 corners[4] = {m.Apply({x0, y0}), m.Apply({x1, y0}), m.Apply({x1, y1}),
                               m.Apply({x0, y1})};
      // Texture rows run top-down: v up becomes 1 - v.
      ctx.AddQuad(corners, color, {u0, 1 - v1}, {u1, 1 - v0});
    }
}

}  // namespace ht
