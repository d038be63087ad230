#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Affine2.h"
#include "engine/render/Drawable.h"

namespace ht {

class GameObject;
struct View;

// The root of an interface tree. Its box is the camera's viewport measured in reference
// pixels: 1080 wide (the canvas scales with the screen width), as tall as the screen's
// shape makes it. In camera mode the canvas is a plane `planeDistance` in front of the
// main camera, so its objects have world positions the game can read and set; in overlay
// mode world units are screen pixels. The canvas owns its transform: each layout places
// and scales it.
class Canvas : public BehaviourOf<Canvas>, public DrawScope {
 public:
  enum class Mode { Camera, Overlay };
  static constexpr float kReferenceWidth = 1080;
  static constexpr float kReferenceHeight = 1920;

  Mode renderMode = Mode::Camera;
  Vec2 referenceResolution = {kReferenceWidth, kReferenceHeight};
  // 0: scale with the width, 1: with the height, between: a blend (as Unity's scaler).
  float matchWidthOrHeight = 0;
  float planeDistance = 10;  // world units in front of the camera
  std::string sortingLayerName = "UI";
  int sortingOrder = 0;

  // Settings: renderMode ("camera" or "overlay"), referenceResolution, matchWidthOrHeight,
  // planeDistance, sortingLayer, orderInLayer.
  void Configure(const Properties& p) override;
  bool RootsInterface() const override { return true; }
  bool OnePerObject() const override { return true; }

  // Places the canvas for `view` and lays its tree out: what is shown, and what changed
  // while hidden (so an object shown later is already in place). Unchanged hidden
  // subtrees are skipped: laying them out again would give the same boxes.
  void Layout(const View& view);
  // Screen pixels per reference pixel, and the canvas box in reference pixels.
  float scaleFactor() const { return scaleFactor_; }
  Vec2 size() const { return size_; }
  // The canvas's world to screen pixels, and back.
  Affine2 WorldToScreen() const { return worldToScreen_; }
  Vec2 ScreenToWorld(Vec2 screen) const { return worldToScreen_.Inverse().Apply(screen); }
  int sortingLayerIndex() const;

  void BeginDraw(DrawContext& ctx) override;
  void EndDraw(DrawContext& ctx) override;

  // The canvas an interface object belongs to: the nearest one above it (itself included).
  static Canvas* Of(const GameObject& object);

 private:
  // `force`: the parent's box changed (or a grid placed the children), so lay out `o`
  // even if nothing of its own changed.
  void LayoutChildren(GameObject& o, Vec2 parentMin, Vec2 parentSize, bool force);

  float scaleFactor_ = 1;
  Vec2 size_ = {kReferenceWidth, kReferenceHeight};
  Vec2 laidOutSize_;
  bool laidOut_ = false;
  Affine2 worldToScreen_;
};

}  // namespace ht
