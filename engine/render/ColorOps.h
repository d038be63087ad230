#pragma once

#include "engine/core/Math.h"

namespace ht {

// Component-wise colour arithmetic for tints and fades.
struct ColorOps {
  static constexpr Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
  }
  static Color Lerp(Color a, Color b, float t) {
    return {ht::Lerp(a.r, b.r, t), ht::Lerp(a.g, b.g, t), ht::Lerp(a.b, b.b, t),
            ht::Lerp(a.a, b.a, t)};
  }
};

}  // namespace ht
