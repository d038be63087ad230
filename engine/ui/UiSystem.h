#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderList.h"

namespace ht {

class Button;
class Canvas;
class GameObject;
class Graphic;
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
  // How many times the canvases and their widgets were gathered from the tree (they are
  // gathered again only when the runtime's interface version moves).
  uint64_t gatherCount() const { return gathers_; }
  // The canvases laid out each frame: the shown ones, one per object.
  size_t canvasCount() const { return canvases_.size(); }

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

  // A widget that may take the pointer, as gathered; whether it does this frame depends on
  // its graphics' raycastTarget flags.
  struct Candidate {
    GameObject* object;
    UiRect* rect;
    uint32_t canvas;  // into canvases_
    int scroll;       // the innermost scroll area around it (into scrollNodes_), -1: none
    bool always;      // a button or a scroll area: it takes the pointer whatever its looks
    uint32_t graphicsBegin, graphicsEnd;  // into graphics_
  };
  // A scroll area that clips (while its `clip` is set) what lies inside it.
  struct ScrollNode {
    ScrollRect* scroll;
    UiRect* rect;
    uint32_t canvas;
    int parent;
  };

  void Collect(Runtime& runtime);
  void Gather(Runtime& runtime);
  void FindCanvases(GameObject& o);
  void GatherUnder(GameObject& o, uint32_t canvas, int scroll);
  void BuildTargets();
  void Press(Vec2 p);
  void Hold(Vec2 p);
  void Release(Vec2 p);
  void CancelPress();
  Button* ButtonAt(Vec2 p) const;
  bool Valid(const Button* b, uint64_t id) const;
  bool Valid(const ScrollRect* s, uint64_t id) const;
  Vec2 LocalPoint(const ScrollRect& s, Vec2 screen) const;

  Runtime* runtime_ = nullptr;
  Runtime* gatheredFor_ = nullptr;
  uint64_t gatheredVersion_ = 0;
  uint64_t gathers_ = 0;
  std::vector<Canvas*> canvases_;  // active and enabled, in tree order; one per object
  std::vector<Candidate> candidates_;
  std::vector<Graphic*> graphics_;
  std::vector<ScrollNode> scrollNodes_;
  std::vector<int> scrollClips_;  // per scroll node: its clip this frame, -1: none
  std::vector<Target> targets_;   // in drawing order
  std::vector<ScreenRect> clips_;
  std::vector<Button*> buttons_;
  std::vector<ScrollRect*> scrolls_;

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
