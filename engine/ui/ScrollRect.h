#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/render/Drawable.h"

namespace ht {

class UiRect;

// A box whose content (a child with a UiRect) is dragged by the pointer and keeps
// gliding after release, slowing down; pulled past its ends it stretches and springs
// back (elastic) or stops (clamped). Positions and `velocity` are in the scroll box's
// own units (reference pixels) and run on the real clock, so a paused game still
// scrolls its menus.
class ScrollRect : public BehaviourOf<ScrollRect>, public DrawScope {
 public:
  enum class Movement { Unrestricted, Elastic, Clamped };

  std::string content;  // child path of the content; "": the first child
  bool horizontal = true;
  bool vertical = false;
  Movement movementType = Movement::Elastic;
  float elasticity = 0.1f;  // seconds the spring back takes, roughly
  bool inertia = true;
  float decelerationRate = 0.135f;  // share of the speed left after a second
  bool clip = false;                // draw and hit only inside the box
  Vec2 velocity;

  // Settings: content, horizontal, vertical, movementType (unrestricted, elastic,
  // clamped), elasticity, inertia, decelerationRate, clip.
  void Configure(const Properties& p) override;
  bool OnePerObject() const override { return true; }
  void OnDisable() override;

  UiRect* contentRect() const;
  UiRect* viewRect() const;
  bool dragging() const { return dragging_; }
  void StopMovement() { velocity = {}; }

  // 0 when the content's left (bottom) edge is at the box's, 1 at the far end.
  Vec2 normalizedPosition() const;
  void SetNormalizedPosition(Vec2 position);
  float horizontalNormalizedPosition() const { return normalizedPosition().x; }
  void SetHorizontalNormalizedPosition(float x);

  // The interface phase drives these; points are in the scroll box's local units.
  void BeginDrag(Vec2 localPoint);
  void Drag(Vec2 localPoint);
  void EndDrag();
  // Once a frame after the pointer: glide, spring back, measure the drag's speed.
  void Step(float dt);

  void BeginDraw(DrawContext& ctx) override;
  void EndDraw(DrawContext& ctx) override;

 private:
  struct Bounds {
    Vec2 min, max;
  };
  Bounds ViewBounds() const;
  Bounds ContentBounds() const;
  Vec2 Offset(const Bounds& view, const Bounds& content, Vec2 delta) const;
  void MoveContent(Vec2 anchored);
  Vec2 ToContentUnits(Vec2 localDelta) const;
  Vec2 FromContentUnits(Vec2 contentDelta) const;

  bool dragging_ = false;
  bool pushedClip_ = false;
  Vec2 pointerStart_;
  Vec2 contentStart_;
  Vec2 previous_;
  bool havePrevious_ = false;
};

}  // namespace ht
