#pragma once

namespace ht {

class DrawContext;

// A behaviour that adds pictures to the frame's render list.
class Drawable {
 public:
  virtual ~Drawable() = default;
  // While the render list is built, for every active and enabled drawable, in scene order.
  virtual void Draw(DrawContext& context) = 0;
};

// A behaviour that sets up drawing for its object's subtree (a canvas, a clipping scroll
// area): BeginDraw before the object's drawables and children, EndDraw after them.
class DrawScope {
 public:
  virtual ~DrawScope() = default;
  virtual void BeginDraw(DrawContext& context) = 0;
  virtual void EndDraw(DrawContext& context) = 0;
};

}  // namespace ht
