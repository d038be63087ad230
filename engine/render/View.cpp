/*
 * Builds the transform from world units to screen pixels and the view it depends on. Of fills a
 * View from the main camera, or from a default framing when there is none. WorldToScreenMatrix
 * then works from the viewport, eye, rotation and pixelsPerUnit alone.
 */
#include "engine/render/View.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace ht {

Affine2 View::WorldToScreenMatrix() const {
  const Vec2 c = {viewport.x + viewport.width * 0.5f, viewport.y + viewport.height * 0.5f};
  const float r = -rotation * kDegToRad, cs = std::cos(r) * pixelsPerUnit,
              sn = std::sin(r) * pixelsPerUnit;
  // screen = c + R(-rotation) * (world - eye) * ppu
  const Affine2 m{cs, sn, -sn, cs, 0, 0};
  // m has no translation yet, so this is the eye's offset turned and scaled; adding c puts the eye
  // at the viewport's centre.
  const Vec2 t = m.Apply({-eye.x, -eye.y});
  return {m.a, m.b, m.c, m.d, c.x + t.x, c.y + t.y};
}

View View::Of(const Runtime& runtime) {
  View v;
  // At least one pixel each way, since the aspect below divides by the height.
  v.screenWidth = std::max(1, runtime.screenWidth);
  v.screenHeight = std::max(1, runtime.screenHeight);
  if (const Camera* camera = Camera::MainOf(runtime)) {
    v.hasCamera = true;
    v.viewport = camera->ViewportRect();
    v.eye = camera->transform().position().xy();
    v.eyeDepth = camera->transform().position().z;
    v.rotation = camera->transform().rotation();
    v.pixelsPerUnit = v.viewport.height / (2 * camera->viewHalfHeight());
    v.background = camera->backgroundColor;
    return v;
  }
  // The camera's own rule without a camera: a 9:16 band at most, the width kept in view.
  const float w = static_cast<float>(v.screenWidth), h = static_cast<float>(v.screenHeight);
  v.viewport = {0, 0, v.screenWidth, v.screenHeight};
  if (w > Camera::kReferenceAspect * h) {
    // A 1920x1080 window gets a band 608 pixels wide, starting at x = 656.
    const int band = std::max(1, static_cast<int>(std::lround(h * Camera::kReferenceAspect)));
    v.viewport = {(v.screenWidth - band) / 2, 0, band, v.screenHeight};
  }
  const float aspect = static_cast<float>(v.viewport.width) / v.viewport.height;
  // A viewport narrower than 9:16 sees more height: at 9:20 the half-height grows by 1.25, which
  // keeps the visible width unchanged.
  const float halfHeight =
      Camera::kDefaultOrthographicSize * std::max(1.0f, Camera::kReferenceAspect / aspect);
  v.pixelsPerUnit = v.viewport.height / (2 * halfHeight);
  return v;
}

}  // namespace ht
