#pragma once

#include <SDL.h>

#include <vector>

#include "engine/core/Math.h"

namespace ht {

class Runtime;

// Turns SDL's events into the runtime's input and app events: the left mouse button or a
// finger as the primary pointer, Escape and the Android back key as the back key, focus
// and minimising as app pause, closing the window as quit. Keep one for the whole run; it
// remembers which finger is the pointer and whether the app is paused.
class SdlInput {
 public:
  // Sets SDL's hints so a touch never also arrives as a mouse click, nor a click as a
  // touch. Safe before or after SDL_Init; the constructor calls it.
  static void SetHints();

  SdlInput();

  void Handle(const SDL_Event& event, Runtime& runtime);

  // Where window coordinates land. By default everything comes from the event's window
  // (its size in points and in pixels, which differ on high-DPI screens) and the engine
  // screen is fitted and centred in it, as a letterboxed picture is. Tests and
  // renderers with another layout set them here.
  void SetWindowSize(int pointsWide, int pointsHigh, int pixelsWide, int pixelsHigh);
  // The engine screen's rectangle in window pixels, top-left origin (the letterbox).
  void SetScreenRect(SDL_Rect rect);

  // Window pixels (top-left origin, Y down) to engine screen pixels (bottom-left, Y up).
  Vec2 ToScreen(float pixelX, float pixelY, const Runtime& runtime) const;

  bool appPaused() const { return paused_; }

 private:
  enum class Owner { None, Mouse, Finger };
  struct HeldFinger {
    SDL_FingerID id;
    Vec2 position;  // engine screen pixels
  };

  void OnMouse(const SDL_Event& e, Runtime& rt);
  void OnFinger(const SDL_Event& e, Runtime& rt);
  void OnWindow(const SDL_Event& e, Runtime& rt);
  void RefreshWindowSize(Uint32 windowId);
  Vec2 FromPoints(int x, int y, const Runtime& rt) const;
  Vec2 FromNormalised(float x, float y, const Runtime& rt) const;
  void Press(Owner owner, SDL_FingerID finger, Vec2 at, Runtime& rt);
  void Release(Vec2 at, Runtime& rt);
  void SetPaused(bool paused, Runtime& rt);
  void RequestQuit(Runtime& rt);

  bool sizeFixed_ = false;
  int pointsWide_ = 0, pointsHigh_ = 0, pixelsWide_ = 0, pixelsHigh_ = 0;
  bool rectFixed_ = false;
  SDL_Rect screenRect_{0, 0, 0, 0};

  Owner owner_ = Owner::None;
  SDL_FingerID pointerFinger_ = 0;
  Vec2 lastPosition_;
  std::vector<HeldFinger> fingers_;  // every finger down, first pressed first
  bool paused_ = false;
  bool quitSent_ = false;
};

// The pump's one call per event.
inline void HandleSdlEvent(const SDL_Event& event, Runtime& runtime, SdlInput& input) {
  input.Handle(event, runtime);
}

}  // namespace ht
