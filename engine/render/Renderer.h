#pragma once

#include <string>

#include "engine/anim/ColorTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace ht {

class DrawContext;
class Properties;

// What every world renderer shares: its place in the drawing order and its material
// (a colour that tints it and a scrolling texture offset). Concrete renderers derive
// through BehaviourOf<T, Renderer>.
class Renderer : public Behaviour, public Drawable, public ColorTarget {
 public:
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  Color color = Color::White();
  // The texture's offset in texture units (u right, v up); the picture wraps around, so
  // a growing offset scrolls it endlessly.
  Vec2 textureOffset;
  // How many times the texture repeats across the renderer (the material's tiling).
  Vec2 textureScale = {1, 1};

  // Settings shared by every renderer: sortingLayer, orderInLayer, color, textureOffset,
  // textureScale.
  void Configure(const Properties& p) override;

  int sortingLayerIndex() const;
  void SetSortingLayer(const std::string& name) { sortingLayerName = name; }

  Color GetAnimatedColor() const override { return color; }
  void SetAnimatedColor(Color c) override { color = c; }

 protected:
  // The key by the sorting layer, order and the object's world Z.
  void ApplySortKey(DrawContext& ctx) const;

 private:
  mutable std::string cachedLayerName_;
  mutable int cachedLayer_ = -1;
};

}  // namespace ht
