/*
 * Holds the colour handling and the setup that drawable interface elements share. Prepare finds
 * the box, builds the matrix and sets the sort key for a subclass about to draw.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/render/ColorOps.h"
#include "engine/render/DrawContext.h"
#include "engine/ui/UiRect.h"

namespace ht {

void Graphic::Configure(const Properties& p) {
  color = p.GetColor("color", color);
  raycastTarget = p.GetBool("raycastTarget", raycastTarget);
}

UiRect* Graphic::rect() const {
  return HasOwner() ? gameObject().GetComponent<UiRect>() : nullptr;
}

Color Graphic::DrawColor() const {
  return ColorOps::Multiply(color, tint);
}

// On false, box may be null and toScreen is untouched, so the caller has to stop there.
bool Graphic::Prepare(DrawContext& ctx, Affine2& toScreen, UiRect*& box) const {
  const CanvasScope* canvas = ctx.canvas();
  box = rect();
  if (!canvas || !box) return false;
  toScreen = canvas->worldToScreen * DrawContext::LocalToWorld(transform());
  // The interface sorts as its canvas does and keeps scene order inside it.
  ctx.SetKey(canvas->layer, canvas->order, 0);
  return true;
}

}  // namespace ht
