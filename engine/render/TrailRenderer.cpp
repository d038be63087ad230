/*
 * Records where the object has been and draws those points as a ribbon. Update drops expired
 * points, then lays a new one once the object has moved far enough. Draw turns the stored samples
 * into screen points whose width and colour follow their age, and gives them to Ribbon::Draw.
 * Samples are appended as time passes, which lets Expire stop at the first one still young enough.
 */
#include "engine/render/TrailRenderer.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/render/ColorOps.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ribbon.h"
#include "engine/render/SpriteCatalog.h"

namespace ht {

TrailRenderer::TrailRenderer() {
  Expose("Clear", &TrailRenderer::Clear);
}

void TrailRenderer::Configure(const Properties& p) {
  Renderer::Configure(p);
  time = p.GetFloat("time", time);
  startWidth = p.GetFloat("startWidth", startWidth);
  endWidth = p.GetFloat("endWidth", endWidth);
  startColor = p.GetColor("startColor", startColor);
  endColor = p.GetColor("endColor", endColor);
  minVertexDistance = p.GetFloat("minVertexDistance", minVertexDistance);
  emitting = p.GetBool("emitting", emitting);
  additive = p.GetBool("additive", additive);
  sprite = p.GetString("sprite", sprite);
}

double TrailRenderer::Now() const {
  Runtime* rt = HasOwner() ? gameObject().runtime() : nullptr;
  return rt ? rt->clock().time() : 0;
}

void TrailRenderer::OnEnable() {
  Clear();
}

void TrailRenderer::Clear() {
  points_.clear();
  hasLast_ = false;
}

void TrailRenderer::Expire(double now) {
  while (!points_.empty() && now - points_.front().time >= time) points_.pop_front();
}

void TrailRenderer::Update() {
  const double now = Now();
  // Comes before the emitting check, so old points still go after emission stops.
  Expire(now);
  if (!emitting) return;
  // Standing still adds nothing, so a resting trail fades away completely.
  const Vec3 p = transform().position();
  if (!hasLast_ || (p - last_).Length() >= minVertexDistance) {
    points_.push_back({p, now});
    last_ = p;
    hasLast_ = true;
  }
}

void TrailRenderer::Draw(DrawContext& ctx) {
  // Ages are divided by `time` below, so a zero lifetime must not get that far.
  if (time <= 0) return;
  const double now = ctx.time();
  const View& view = ctx.view();
  std::vector<Ribbon::Point> pts;
  pts.reserve(points_.size() + 1);
  auto add = [&](Vec3 world, double age) {
    // With the default widths and time, an age of 0.25 s gives t = 0.5 and a width of 0.25 units,
    // which is then scaled to pixels.
    const float t = Clamp01(static_cast<float>(age / time));
    const Color c = ColorOps::Multiply(ColorOps::Lerp(startColor, endColor, t), color);
    pts.push_back(
        {view.WorldToScreen(world.xy()), Lerp(startWidth, endWidth, t) * view.pixelsPerUnit, c});
  };
  for (const Sample& s : points_)
    if (now - s.time < time) add(s.position, now - s.time);
  // Tested before the object's own position is added, so a fully faded trail draws nothing even
  // while emitting.
  if (pts.empty()) return;
  // The ribbon reaches the object itself, not only its last recorded point.
  if (emitting) add(transform().position(), 0);
  ApplySortKey(ctx);
  const SpriteInfo* info = sprite.empty() ? nullptr : SpriteCatalog::Get().Find(sprite);
  Ribbon::Draw(ctx, std::move(pts), info ? info->id : -1,
               additive ? BlendMode::Additive : BlendMode::Alpha);
}

}  // namespace ht
