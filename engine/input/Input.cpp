/*
 * Turns queued pointer and back key events into per-frame state, which the static accessors read
 * from the current runtime. Press and release flags last one frame, while the held flag and
 * position carry over. At most one press or release is applied per frame.
 */
#include "engine/input/Input.h"

#include "engine/core/Runtime.h"

namespace ht {

void InputState::BeginFrame() {
  down_ = up_ = backUp_ = false;
  bool pointerChanged = false;
  while (!queue_.empty()) {
    const InputEvent e = queue_.front();
    const bool transition =
        e.type == InputEvent::Type::PointerDown || e.type == InputEvent::Type::PointerUp;
    // Tested before the pop so the event stays queued: down, move, up gives down and move in this
    // frame, up in the next.
    if (transition && pointerChanged) break;  // the rest waits for the next frame
    queue_.pop_front();
    switch (e.type) {
      case InputEvent::Type::PointerDown:
        position_ = e.position;
        // A repeated press while held only updates the position.
        if (!held_) {
          down_ = held_ = true;
          pointerChanged = true;
        }
        break;
      case InputEvent::Type::PointerMove:
        position_ = e.position;
        break;
      case InputEvent::Type::PointerUp:
        position_ = e.position;
        if (held_) {
          held_ = false;
          up_ = true;
          pointerChanged = true;
        }
        break;
      case InputEvent::Type::BackKey:
        backUp_ = true;
        break;
    }
  }
}

// The button number is ignored; all buttons read the one pointer.
bool Input::GetMouseButtonDown(int) {
  return Runtime::Current().input().pointerDown();
}
bool Input::GetMouseButton(int) {
  return Runtime::Current().input().pointerHeld();
}
bool Input::GetMouseButtonUp(int) {
  return Runtime::Current().input().pointerUp();
}
Vec2 Input::mousePosition() {
  return Runtime::Current().input().pointerPosition();
}
bool Input::GetBackKeyUp() {
  return Runtime::Current().input().backKeyUp();
}
bool Input::multiTouchEnabled() {
  return Runtime::Current().input().multiTouchEnabled;
}
void Input::SetMultiTouchEnabled(bool on) {
  Runtime::Current().input().multiTouchEnabled = on;
}
bool Input::IsInterfaceSelected() {
  return Runtime::Current().input().uiSelected;
}

}  // namespace ht
