/*
 * Reads the settings shared by renderers and turns layer name, order and world Z into the sort
 * key, which Draw methods apply before starting an item.
 */
#include "engine/render/Renderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SortingLayers.h"

namespace ht {

void Renderer::Configure(const Properties& p) {
  sortingLayerName = p.GetString("sortingLayer", sortingLayerName);
  sortingOrder = p.GetInt("orderInLayer", sortingOrder);
  color = p.GetColor("color", color);
  textureOffset = p.GetVec2("textureOffset", textureOffset);
  textureScale = p.GetVec2("textureScale", textureScale);
  // Tiling that is zero or negative falls back to 1 on that axis alone.
  if (textureScale.x <= 0) textureScale.x = 1;
  if (textureScale.y <= 0) textureScale.y = 1;
}

int Renderer::sortingLayerIndex() const {
  // The name is a public field that can change without notice, so the cached index is reused only
  // while the name still matches; -1 means it was never looked up.
  if (cachedLayer_ < 0 || cachedLayerName_ != sortingLayerName) {
    cachedLayerName_ = sortingLayerName;
    cachedLayer_ = SortingLayers::IndexOf(sortingLayerName);
  }
  return cachedLayer_;
}

void Renderer::ApplySortKey(DrawContext& ctx) const {
  ctx.SetKey(sortingLayerIndex(), sortingOrder, transform().position().z);
}

}  // namespace ht
