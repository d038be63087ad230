#pragma once

#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Camera.h"

namespace ht {

class Runtime;

// How the world maps onto the screen for one frame: the main camera's orthographic view
// inside its viewport. Screen pixels have the origin at the bottom-left and Y up, as
// input events do; the screen is the whole window, letterbox included.
struct View {
  int screenWidth = 1080;
  int screenHeight = 1920;
  PixelRect viewport = {0, 0, 1080, 1920};  // where the camera draws; the rest is letterbox
  Vec2 eye;                                 // world point at the viewport's centre
  float eyeDepth = -10;                     // the camera's world Z
  float rotation = 0;                       // the camera's, degrees
  float pixelsPerUnit = 1920 / (2 * Camera::kDefaultOrthographicSize);
  Color background = Color::Black();
  bool hasCamera = false;
  bool operator==(const View&) const = default;

  Vec2 WorldToScreen(Vec2 world) const { return WorldToScreenMatrix().Apply(world); }
  Vec2 ScreenToWorld(Vec2 screen) const { return WorldToScreenMatrix().Inverse().Apply(screen); }
  Affine2 WorldToScreenMatrix() const;
  // The world's visible rectangle size, in world units.
  Vec2 WorldSize() const {
    return {viewport.width / pixelsPerUnit, viewport.height / pixelsPerUnit};
  }

  // The runtime's main camera (tagged "MainCamera") on its screen; without one, a camera
  // at the origin with the default size.
  static View Of(const Runtime& runtime);
};

}  // namespace ht
