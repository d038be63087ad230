#pragma once

#include <cmath>

#include "engine/core/Math.h"

namespace ht {

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty). Local -> world -> screen chains.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  constexpr bool operator==(const Affine2&) const = default;

  constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  constexpr Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  // this after `inner`: (this * inner)(p) = this(inner(p)).
  constexpr Affine2 operator*(const Affine2& in) const {
    return {a * in.a + c * in.b, b * in.a + d * in.b,        a * in.c + c * in.d,
            b * in.c + d * in.d, a * in.tx + c * in.ty + tx, b * in.tx + d * in.ty + ty};
  }
  constexpr float Determinant() const { return a * d - b * c; }
  // The average length a unit of the source becomes (exact for uniform scale).
  float ScaleFactor() const { return std::sqrt(std::fabs(Determinant())); }
  Affine2 Inverse() const {
    const float det = Determinant();
    if (det == 0) return {};
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
  }

  static constexpr Affine2 Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static constexpr Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
};

}  // namespace ht
