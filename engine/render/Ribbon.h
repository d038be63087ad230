#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace ht {

class DrawContext;

// A strip of quads along a polyline, with a width and colour per point (trails, lines).
struct Ribbon {
  struct Point {
    Vec2 position;  // screen pixels
    float width;    // screen pixels
    Color color;
  };
  // Adds the strip as one mesh (texture stretched along it) to `ctx`. Points closer than a
  // pixel to the previous one are merged; fewer than two points draw nothing.
  static void Draw(DrawContext& ctx, std::vector<Point> points, int sprite, BlendMode blend,
                   bool loop = false);
};

}  // namespace ht
