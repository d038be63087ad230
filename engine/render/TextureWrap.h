#pragma once

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace ht {

class DrawContext;

// A textured rectangle whose texture is shifted by an offset, repeated `tiling` times and
// wrapped around. The platform's renderer clamps texture coordinates, so the rectangle is
// cut wherever the picture wraps, each piece sampling inside 0..1.
struct TextureWrap {
  // Repeats beyond this many per axis are drawn stretched over the last piece.
  static constexpr int kMaxPieces = 64;

  // Adds the pieces to the mesh begun on `ctx`. `origin` and `size` are local units under
  // `toScreen`; `offset` is in texture units with v up.
  static void AddWrappedQuad(DrawContext& ctx, const Affine2& toScreen, Vec2 origin, Vec2 size,
                             Vec2 offset, Vec2 tiling, bool flipX, bool flipY, Color color);
};

}  // namespace ht
