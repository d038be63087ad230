/*
 * Draws a runtime's scene off screen and returns the picture as numbers a test can compare. The
 * constructor opens SDL video, a hidden window and a software renderer in turn and goes no further
 * once one fails, so callers check ready() before Draw. Draw rebuilds the render list from the
 * runtime on each call, and the destructor undoes only the steps that succeeded.
 */
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/RenderList.h"
#include "engine/render/View.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlRendererLeakScope.h"

namespace ht::test {

// One frame drawn by the window build's renderer into a hidden window; pixels as
// 0xRRGGBB, rows from the top.
class OffscreenWindow {
 public:
  OffscreenWindow(int width, int height) : width_(width), height_(height) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SdlRendererLeakScope systemDrivers;
    started_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!started_) return;
    window_ = SDL_CreateWindow("shape", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    if (window_) sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (sdl_) renderer_ = std::make_unique<SdlRenderer>(sdl_);
  }
  ~OffscreenWindow() {
    // The SdlRenderer was built on sdl_, so it goes before the SDL objects it uses.
    renderer_.reset();
    if (sdl_) SDL_DestroyRenderer(sdl_);
    if (window_) SDL_DestroyWindow(window_);
    if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  OffscreenWindow(const OffscreenWindow&) = delete;
  OffscreenWindow& operator=(const OffscreenWindow&) = delete;

  bool ready() const { return renderer_ != nullptr; }

  std::vector<uint32_t> Draw(Runtime& rt) {
    RenderList list;
    list.Build(rt, View::Of(rt));
    renderer_->Draw(list);
    std::vector<uint32_t> pixels(static_cast<size_t>(width_) * height_);
    SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width_ * 4);
    // Clears the alpha byte, so opaque black compares equal to 0.
    for (uint32_t& p : pixels) p &= 0xffffff;
    return pixels;
  }

 private:
  int width_, height_;
  bool started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

}  // namespace ht::test
