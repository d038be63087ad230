#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace ht {

class Button;
class Canvas;
class GameObject;
class Runtime;
class ScrollRect;
class UiRect;

// The interface's share of the pointer: buttons and scroll areas.
//
// The topmost interface object under the pointer (later canvases and later siblings are
// on top; images and texts with `raycastTarget`, buttons and scroll areas count) takes a
// press. The nearest button above it is pressed if it is interactable (one that is not
// swallows the press); the nearest scroll area above it takes the drag once the pointer
// has moved kDragThreshold, which cancels the button's press. A release over the pressed
// button clicks it.
//
// While an element holds the pointer, InputState::uiSelected is set: from the frame of the
// press through the frame of the release, so game code never sees either end of that touch.
class UiSystem {
 public:
  // Reference pixels the pointer moves before a press becomes a drag.
  static constexpr float kDragThreshold = 10;

  // Frame phase "interface": lays the canvases out, then handles the pointer.
  void Step();
  void Step(Runtime& runtime);
  // After objects were destroyed or a scene loaded: drops widgets that are gone.
  void Refresh(Runtime& runtime) { Collect(runtime); }

  // The button pressed last (kept after the release until a press elsewhere), or null.
  GameObject* currentSelectedGameObject() const;
  // The topmost interface object at a screen point, or null (uses the last layout).
  GameObject* HitTest(Vec2 screen) const;
  bool IsPointerOverInterface(Vec2 screen) const { return HitTest(screen) != nullptr; }

 private:
  struct Target {
    GameObject* object;
    UiRect* rect;
    Canvas* canvas;
    int clip;  // index into clips_, -1: none
    int layer, order;
    uint32_t sequence;
  };

  void Collect(Runtime& runtime);
  void CollectUnder(GameObject& o, Canvas& canvas, int clip);
  void Press(Vec2 p);
  void Hold(Vec2 p);
  void Release(Vec2 p);
  void CancelPress();
  Button* ButtonAt(Vec2 p) const;
  bool Valid(const Button* b, uint64_t id) const;
  bool Valid(const ScrollRect* s, uint64_t id) const;
  Vec2 LocalPoint(const ScrollRect& s, Vec2 screen) const;

  Runtime* runtime_ = nullptr;
  std::vector<Target> targets_;  // in drawing order
  std::vector<ScreenRect> clips_;
  std::vector<Button*> buttons_;
  std::vector<ScrollRect*> scrolls_;
  uint32_t sequence_ = 0;

  Button* pressed_ = nullptr;
  uint64_t pressedId_ = 0;
  ScrollRect* dragCandidate_ = nullptr;
  uint64_t dragId_ = 0;
  bool dragging_ = false;
  Vec2 pressAt_;
  float pressScale_ = 1;  // screen pixels per reference pixel where the press began
  Button* selected_ = nullptr;
  uint64_t selectedId_ = 0;
  bool releaseFrame_ = false;
};

}  // namespace ht
