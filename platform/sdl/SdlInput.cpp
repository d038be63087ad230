/*
 * Handle sorts SDL events by type; the mouse, finger and window handlers push pointer events into
 * the runtime's input or tell it of pause and quit. Mouse and touch share one pointer: owner_ says
 * who holds it, and only Press and Release change it, so a second source cannot press while it is
 * held. Positions become window pixels first and then, in ToScreen, engine pixels with Y up. The
 * window's size is read again before each conversion unless SetWindowSize has fixed it.
 */
#include "platform/sdl/SdlInput.h"

#include <algorithm>

#include "engine/core/Runtime.h"
#include "engine/input/Input.h"

namespace ht {

void SdlInput::SetHints() {
  // Fingers arrive as finger events only, the mouse as mouse events only: one press each.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

SdlInput::SdlInput() {
  SetHints();
}

void SdlInput::SetWindowSize(int pointsWide, int pointsHigh, int pixelsWide, int pixelsHigh) {
  // From here on RefreshWindowSize returns at once, so these sizes stay in force whatever window
  // an event names.
  sizeFixed_ = true;
  pointsWide_ = pointsWide;
  pointsHigh_ = pointsHigh;
  pixelsWide_ = pixelsWide;
  pixelsHigh_ = pixelsHigh;
}

void SdlInput::SetScreenRect(SDL_Rect rect) {
  // An empty rectangle turns the override off, and ToScreen goes back to fitting the screen into
  // the window.
  rectFixed_ = rect.w > 0 && rect.h > 0;
  screenRect_ = rect;
}

void SdlInput::RefreshWindowSize(Uint32 windowId) {
  if (sizeFixed_) return;
  // Window id 0 falls back to the window with keyboard focus. With no window at all the last known
  // sizes stay.
  SDL_Window* window = windowId ? SDL_GetWindowFromID(windowId) : SDL_GetKeyboardFocus();
  if (!window) return;
  SDL_GetWindowSize(window, &pointsWide_, &pointsHigh_);
  SDL_GetWindowSizeInPixels(window, &pixelsWide_, &pixelsHigh_);
}

Vec2 SdlInput::ToScreen(float pixelX, float pixelY, const Runtime& rt) const {
  const float sw = static_cast<float>(rt.screenWidth), sh = static_cast<float>(rt.screenHeight);
  float rx = 0, ry = 0, rw = sw, rh = sh;
  if (rectFixed_) {
    rx = static_cast<float>(screenRect_.x);
    ry = static_cast<float>(screenRect_.y);
    rw = static_cast<float>(screenRect_.w);
    rh = static_cast<float>(screenRect_.h);
  } else if (pixelsWide_ > 0 && pixelsHigh_ > 0 && sw > 0 && sh > 0) {
    // The smaller ratio fits both ways. A 1920x1080 screen in a 1280x1024 window gets scale 0.667,
    // so the picture is 1280x720 with ry = 152: pixel row 152 maps to y = 1080 and row 872 to y =
    // 0. Points on the bars map outside the screen; they are not clamped.
    const float dw = static_cast<float>(pixelsWide_), dh = static_cast<float>(pixelsHigh_);
    const float scale = std::min(dw / sw, dh / sh);
    rw = sw * scale;
    rh = sh * scale;
    rx = (dw - rw) / 2;
    ry = (dh - rh) / 2;
  }
  // No usable rectangle: dividing by its size is avoided and only Y is turned over.
  if (rw <= 0 || rh <= 0) return {pixelX, sh - pixelY};
  return {(pixelX - rx) * sw / rw, sh - (pixelY - ry) * sh / rh};
}

Vec2 SdlInput::FromPoints(int x, int y, const Runtime& rt) const {
  // On a high-DPI window of 800 points and 1600 pixels the factor is 2, so x = 100 becomes pixel
  // 200. Until a size is known the factor is 1.
  const float sx = pointsWide_ > 0 ? static_cast<float>(pixelsWide_) / pointsWide_ : 1.0f;
  const float sy = pointsHigh_ > 0 ? static_cast<float>(pixelsHigh_) / pointsHigh_ : 1.0f;
  return ToScreen(x * sx, y * sy, rt);
}

Vec2 SdlInput::FromNormalised(float x, float y, const Runtime& rt) const {
  // Finger positions are fractions of the window, so 0.5 is its middle whatever its size in
  // points.
  const float w = pixelsWide_ > 0 ? static_cast<float>(pixelsWide_) : rt.screenWidth;
  const float h = pixelsHigh_ > 0 ? static_cast<float>(pixelsHigh_) : rt.screenHeight;
  return ToScreen(x * w, y * h, rt);
}

void SdlInput::Press(Owner owner, SDL_FingerID finger, Vec2 at, Runtime& rt) {
  owner_ = owner;
  pointerFinger_ = finger;
  lastPosition_ = at;
  rt.input().Push({InputEvent::Type::PointerDown, at});
}

void SdlInput::Release(Vec2 at, Runtime& rt) {
  // pointerFinger_ keeps its old id here, so it means something only while owner_ is Finger.
  owner_ = Owner::None;
  lastPosition_ = at;
  rt.input().Push({InputEvent::Type::PointerUp, at});
}

void SdlInput::OnMouse(const SDL_Event& e, Runtime& rt) {
  if (e.type == SDL_MOUSEMOTION) {
    // Moves with no button down still go out, as hovering; while a finger holds the pointer they
    // would drag it away, so they are dropped.
    if (e.motion.which == SDL_TOUCH_MOUSEID || owner_ == Owner::Finger) return;
    RefreshWindowSize(e.motion.windowID);
    lastPosition_ = FromPoints(e.motion.x, e.motion.y, rt);
    rt.input().Push({InputEvent::Type::PointerMove, lastPosition_});
    return;
  }
  // A click SDL made up from a touch: the finger events already stand for it.
  if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
  RefreshWindowSize(e.button.windowID);
  const Vec2 at = FromPoints(e.button.x, e.button.y, rt);
  // A button-up counts only if the mouse holds the pointer. After a pause has already released the
  // press, the real button-up therefore sends no second PointerUp.
  if (e.type == SDL_MOUSEBUTTONDOWN && owner_ == Owner::None)
    Press(Owner::Mouse, 0, at, rt);
  else if (e.type == SDL_MOUSEBUTTONUP && owner_ == Owner::Mouse)
    Release(at, rt);
}

void SdlInput::OnFinger(const SDL_Event& e, Runtime& rt) {
  if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return;  // a touch made up from the mouse
  RefreshWindowSize(e.tfinger.windowID);
  const SDL_FingerID id = e.tfinger.fingerId;
  const Vec2 at = FromNormalised(e.tfinger.x, e.tfinger.y, rt);
  auto held = std::find_if(fingers_.begin(), fingers_.end(),
                           [id](const HeldFinger& f) { return f.id == id; });
  const bool isPointer = owner_ == Owner::Finger && pointerFinger_ == id;
  switch (e.type) {
    case SDL_FINGERDOWN:
      // A repeated down for a finger already held adds no second entry, so one up removes it
      // completely.
      if (held == fingers_.end()) fingers_.push_back({id, at});
      if (owner_ == Owner::None) Press(Owner::Finger, id, at, rt);
      break;
    case SDL_FINGERMOTION:
      // Fingers that are not the pointer are followed too, so one that takes over later presses
      // where it is now and not where it landed.
      if (held != fingers_.end()) held->position = at;
      if (isPointer) {
        lastPosition_ = at;
        rt.input().Push({InputEvent::Type::PointerMove, at});
      }
      break;
    case SDL_FINGERUP:
      // Erased before the takeover below, or the lifted finger could be picked again as the front
      // one. `held` is invalid from here on.
      if (held != fingers_.end()) fingers_.erase(held);
      if (!isPointer) break;
      Release(at, rt);
      // With multi-touch on, a finger still down takes over; with it off, only a new touch
      // becomes the pointer, as a phone reporting a single touch behaves.
      if (rt.input().multiTouchEnabled && !fingers_.empty())
        Press(Owner::Finger, fingers_.front().id, fingers_.front().position, rt);
      break;
    default:
      break;
  }
}

void SdlInput::OnWindow(const SDL_Event& e, Runtime& rt) {
  switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
      SetPaused(true, rt);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
      SetPaused(false, rt);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      RefreshWindowSize(e.window.windowID);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      RequestQuit(rt);
      break;
    default:
      break;
  }
}

void SdlInput::SetPaused(bool paused, Runtime& rt) {
  // Losing focus and minimising arrive together; the game hears of it once.
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    // The release of a finger held across the switch goes to someone else.
    if (owner_ != Owner::None) Release(lastPosition_, rt);
    // Ups that arrive after the switch then find no held finger, and no stale one can take over
    // the pointer on return.
    fingers_.clear();
  }
  rt.SendAppPause(paused);
}

void SdlInput::RequestQuit(Runtime& rt) {
  // Closing the last window also posts SDL_QUIT.
  if (quitSent_) return;
  // Never reset, so the runtime is told to quit once at most.
  quitSent_ = true;
  rt.SendAppQuit();
  rt.Quit();
}

void SdlInput::Handle(const SDL_Event& e, Runtime& rt) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
      OnMouse(e, rt);
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      OnFinger(e, rt);
      break;
    // Acting on the release gives one back event per press: a held key repeats as further
    // key-downs.
    case SDL_KEYUP:
      if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK || e.key.keysym.sym == SDLK_AC_BACK)
        rt.input().Push({InputEvent::Type::BackKey, {}});
      break;
    case SDL_WINDOWEVENT:
      OnWindow(e, rt);
      break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
      SetPaused(true, rt);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      SetPaused(false, rt);
      break;
    case SDL_APP_TERMINATING:
    case SDL_QUIT:
      RequestQuit(rt);
      break;
    default:
      break;
  }
}

}  // namespace ht
