/*
 * Answers the questions the window code asks before it commits to a display and a renderer:
 * whether SDL landed on a driver with no screen, how large a window fits, and whether OpenGL would
 * be drawn by the CPU. The last is judged from the environment, the device files and the X
 * server's extensions, so no OpenGL context has to be created first. The window is only looked at
 * on X11, and must already exist by then. Nothing is kept between calls.
 */
#include "platform/sdl/SdlDisplay.h"

#include <SDL_syswm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__linux__)
#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace ht {

bool IsScreenlessVideoDriver(const char* driver) {
  return driver &&
         (SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0);
}

// Compares whole entries of a comma-separated list, ignoring case: "x11,offscreen" names
// "offscreen" but "off" does not match. A null on either side names nothing.
bool NamesDriver(const char* asked, const char* driver) {
  if (!asked || !driver) return false;
  std::string_view rest(asked);
  const size_t length = std::strlen(driver);
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view name = rest.substr(0, comma);
    if (name.size() == length && SDL_strncasecmp(name.data(), driver, length) == 0) return true;
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return false;
}

// A screenless driver that was asked for is no fallback. With no hint set, `asked` is null, so
// landing on one counts as a fallback.
bool FellBackToNoScreen(const char* current, const char* asked) {
  return IsScreenlessVideoDriver(current) && !NamesDriver(asked, current);
}

SDL_Rect FitWindow(int width, int height, const SDL_Rect& usable, const WindowBorders& borders) {
  const int roomW = std::max(1, usable.w - borders.left - borders.right);
  const int roomH = std::max(1, usable.h - borders.top - borders.bottom);
  width = std::max(1, width);
  height = std::max(1, height);
  // One factor for both sides keeps the shape, and the 1.0 stops a small window from growing.
  // 450x800 in a 1000x700 room gives 0.875, so 393x700 after truncation.
  const double shrink =
      std::min({1.0, static_cast<double>(roomW) / width, static_cast<double>(roomH) / height});
  const int w = std::clamp(static_cast<int>(width * shrink), 1, roomW);
  const int h = std::clamp(static_cast<int>(height * shrink), 1, roomH);
  // Centred in the room the frame leaves; the title bar's top edge never above the area.
  const int x = usable.x + borders.left + std::max(0, (roomW - w) / 2);
  const int y = usable.y + borders.top + std::max(0, (roomH - h) / 2);
  return {x, y, w, h};
}

namespace {

#if defined(__linux__)
bool EnvSaysSoftwareGl() {
  const char* always = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  // Unset, empty, "0" and "false" all leave the question to the later checks.
  if (always && *always && std::strcmp(always, "0") != 0 && SDL_strcasecmp(always, "false") != 0)
    return true;
  const char* gallium = std::getenv("GALLIUM_DRIVER");
  if (!gallium) return false;
  for (const char* cpu : {"llvmpipe", "softpipe", "swr"})
    if (SDL_strcasecmp(gallium, cpu) == 0) return true;
  return false;
}

// A GPU this user may draw with: a DRM render node, or NVIDIA's own device.
bool HasUsableGpuDevice() {
  if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool found = false;
  while (const dirent* e = readdir(dri)) {
    if (std::strncmp(e->d_name, "renderD", 7) != 0) continue;
    const std::string path = std::string("/dev/dri/") + e->d_name;
    // A node that exists but is closed to this user does not count; the search goes on to the
    // next.
    if (access(path.c_str(), R_OK | W_OK) == 0) {
      found = true;
      break;
    }
  }
  closedir(dri);
  return found;
}

// A virtual X server (Xvfb, VNC) offers OpenGL only through Mesa's CPU rasteriser; a
// server with direct rendering announces it with one of these extensions.
bool XServerRendersDirectly(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  // When the server cannot be asked, the answer is "direct", so the accelerated renderer still
  // gets its try.
  if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return true;
  // SDL has loaded Xlib already; its symbols are only reachable through a handle.
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return true;
  using QueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<QueryExtension>(dlsym(xlib, "XQueryExtension"));
  bool direct = !query;
  for (const char* name : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (query && query(wm.info.x11.display, name, &opcode, &event, &error)) direct = true;
  }
  // Gives back only the reference taken by dlopen above; SDL's own keeps Xlib loaded.
  dlclose(xlib);
  return direct;
#else
  (void)window;
  return true;
#endif
}
#endif

}  // namespace

bool GlLikelyOnCpu(SDL_Window* window) {
#if defined(__linux__)
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || IsScreenlessVideoDriver(driver)) return true;
  if (EnvSaysSoftwareGl() || !HasUsableGpuDevice()) return true;
  if (std::strcmp(driver, "x11") == 0) return !XServerRendersDirectly(window);
  return false;
#else
  (void)window;
  return false;
#endif
}

int SoftwareRenderDriverIndex() {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::strcmp(info.name, "software") == 0) return i;
  }
  // To SDL_CreateRenderer, -1 means the first driver that supports the requested flags.
  return -1;
}

}  // namespace ht
