#pragma once

#include <SDL.h>

namespace ht {

// Choices about the screen made before the first frame: whether there is one, how large a
// window it takes and how the window's pixels should be drawn.

// SDL's video drivers that have no screen behind them.
bool IsScreenlessVideoDriver(const char* driver);
// True when SDL settled on a screenless driver that `asked` (SDL_VIDEODRIVER: a name or a
// comma-separated list, null when unset) did not name: no display answered.
bool FellBackToNoScreen(const char* current, const char* asked);
// True when `asked` (a hint's value, maybe a comma-separated list) names `driver`.
bool NamesDriver(const char* asked, const char* driver);

struct WindowBorders {
  int top = 0, left = 0, bottom = 0, right = 0;
};
// The window `width` x `height` shrunk, its shape kept, so that it and its frame fit in
// `usable` (never grown), and centred there. A frame larger than the area leaves at least
// a 1x1 window whose title bar is still on screen.
SDL_Rect FitWindow(int width, int height, const SDL_Rect& usable, const WindowBorders& borders);

// Whether OpenGL on this window would run on the CPU (no graphics device, a virtual X
// server, Mesa told to draw in software), guessed from the system without making a GL
// context: making one only to ask costs tens of milliseconds and tens of MiB. A wrong
// "no" is caught on the renderer that is made anyway; a wrong "yes" costs speed only.
bool GlLikelyOnCpu(SDL_Window* window);

// The index of SDL's own software renderer among its render drivers; -1 if absent.
int SoftwareRenderDriverIndex();

}  // namespace ht
