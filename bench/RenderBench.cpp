// One drawn frame on SDL's software renderer (offscreen, as screenshots and the tests draw):
// 300 sprites of the game's art and 50 text labels on a canvas, built into a render list and
// rasterised. The sprites come in the game's sizes (zombies 1.4 world units, coins 0.7,
// sparks 0.35) or, for the worst case, all 1.2 units (the sprites alone then cover the
// screen 2.3 times). "Present" adds handing the picture to the window, which the
// offscreen driver makes cost about 1.6 ms of its own. It asks for the offscreen driver
// itself.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/View.h"
#include "engine/scene/SceneLoader.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "platform/sdl/SdlRenderer.h"

namespace ht {
namespace {

constexpr int kSprites = 300;
constexpr int kLabels = 50;

const char* const kArt[] = {"zombie_regular_walk1",
                            "zombie_runner_walk1",
                            "zombie_armored_walk1",
                            "coin",
                            "spikes",
                            "heart",
                            "star_filled",
                            "fire_particle"};
const char* const kLayers[] = {"Field", "Enemies", "Effects"};

class Frame {
 public:
  Frame(int width, int height) {
    Log::SetEcho(false);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_Init(SDL_INIT_VIDEO);
    IMG_Init(IMG_INIT_PNG);
    TTF_Init();
    window_ = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    renderer_ = std::make_unique<SdlRenderer>(sdl_);
    rt_.screenWidth = width;
    rt_.screenHeight = height;
  }
  Frame(int width, int height, bool large) : Frame(width, height) {
    Random::Seed(1);
    GameObject& cam = rt_.CreateObject("Main Camera");
    cam.tag = "MainCamera";
    cam.transform().SetPosition({0, 0, -10});
    cam.AddComponent<Camera>();
    for (int i = 0; i < kSprites; ++i) {
      GameObject& o = rt_.CreateObject("Sprite" + std::to_string(i));
      o.transform().SetPosition(
          {Random::Range(-4.5f, 4.5f), Random::Range(-8.5f, 8.5f), Random::Range(-1.0f, 1.0f)});
      if (i % 10 == 0) o.transform().SetLocalRotation(Random::Range(-20.0f, 20.0f));
      SpriteRenderer& s = o.AddComponent<SpriteRenderer>();
      s.sprite = kArt[i % 8];
      const float side = large ? 1.2f : (i % 5 == 0 ? 1.4f : (i % 5 < 3 ? 0.7f : 0.35f));
      s.size = {side, side};
      s.sortingLayerName = kLayers[i % 3];
    }
    GameObject& canvas = rt_.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    for (int i = 0; i < kLabels; ++i) {
      GameObject& o = rt_.CreateObject("Label" + std::to_string(i), &canvas.transform());
      UiRect& r = o.AddComponent<UiRect>();
      r.anchoredPosition = {static_cast<float>((i % 5) * 200 - 400),
                            static_cast<float>((i / 5) * 170 - 800)};
      r.sizeDelta = {190, 80};
      Text& t = o.AddComponent<Text>();
      t.text = "Level " + std::to_string(i + 1);
      t.fontSize = 44;
      t.outlineWidth = i % 2 ? 3 : 0;
    }
    rt_.Frame();
  }
  ~Frame() {
    renderer_.reset();
    SDL_DestroyRenderer(sdl_);
    SDL_DestroyWindow(window_);
    TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }

  Runtime& runtime() { return rt_; }
  void Build() { list_.Build(rt_, View::Of(rt_)); }
  void Draw(bool present) {
    renderer_->Draw(list_);
    if (present)
      SDL_RenderPresent(sdl_);
    else
      SDL_RenderFlush(sdl_);
  }
  const RenderList& list() const { return list_; }
  int drawCalls() const { return renderer_->lastDrawCalls(); }

 private:
  Runtime rt_;
  RenderList list_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  std::unique_ptr<SdlRenderer> renderer_;
};

// Args: width, height, all sprites large (0/1), present (0/1).
void BM_RenderFrame(benchmark::State& state) {
  Frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), state.range(2));
  const bool present = state.range(3) != 0;
  f.Build();
  f.Draw(present);  // textures and text lines are loaded once, as after a scene's first frame
  for (auto _ : state) {
    f.Build();
    f.Draw(present);
  }
  state.counters["items"] = static_cast<double>(f.list().items.size());
  state.counters["drawCalls"] = f.drawCalls();
}
BENCHMARK(BM_RenderFrame)
    ->ArgNames({"w", "h", "large", "present"})
    ->Args({450, 800, 0, 0})
    ->Args({450, 800, 0, 1})
    ->Args({450, 800, 1, 0})
    ->Args({1080, 1920, 0, 0})
    ->Unit(benchmark::kMillisecond);

// The render showcase as the window shows it: every element moving, a logic frame and a
// drawn frame per iteration.
void BM_ShowcaseFrame(benchmark::State& state) {
  Frame f(450, 800);
  RegisterEngineComponents();
  f.runtime().SetSceneBuilder(
      [](Runtime& r, const std::string& name) { return LoadScene(r, name); });
  if (!f.runtime().LoadSceneNow("Showcase")) {
    state.SkipWithError("no Showcase scene");
    return;
  }
  f.runtime().RunFrames(60);
  for (auto _ : state) {
    f.runtime().Frame();
    f.Build();
    f.Draw(false);
  }
  state.counters["items"] = static_cast<double>(f.list().items.size());
  state.counters["drawCalls"] = f.drawCalls();
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMillisecond);

// The engine's share alone: walking the scene into a sorted list.
void BM_BuildRenderList(benchmark::State& state) {
  Frame f(450, 800, false);
  for (auto _ : state) {
    f.Build();
    benchmark::DoNotOptimize(f.list().items.data());
  }
}
BENCHMARK(BM_BuildRenderList)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht

BENCHMARK_MAIN();
