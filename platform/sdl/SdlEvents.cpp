#include "platform/sdl/SdlEvents.h"

#include <SDL.h>

#include "platform/sdl/SdlInput.h"

namespace ht {
namespace {

void ToggleFullscreen(Uint32 windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  if (!window) return;
  const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  SDL_SetWindowFullscreen(window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

}  // namespace

int PumpSdlEvents(Runtime& runtime) {
  // One for the whole run: it remembers which finger is the pointer and the pause state.
  static SdlInput input;
  SDL_Event e;
  int count = 0;
  while (SDL_PollEvent(&e)) {
    ++count;
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) {
      ToggleFullscreen(e.key.windowID);
      continue;
    }
    HandleSdlEvent(e, runtime, input);
  }
  return count;
}

}  // namespace ht
