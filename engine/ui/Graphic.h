#pragma once

#include "engine/anim/ColorTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Drawable.h"

namespace ht {

class DrawContext;
class UiRect;

// What images and texts share: a colour, whether the pointer can hit them, and the tint
// a button lays over them. They draw in their UiRect's box under the nearest canvas.
class Graphic : public Behaviour, public Drawable, public ColorTarget {
 public:
  Color color = Color::White();
  bool raycastTarget = true;  // false: the pointer passes through to what lies below
  // Multiplies `color`; a button's state sets it, so an animated colour is kept apart.
  Color tint = Color::White();

  // Settings: color, raycastTarget.
  void Configure(const Properties& p) override;
  // One picture of each kind per object (an image and a text may share one).
  bool OnePerObject() const override { return true; }

  Color GetAnimatedColor() const override { return color; }
  void SetAnimatedColor(Color c) override { color = c; }

  UiRect* rect() const;
  Color DrawColor() const;

 protected:
  // The object's local units to screen pixels under the context's canvas; false when
  // there is no canvas or box to draw in.
  bool Prepare(DrawContext& ctx, Affine2& toScreen, UiRect*& box) const;
};

}  // namespace ht
