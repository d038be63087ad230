#pragma once

#include <string>

#include "engine/anim/SpriteTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImageMesh.h"

namespace ht {

// A picture filling its UiRect: plainly, nine-sliced (corners kept, the rest stretched)
// or filled to a share (`fillAmount`) horizontally, vertically or as a pie.
class Image : public BehaviourOf<Image, Graphic>, public SpriteTarget {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Fill origins: horizontal 0 left / 1 right; vertical 0 bottom / 1 top;
  // radial 0 bottom, 1 right, 2 top, 3 left.
  static constexpr int kOriginLeft = 0, kOriginRight = 1;
  static constexpr int kOriginBottom = 0, kOriginTop = 1;
  static constexpr int kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3;

  std::string sprite;  // empty: a plain box of `color`
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  int fillOrigin = 0;
  bool fillClockwise = true;
  float fillAmount = 1;
  ImageMesh::Edges border;      // nine-slice borders in the sprite's pixels
  float borderScale = 1;        // reference pixels per border pixel
  bool preserveAspect = false;  // simple images: keep the sprite's shape, centred

  // Settings ("type" is the loader's): sprite, imageType (simple, sliced, filled), fillMethod
  // (horizontal, vertical, radial360), fillOrigin (left, right, bottom, top or 0..3),
  // fillClockwise, fillAmount, border ("left bottom right top" or one number), borderScale,
  // preserveAspect and the Graphic's.
  void Configure(const Properties& p) override;
  void Draw(DrawContext& ctx) override;

  std::string GetAnimatedSprite() const override { return sprite; }
  void SetAnimatedSprite(const std::string& name) override { sprite = name; }
};

}  // namespace ht
