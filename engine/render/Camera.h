#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace ht {

class Properties;
class Runtime;

// A rectangle of the screen in pixels, origin bottom-left, Y up.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

// The orthographic camera looking along +Z. The game is laid out for a 9:16 portrait
// screen; the field's width stays in view on every screen shape:
//  - narrower than 9:16: the whole screen is the view and the visible height grows;
//  - wider than 9:16: the view is a centred 9:16 band and the platform letterboxes the
//    sides (ViewportRect).
// Screen sizes come from the camera's runtime (Runtime::screenWidth / screenHeight).
class Camera : public BehaviourOf<Camera> {
 public:
  static constexpr float kReferenceAspect = 9.0f / 16.0f;
  // At 9:16 the view is X ±5.06, Y ±9: the columns at X ±4.5 with a zombie's half width
  // to spare, the grid rows (Y −4.4..5.8) with room for the interface above and below, and
  // the spawn line at Y 10 just out of sight above the top edge.
  static constexpr float kDefaultOrthographicSize = 9.0f;

  // Half the visible height at 9:16 and wider, in world units.
  float orthographicSize = kDefaultOrthographicSize;  // = 9
  Color backgroundColor = Color::Black();             // what the view is cleared to

  ~Camera() override;

  void Configure(const Properties& settings) override;
  // When the camera becomes enabled on an active object / stops being so: it joins or
  // leaves the short list the main camera is looked up in.
  void OnEnable() override;
  void OnDisable() override;

  // The first live, enabled camera on an object tagged "MainCamera"; nullptr when none.
  static Camera* main();
  // The same for one runtime. Asked a few times every frame, so it looks only at the
  // enabled cameras, not at every object (the whole scene only when two could be main).
  static Camera* MainOf(const Runtime& runtime);

  // Width / height of the view (the screen's own, or 9:16 when letterboxed).
  float aspect() const;
  // Half of what is actually visible, in world units.
  float viewHalfHeight() const;
  float viewHalfWidth() const;
  // The part of the screen the view covers; the rest is letterbox.
  PixelRect ViewportRect() const;

  // Screen pixels (z = depth in front of the camera) to world, and back.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  Vec3 WorldToScreenPoint(Vec3 world) const;

 private:
  void ScreenSize(int& width, int& height) const;
  float PixelsPerUnit() const;
};

}  // namespace ht
