#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace ht {

// The box of an interface object, in reference pixels of its canvas: anchors on the
// parent's box (0..1, bottom-left origin), a pivot on its own box, the pivot's offset
// from the anchors and a size (added to the anchors' span when they are apart, so
// anchorMin 0 0, anchorMax 1 1, size 0 0 fills the parent).
//
// The canvas lays out what changed and what is shown, every frame, and writes the pivot's
// place into the transform's local X and Y (Z is left alone). Moving the transform from
// code or an animation moves `anchoredPosition` with it, so the two never disagree. The
// setters below tell the canvas; a box hidden while its fields are written directly is
// laid out when it shows (or when anything else marks it).
class UiRect : public BehaviourOf<UiRect> {
 public:
  Vec2 anchorMin = {0.5f, 0.5f};
  Vec2 anchorMax = {0.5f, 0.5f};
  Vec2 pivot = {0.5f, 0.5f};
  Vec2 anchoredPosition;
  Vec2 sizeDelta = {100, 100};

  // Settings: anchor (both anchors), anchorMin, anchorMax, pivot, position, size.
  void Configure(const Properties& p) override;
  bool OnePerObject() const override { return true; }

  // The box as last laid out, in the object's local units: from rectMin(), rectSize() wide.
  Vec2 rectSize() const { return size_; }
  Vec2 rectMin() const { return {-pivot.x * size_.x, -pivot.y * size_.y}; }
  bool ContainsLocal(Vec2 local) const;

  // Sets the size the box ends up with, whatever the anchors.
  void SetSize(Vec2 size);
  // Moves the pivot now (the transform too), not at the next layout.
  void SetAnchoredPosition(Vec2 position);

  // A layout group sets the box outright; its own moves of the transform are not
  // mistaken for someone else's.
  void Drive(Vec2 anchorMin, Vec2 anchorMax, Vec2 anchoredPosition, Vec2 sizeDelta);

  // Places the box in its parent's box (parent's local units). The canvas calls it.
  void Layout(Vec2 parentMin, Vec2 parentSize);

 private:
  Vec2 size_ = {100, 100};
  Vec2 parentSize_;
  Vec2 lastLocal_;
  bool laidOut_ = false;
};

}  // namespace ht
