// The drawing of a level as the bot plays it, frame by frame, on SDL's software renderer in a
// hidden window (the offscreen driver): each logic frame is stepped, built into a render list
// and drawn and presented, and the draw and present alone are timed. Prints one JSON line:
// the frames drawn and the mean, median, 99th percentile and longest draw in milliseconds,
// and how many frames took longer than a 60 Hz frame.
//
//   SDL_VIDEODRIVER=offscreen build/release/PlayedDrawBench --level 3-14 --size 1080x1920
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderList.h"
#include "engine/render/View.h"
#include "platform/common/AppOptions.h"
#include "platform/common/AutoPlayer.h"
#include "platform/common/Boot.h"
#include "platform/common/Campaign.h"
#include "platform/sdl/SdlRenderer.h"

namespace {

constexpr int64_t kMaxFrames = 60 * 60 * 10;  // ten minutes of play at most
constexpr double kFrameBudgetMs = 1000.0 / 60;

int Usage() {
  std::fprintf(stderr,
               "usage: PlayedDrawBench [--level W-L] [--size WxH] [--skill careful] [--seed N] "
               "[--frames N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int world = 3, level = 14, width = 1080, height = 1920;
  std::string skill = "careful";
  uint64_t seed = 1;
  int64_t maxFrames = kMaxFrames;
  for (int i = 1; i < argc; ++i) {
    const bool more = i + 1 < argc;
    if (!std::strcmp(argv[i], "--level") && more) {
      if (std::sscanf(argv[++i], "%d-%d", &world, &level) != 2) return Usage();
    } else if (!std::strcmp(argv[i], "--size") && more) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0 ||
          width > 8192 || height > 8192)
        return Usage();
    } else if (!std::strcmp(argv[i], "--skill") && more) {
      skill = argv[++i];
    } else if (!std::strcmp(argv[i], "--frames") && more) {
      maxFrames = std::clamp<int64_t>(std::strtoll(argv[++i], nullptr, 10), 1, kMaxFrames);
    } else if (!std::strcmp(argv[i], "--seed") && more) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else {
      return Usage();
    }
  }
  const ht::AutoplaySkill* bot = ht::FindAutoplaySkill(skill);
  if (!bot) return Usage();
  ht::Log::SetEcho(false);

  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // As the game's window does on the software renderer: its pixels go straight out, not
  // through an OpenGL texture of SDL's own.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  IMG_Init(IMG_INIT_PNG);
  TTF_Init();
  SDL_Window* window = SDL_CreateWindow("draw", 0, 0, width, height, SDL_WINDOW_HIDDEN);
  SDL_Renderer* sdl = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (!sdl) {
    std::fprintf(stderr, "no window or renderer: %s\n", SDL_GetError());
    return 1;
  }
  std::vector<double> ms;
  std::string outcome = "unfinished";
  {
    auto renderer = std::make_unique<ht::SdlRenderer>(sdl);
    ht::AppOptions options;
    options.world = world;
    options.level = level;
    options.autoplay = skill;
    options.untilEnd = true;
    options.seed = seed;
    ht::Boot boot(options, ht::BootTarget::Headless);
    ht::Runtime runtime;
    runtime.screenWidth = width;
    runtime.screenHeight = height;
    if (!boot.Start(runtime)) return 1;
    ht::Campaign campaign(*bot, boot.seed(), false);
    ht::RenderList list;
    for (int64_t f = 0; f < maxFrames && !campaign.done(); ++f) {
      campaign.BeforeFrame(runtime);
      runtime.Frame();
      list.Build(runtime, ht::View::Of(runtime));
      const auto t0 = std::chrono::steady_clock::now();
      renderer->Draw(list);
      SDL_RenderPresent(sdl);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    if (campaign.done()) outcome = "ended";
    runtime.SendAppQuit();
  }
  SDL_DestroyRenderer(sdl);
  SDL_DestroyWindow(window);
  TTF_Quit();
  IMG_Quit();
  SDL_Quit();
  if (ms.empty()) return 1;
  std::vector<double> sorted = ms;
  std::sort(sorted.begin(), sorted.end());
  auto at = [&](double q) {
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(q * (sorted.size() - 1) + 0.5))];
  };
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  const long over =
      std::count_if(ms.begin(), ms.end(), [](double v) { return v > kFrameBudgetMs; });
  std::printf(
      "{\"level\":\"%d-%d\",\"size\":\"%dx%d\",\"frames\":%zu,\"outcome\":\"%s\",\"meanMs\":%.3f,"
      "\"p50Ms\":%.3f,\"p99Ms\":%.3f,\"maxMs\":%.3f,\"over16_7ms\":%ld}\n",
      world, level, width, height, ms.size(), outcome.c_str(), mean, at(0.5), at(0.99),
      sorted.back(), over);
  return 0;
}
