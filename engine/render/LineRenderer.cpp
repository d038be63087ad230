/*
 * Draws a polyline as a ribbon of screen-space quads, rebuilt from the point list at each Draw.
 * Points are carried to world space if needed, then to pixels, and given a width and a tinted
 * colour by their place in the list. The sort key is set before Ribbon::Draw opens the mesh,
 * because the key applies to items started after it.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Transform.h"
#include "engine/render/ColorOps.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Ribbon.h"
#include "engine/render/SpriteCatalog.h"

namespace ht {

void LineRenderer::Configure(const Properties& p) {
  Renderer::Configure(p);
  if (p.Has("positions")) {
    const std::vector<float> f = p.GetFloats("positions");
    if (f.size() % 2 != 0)
      Log::Warn(p.Where() + ": positions need x y pairs; the last number is ignored");
    positions.clear();
    for (size_t i = 0; i + 1 < f.size(); i += 2) positions.push_back({f[i], f[i + 1], 0});
  }
  // The shared setting fills both ends first, so a specific one can still override it: width 0.2
  // with endWidth 0 tapers from 0.2 to 0. lineColor below works the same way.
  if (p.Has("width")) startWidth = endWidth = p.GetFloat("width", startWidth);
  startWidth = p.GetFloat("startWidth", startWidth);
  endWidth = p.GetFloat("endWidth", endWidth);
  if (p.Has("lineColor")) startColor = endColor = p.GetColor("lineColor", startColor);
  startColor = p.GetColor("startColor", startColor);
  endColor = p.GetColor("endColor", endColor);
  loop = p.GetBool("loop", loop);
  useWorldSpace = p.GetBool("useWorldSpace", useWorldSpace);
  additive = p.GetBool("additive", additive);
  sprite = p.GetString("sprite", sprite);
}

void LineRenderer::SetPositionCount(int count) {
  positions.resize(count < 0 ? 0 : static_cast<size_t>(count));
}

void LineRenderer::SetPosition(int index, Vec3 position) {
  if (index >= 0 && index < positionCount()) positions[static_cast<size_t>(index)] = position;
}

Vec3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions[static_cast<size_t>(index)];
}

void LineRenderer::Draw(DrawContext& ctx) {
  // Besides having nothing to join, a single point would make `last` zero and the division for t
  // invalid.
  if (positions.size() < 2) return;
  const View& view = ctx.view();
  std::vector<Ribbon::Point> pts;
  pts.reserve(positions.size());
  const float last = static_cast<float>(positions.size() - 1);
  // t goes by index, not by distance: three points get 0, 0.5 and 1 however unevenly they are
  // spaced.
  for (size_t i = 0; i < positions.size(); ++i) {
    const float t = i / last;
    const Vec3 w = useWorldSpace ? positions[i] : transform().TransformPoint(positions[i]);
    const Color c = ColorOps::Multiply(ColorOps::Lerp(startColor, endColor, t), color);
    pts.push_back(
        {view.WorldToScreen(w.xy()), Lerp(startWidth, endWidth, t) * view.pixelsPerUnit, c});
  }
  ApplySortKey(ctx);
  // An empty name and a failed lookup both end as id -1, an untextured ribbon in the line's own
  // colours.
  const SpriteInfo* info = sprite.empty() ? nullptr : SpriteCatalog::Get().Find(sprite);
  Ribbon::Draw(ctx, std::move(pts), info ? info->id : -1,
               additive ? BlendMode::Additive : BlendMode::Alpha, loop);
}

}  // namespace ht
