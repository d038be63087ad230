#pragma once

#include <string>

#include "engine/anim/SpriteTarget.h"
#include "engine/core/Behaviour.h"
#include "engine/render/Renderer.h"

namespace ht {

struct SpriteInfo;

// A picture in the world, centred on its pivot, tinted by `color`.
class SpriteRenderer : public BehaviourOf<SpriteRenderer, Renderer>, public SpriteTarget {
 public:
  static constexpr float kDefaultPixelsPerUnit = 100;

  std::string sprite;  // assets/sprites/<sprite>.png
  bool flipX = false;
  bool flipY = false;
  Vec2 size;                                    // world units; zero: the picture's own size
  float pixelsPerUnit = kDefaultPixelsPerUnit;  // for the picture's own size
  Vec2 pivot = {0.5f, 0.5f};                    // 0..1 of the size, from the bottom-left
  // Texture units per second the offset moves by on the game clock (a scrolling
  // backdrop without a behaviour of its own); kept within 0..1 as it wraps.
  Vec2 scrollSpeed;

  // Settings: sprite, flipX, flipY, size, pixelsPerUnit, pivot, scrollSpeed and the
  // Renderer's.
  void Configure(const Properties& p) override;
  // Every frame: scrolls the texture when `scrollSpeed` is set.
  void Update() override;
  // Frame drawing.
  void Draw(DrawContext& ctx) override;

  // The size drawn, in world units before the object's scale.
  Vec2 DrawSize() const;

  std::string GetAnimatedSprite() const override { return sprite; }
  void SetAnimatedSprite(const std::string& name) override { sprite = name; }
};

}  // namespace ht
