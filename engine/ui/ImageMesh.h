#pragma once

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"

namespace ht {

class DrawContext;

// The shapes an image is drawn as, added to the mesh begun on a DrawContext. Boxes are in
// the image's local units (from `min`, `size` wide) under `toScreen`; the texture covers
// the whole box unless said otherwise.
struct ImageMesh {
  struct Edges {
    float left = 0, bottom = 0, right = 0, top = 0;
  };

  // `toScreen` changed so that an upright box's edges fall on whole screen pixels, as the
  // platform draws plain rectangles. An image and a fill drawn over it then cover the same
  // pixels, and the fill's texture cuts it to the image's shape; rotated or skewed boxes
  // are left as they are.
  static Affine2 PixelSnapped(const Affine2& toScreen, Vec2 min, Vec2 size);

  static void Simple(DrawContext& ctx, const Affine2& toScreen, Vec2 min, Vec2 size, Color color);
  // Nine pieces: corners keep their size, edges stretch one way, the middle both ways.
  // `border` in local units, `uvBorder` in texture units; borders wider than the box
  // shrink in proportion.
  static void Sliced(DrawContext& ctx, const Affine2& toScreen, Vec2 min, Vec2 size, Edges border,
                     Edges uvBorder, Color color);
  // The part `amount` (0..1) of the box from one side: left/bottom, or right/top when
  // `fromFar`.
  static void FilledLinear(DrawContext& ctx, const Affine2& toScreen, Vec2 min, Vec2 size,
                           float amount, bool horizontal, bool fromFar, Color color);
  // A pie of `amount` turns around the centre, starting at `origin` (0 bottom, 1 right,
  // 2 top, 3 left) and sweeping clockwise or not.
  static void FilledRadial(DrawContext& ctx, const Affine2& toScreen, Vec2 min, Vec2 size,
                           float amount, int origin, bool clockwise, Color color);
};

}  // namespace ht
