#pragma once

#include <deque>

#include "engine/core/Math.h"

namespace ht {

// One event as the platform (or a test script) delivers it. Positions are screen pixels,
// origin at the bottom-left, Y up.
struct InputEvent {
  enum class Type { PointerDown, PointerMove, PointerUp, BackKey };
  Type type = Type::PointerMove;
  Vec2 position;
};

// The primary pointer and the back key as seen during one frame. Events queue between
// frames and are applied in the input phase; a press and a release that arrive in the same
// frame are spread over two frames so a tap is always seen going down, then up.
class InputState {
 public:
  void Push(const InputEvent& e) { queue_.push_back(e); }
  void BeginFrame();

  bool pointerDown() const { return down_; }
  bool pointerHeld() const { return held_; }
  bool pointerUp() const { return up_; }
  Vec2 pointerPosition() const { return position_; }
  bool backKeyUp() const { return backUp_; }

  bool multiTouchEnabled = false;
  // An interface element holds the pointer (a button being pressed, a scroll being
  // dragged); game touch code leaves the pointer alone while it is set.
  bool uiSelected = false;

 private:
  std::deque<InputEvent> queue_;
  bool down_ = false, held_ = false, up_ = false, backUp_ = false;
  Vec2 position_;
};

// Game code's view of the current runtime's input.
struct Input {
  static bool GetMouseButtonDown(int button = 0);
  static bool GetMouseButton(int button = 0);
  static bool GetMouseButtonUp(int button = 0);
  static Vec2 mousePosition();
  static bool GetBackKeyUp();
  static bool multiTouchEnabled();
  static void SetMultiTouchEnabled(bool on);
  static bool IsInterfaceSelected();
};

}  // namespace ht
