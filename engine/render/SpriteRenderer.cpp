/*
 * Draws one sprite as a textured quad and scrolls its texture over time. Update moves
 * textureOffset, and Draw hands that offset to TextureWrap, which cuts the quad wherever the
 * picture wraps. Draw looks the sprite up by name each time, so a name set by an animation shows
 * at the next draw.
 */
#include "engine/render/SpriteRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SpriteCatalog.h"
#include "engine/render/TextureWrap.h"

namespace ht {

void SpriteRenderer::Configure(const Properties& p) {
  Renderer::Configure(p);
  sprite = p.GetString("sprite", sprite);
  flipX = p.GetBool("flipX", flipX);
  flipY = p.GetBool("flipY", flipY);
  size = p.GetVec2("size", size);
  pixelsPerUnit = p.GetFloat("pixelsPerUnit", pixelsPerUnit);
  // DrawSize divides by this, so a zero or negative setting falls back to the default.
  if (pixelsPerUnit <= 0) pixelsPerUnit = kDefaultPixelsPerUnit;
  pivot = p.GetVec2("pivot", pivot);
  scrollSpeed = p.GetVec2("scrollSpeed", scrollSpeed);
}

void SpriteRenderer::Update() {
  if (scrollSpeed == Vec2{}) return;
  Runtime* rt = gameObject().runtime();
  if (!rt) return;
  const float dt = rt->clock().deltaTime();
  // Subtracting the floor keeps negative speeds in range too: -0.25 becomes 0.75.
  auto wrap = [](float v) { return v - std::floor(v); };
  textureOffset = {wrap(textureOffset.x + scrollSpeed.x * dt),
                   wrap(textureOffset.y + scrollSpeed.y * dt)};
}

// `size` counts only when both sides are positive. Otherwise a 200x100 picture at 100 pixels per
// unit is 2x1 units, and a missing one is 1x1.
Vec2 SpriteRenderer::DrawSize() const {
  if (size.x > 0 && size.y > 0) return size;
  const SpriteInfo* info = SpriteCatalog::Get().Find(sprite);
  if (!info) return {1, 1};
  return {info->width / pixelsPerUnit, info->height / pixelsPerUnit};
}

void SpriteRenderer::Draw(DrawContext& ctx) {
  if (color.a <= 0) return;
  const SpriteInfo* info = SpriteCatalog::Get().Find(sprite);
  const Vec2 s = DrawSize();
  const Affine2 m = ctx.view().WorldToScreenMatrix() * DrawContext::LocalToWorld(transform());
  // The pivot lands on the local origin: with pivot.x 0.5 and a width of 2, x0 is -1.
  const float x0 = -pivot.x * s.x, y0 = -pivot.y * s.y;
  if (!ctx.OnScreen(m, {x0, y0}, {x0 + s.x, y0 + s.y})) return;
  ApplySortKey(ctx);
  if (!info) {
    const Vec2 corners[4] = {m.Apply({x0, y0}), m.Apply({x0 + s.x, y0}),
                             m.Apply({x0 + s.x, y0 + s.y}), m.Apply({x0, y0 + s.y})};
    Color c = DrawContext::kMissingColor;
    c.a = color.a;
    ctx.DrawQuad(-1, corners, c);
    return;
  }
  ctx.BeginMesh(info->id);
  TextureWrap::AddWrappedQuad(ctx, m, {x0, y0}, s, textureOffset, textureScale, flipX, flipY,
                              color);
  ctx.EndMesh();
}

}  // namespace ht
