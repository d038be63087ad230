#pragma once

#include "engine/core/Math.h"

namespace ht {

// A behaviour whose tint animator colour and alpha tracks may drive (sprites, images,
// texts). Renderers inherit it next to their behaviour base; the animator finds them on
// the track's target object by cast.
class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color GetAnimatedColor() const = 0;
  virtual void SetAnimatedColor(Color color) = 0;
};

}  // namespace ht
