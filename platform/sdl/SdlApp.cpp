#include "platform/sdl/SdlApp.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "platform/web/WebPage.h"
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/RenderList.h"
#include "engine/render/View.h"
#include "engine/services/UrlOpener.h"
#include "engine/time/Clock.h"
#include "platform/common/Boot.h"
#include "platform/common/ScriptPlayer.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlDisplay.h"
#include "platform/sdl/SdlEvents.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlRenderer.h"
#include "platform/sdl/SdlRendererLeakScope.h"
#include "platform/sdl/SdlUrl.h"

namespace ht {
namespace {

// A phone's shape at a size that fits any desktop screen.
constexpr int kDefaultWindowWidth = 450;
constexpr int kDefaultWindowHeight = 800;
constexpr int kMinWindowWidth = 180;
constexpr int kMinWindowHeight = 320;
// Logic frames one pass may run to catch up; a slower machine runs the game slower
// rather than in longer steps.
constexpr int kMaxCatchUpFrames = 4;
// How long a minimised window sleeps between looks at its events.
[[maybe_unused]] constexpr int kHiddenWaitMs = 250;  // unused in a page, which cannot wait
// A screenshot time that game time never reaches (time scale 0) gives up after this much
// real time past it.
constexpr double kScreenshotGraceSeconds = 60;
// Set in the environment, the first present is logged with its time.
constexpr const char* kFirstPresentStampVariable = "HORDETAP_STAMP_FIRST_PRESENT";
// A screen that showed the same picture this many logic frames in a row, with no event and
// nothing timed that could come due, is still: the loop then waits for events instead of
// running frames, looking again this often (an Update that reads the wall clock, such as a
// countdown, still gets a say).
[[maybe_unused]] constexpr int kStillFrames = 30;
[[maybe_unused]] constexpr int kStillWaitMs = 250;
// Logic frames a screenshot run steps between looks at its events (a quit from a signal).
constexpr int kScreenshotFramesPerEventPump = 8;

// OpenGL drawn by the CPU (a machine or virtual display without a graphics card) costs
// several times what SDL's own software renderer does.
bool DrawsGlOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0)
    return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string gl(reinterpret_cast<const char*>(name));
  for (const char* cpu : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (gl.find(cpu) != std::string::npos) return true;
  return false;
}

class WindowApp {
 public:
  explicit WindowApp(const AppOptions& options)
      : options_(options), boot_(options, BootTarget::Window) {}
  ~WindowApp() { Close(); }

  int Run();

 private:
  bool Open(bool offscreen);
  bool OpenWindow(bool offscreen);
  bool OpenRenderer(bool offscreen);
  void Close();
  void RefreshScreenSize();
  bool Tick();
  bool RunFrame();
  bool Draw(bool force);
  bool Save(const std::string& file);
  int RunScreenshots();
  bool RunLengthReached() const;
  double Now() const {
    return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency();
  }
  static int SDLCALL Watch(void* self, SDL_Event* e);
  // Nothing in the engine can move on its own: no finger down, no routine or call that can
  // come due, no animator that can still move something.
  bool NothingDue() const;
  void Present();

  AppOptions options_;
  Boot boot_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* sdl_ = nullptr;
  bool sdlStarted_ = false;
  std::unique_ptr<SdlRenderer> renderer_;
  std::unique_ptr<SdlAudio> audio_;
  SdlUrl url_;
  std::unique_ptr<Runtime> runtime_;
  ScriptPlayer script_;
  RenderList list_, shown_;
  bool haveShown_ = false;
  bool exposed_ = true;
  double last_ = 0;
  double accumulator_ = 0;
  double lastPresent_ = -1;
  bool presented_ = false;
  int stillFrames_ = 0;
  int64_t presents_ = 0;
  // Wall time spent waiting on a still screen, which the game's clock does not count.
  double stillSeconds_ = 0;
};

[[maybe_unused]] std::string FormatSeconds(double s) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", s);
  return text;
}

bool WindowApp::NothingDue() const {
  Runtime& rt = *runtime_;
  const float scale = rt.clock().timeScale();
  return !rt.input().pointerHeld() && !rt.routines().AnyCanComeDue(scale) &&
         !rt.delayedCalls().AnyCanComeDue(scale) && !rt.animation().AnyCanChange(scale);
}

void WindowApp::Present() {
  SdlRendererLeakScope systemDrivers;  // the first one makes the window's own pixels
  SDL_RenderPresent(sdl_);
  ++presents_;
  if (presented_) return;
  presented_ = true;
  // For the side-by-side benchmark (bench/): when the first picture reached the window,
  // on the clock a launching script can read too.
  if (std::getenv(kFirstPresentStampVariable)) {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    Log::InfoShown("first present at monotonic " +
                   std::to_string(std::chrono::duration<double>(now).count()));
  }
}

int SDLCALL WindowApp::Watch(void* self, SDL_Event* e) {
  if (e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_EXPOSED ||
                                     e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                     e->window.event == SDL_WINDOWEVENT_RESTORED))
    static_cast<WindowApp*>(self)->exposed_ = true;
  return 1;
}

bool WindowApp::Open(bool offscreen) {
  SdlRendererLeakScope systemDrivers;
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // A hidden window for pictures needs no display at all.
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  SdlInput::SetHints();
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    Log::Error(std::string("SDL could not start its video: ") + SDL_GetError());
    return false;
  }
  sdlStarted_ = true;
  // SDL quietly falls back to a window nobody can see, which would run until killed.
  if (FellBackToNoScreen(SDL_GetCurrentVideoDriver(), SDL_GetHint(SDL_HINT_VIDEODRIVER))) {
    Log::Error(
        "no display to open the window on (is DISPLAY or WAYLAND_DISPLAY set?); "
        "SDL_VIDEODRIVER=offscreen runs without one");
    return false;
  }
  if ((IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) == 0)
    Log::Warn(std::string("SDL_image has no PNG support: ") + IMG_GetError());
  if (TTF_Init() != 0) Log::Warn(std::string("SDL_ttf failed to start: ") + TTF_GetError());

  if (!OpenWindow(offscreen)) return false;
  if (!OpenRenderer(offscreen)) return false;
  renderer_ = std::make_unique<SdlRenderer>(sdl_);
  SDL_AddEventWatch(&WindowApp::Watch, this);
  return true;
}

bool WindowApp::OpenWindow(bool offscreen) {
  const double scale = options_.scale > 0 ? options_.scale : 1.0;
  int w = std::max(kMinWindowWidth, static_cast<int>(std::lround(kDefaultWindowWidth * scale)));
  int h = std::max(kMinWindowHeight, static_cast<int>(std::lround(kDefaultWindowHeight * scale)));
  // A window taller than the screen would put its title bar, and the way to move it,
  // out of reach. A hidden one keeps the size asked for: pictures are taken at it.
  const bool fit = !offscreen && !IsScreenlessVideoDriver(SDL_GetCurrentVideoDriver());
  SDL_Rect usable{0, 0, 0, 0};
  const bool haveUsable =
      fit && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0;
  SDL_Rect place{static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
                 w, h};
  if (haveUsable) place = FitWindow(w, h, usable, {});
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= offscreen ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options_.fullscreen && !options_.windowed && !offscreen)
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow("Horde Tap", place.x, place.y, place.w, place.h, flags);
  if (!window_) {
    Log::Error(std::string("SDL could not open a window: ") + SDL_GetError());
    return false;
  }
  SDL_SetWindowMinimumSize(window_, std::min(kMinWindowWidth, place.w),
                           std::min(kMinWindowHeight, place.h));
  // The frame is known once the window is on screen; refit with it in the room.
  WindowBorders b;
  if (haveUsable && !(flags & SDL_WINDOW_FULLSCREEN_DESKTOP) &&
      SDL_GetWindowBordersSize(window_, &b.top, &b.left, &b.bottom, &b.right) == 0) {
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0) {
      const SDL_Rect framed = FitWindow(w, h, usable, b);
      if (framed.w != place.w || framed.h != place.h) {
        SDL_SetWindowMinimumSize(window_, std::min(kMinWindowWidth, framed.w),
                                 std::min(kMinWindowHeight, framed.h));
        SDL_SetWindowSize(window_, framed.w, framed.h);
        SDL_SetWindowPosition(window_, framed.x, framed.y);
      }
    }
  }
  return true;
}

bool WindowApp::OpenRenderer(bool offscreen) {
  // Screenshots want the same pixels on every machine: the software renderer. So does a
  // machine whose OpenGL would be drawn by the CPU: that costs several times what SDL's own
  // software renderer does.
  bool software = offscreen || NamesDriver(SDL_GetHint(SDL_HINT_RENDER_DRIVER), "software") ||
                  GlLikelyOnCpu(window_);
  if (!software) {
    sdl_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdl_ && DrawsGlOnTheCpu(sdl_)) {
      Log::Info("OpenGL runs on the CPU here; drawing with SDL's software renderer instead");
      SDL_DestroyRenderer(sdl_);
      sdl_ = nullptr;
    }
    software = !sdl_;
  }
  if (software) {
    // The window's own pixels then go straight to the display, not through OpenGL again;
    // and the software renderer is asked for by name, whatever SDL_RENDER_DRIVER says.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    sdl_ = SDL_CreateRenderer(window_, SoftwareRenderDriverIndex(), SDL_RENDERER_SOFTWARE);
  }
  if (!sdl_) {
    Log::Error(std::string("SDL could not make a renderer: ") + SDL_GetError());
    return false;
  }
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(sdl_, &info) == 0)
    Log::Info(std::string("drawing with SDL's ") + info.name + " renderer" +
              ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vsync" : ""));
  return true;
}

void WindowApp::Close() {
  // The scene first: its sources still talk to the mixer as they go.
  runtime_.reset();
  audio_.reset();
  renderer_.reset();
  if (sdlStarted_) SDL_DelEventWatch(&WindowApp::Watch, this);
  if (sdl_) SDL_DestroyRenderer(sdl_);
  if (window_) SDL_DestroyWindow(window_);
  sdl_ = nullptr;
  window_ = nullptr;
  if (sdlStarted_) {
    SdlRendererLeakScope systemDrivers;  // drivers unloading keep bits of their own
    if (TTF_WasInit()) TTF_Quit();
    IMG_Quit();
    SDL_Quit();
  }
  sdlStarted_ = false;
}

void WindowApp::RefreshScreenSize() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(sdl_, &w, &h) != 0 || w <= 0 || h <= 0) return;
  runtime_->screenWidth = w;
  runtime_->screenHeight = h;
}

bool WindowApp::RunLengthReached() const {
  if (options_.frames) return runtime_->clock().frameCount() >= *options_.frames;
  if (options_.seconds)
    return runtime_->clock().realtimeSinceStartup() + stillSeconds_ + 1e-9 >= *options_.seconds;
  return false;
}

// One logic frame with its scripted input; false when the run ends with it.
bool WindowApp::RunFrame() {
  script_.BeforeFrame(*runtime_);
  if (script_.quitRequested()) {
    runtime_->SendAppQuit();
    return false;
  }
  runtime_->Frame();
#ifdef __EMSCRIPTEN__
  if (runtime_->quitRequested()) {
    LeavePage(*runtime_);  // a page never stops drawing while it is shown
    return true;
  }
#endif
  if (runtime_->quitRequested() || RunLengthReached()) {
    runtime_->SendAppQuit();  // the game (or the run length) ended it, not the window
    return false;
  }
  return true;
}

bool WindowApp::Draw(bool force) {
  list_.Build(*runtime_, View::Of(*runtime_));
  // A frame like the last one shown stays on screen: idle menus cost almost nothing.
  if (!force && haveShown_ && list_.SameAs(shown_)) return false;
  renderer_->Draw(list_);
  Present();
  std::swap(list_, shown_);
  haveShown_ = true;
  exposed_ = false;
  return true;
}

bool WindowApp::Tick() {
#ifndef __EMSCRIPTEN__  // a page cannot wait
  if (stillFrames_ >= kStillFrames && !exposed_) {
    // The same picture and nothing due: wait for the player, then run one frame to look.
    SDL_WaitEventTimeout(nullptr, kStillWaitMs);
    const double now = Now();
    stillSeconds_ += std::max(0.0, now - last_ - Clock::kStepSeconds);
    last_ = now - Clock::kStepSeconds;
    accumulator_ = 0;
  }
#endif
  const int events = PumpSdlEvents(*runtime_);
  if (runtime_->quitRequested()) {
#ifdef __EMSCRIPTEN__
    LeavePage(*runtime_);  // a page never stops drawing while it is shown
#else
    return false;  // the window was closed; quit was sent
#endif
  }
  if (events > 0) stillFrames_ = 0;
  if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) {
#ifndef __EMSCRIPTEN__  // a page cannot wait; the browser calls it less often instead
    SDL_WaitEventTimeout(nullptr, kHiddenWaitMs);
#endif
    // Time away is not caught up on.
    last_ = Now();
    accumulator_ = 0;
    return true;
  }
  RefreshScreenSize();
  const double now = Now();
  accumulator_ += now - last_;
  last_ = now;
  int frames = 0;
  while (accumulator_ >= Clock::kStepSeconds && frames < kMaxCatchUpFrames) {
    if (!RunFrame()) return false;
    accumulator_ -= Clock::kStepSeconds;
    ++frames;
  }
  if (frames == kMaxCatchUpFrames) accumulator_ = std::min(accumulator_, Clock::kStepSeconds);

  // A target of 0 or less (as Unity's -1) means the platform's own rate: every frame.
  const int target = runtime_->clock().targetFrameRate();
  const int fps = target > 0 ? target : static_cast<int>(std::lround(1 / Clock::kStepSeconds));
  const bool drawDue = lastPresent_ < 0 || now - lastPresent_ >= 1.0 / fps - 0.002;
  bool drawn = false, same = false;
  if ((frames > 0 && drawDue) || exposed_) {
    drawn = Draw(exposed_);
    same = !drawn;
    if (drawn) lastPresent_ = now;
  }
  if (drawn || !script_.finished() || (frames > 0 && !NothingDue()))
    stillFrames_ = 0;
  else if (same)
    stillFrames_ += frames;
#ifndef __EMSCRIPTEN__  // the browser calls Tick at its own screen rate
  // Sleep until the next logic frame is due (vsync may already have waited). Every wait
  // is slept, to the microsecond: a whole-millisecond sleep would leave the rest spun.
  const double wait = Clock::kStepSeconds - (accumulator_ + (Now() - last_));
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
#endif
  return true;
}

bool WindowApp::Save(const std::string& file) {
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(sdl_, &w, &h);
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    Log::Error(std::string("screenshot: no memory for the picture: ") + SDL_GetError());
    return false;
  }
  bool ok = SDL_RenderReadPixels(sdl_, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch) == 0;
  if (!ok) Log::Error(std::string("screenshot: cannot read the frame: ") + SDL_GetError());
  if (ok && IMG_SavePNG(s, file.c_str()) != 0) {
    Log::Error("screenshot: cannot write " + file + ": " + IMG_GetError());
    ok = false;
  }
  SDL_FreeSurface(s);
  if (ok) Log::Info("screenshot at " + std::to_string(runtime_->clock().time()) + " s: " + file);
  return ok;
}

int WindowApp::RunScreenshots() {
  std::vector<AppOptions::Screenshot> shots = options_.screenshots;
  std::stable_sort(shots.begin(), shots.end(),
                   [](const auto& a, const auto& b) { return a.seconds < b.seconds; });
  bool ok = true;
  int framesSincePump = 0;
  for (const auto& shot : shots) {
    const Clock& clock = runtime_->clock();
    while (clock.time() + 1e-9 < shot.seconds) {
      if (clock.realtimeSinceStartup() > shot.seconds + kScreenshotGraceSeconds) {
        Log::Warn("screenshot " + shot.file + ": game time stood still; taken at " +
                  std::to_string(clock.time()) + " s of game time");
        break;
      }
      // SDL turns SIGINT and SIGTERM into a quit event; only a look at the events sees it.
      if (++framesSincePump >= kScreenshotFramesPerEventPump) {
        framesSincePump = 0;
        PumpSdlEvents(*runtime_);
        if (runtime_->quitRequested()) {
          Log::Error("screenshot " + shot.file + ": the run was stopped at " +
                     std::to_string(clock.time()) + " s, before its time");
          return 1;
        }
      }
      if (!RunFrame()) {
        Log::Error("screenshot " + shot.file + ": the run ended at " +
                   std::to_string(clock.time()) + " s, before its time");
        return 1;
      }
    }
    list_.Build(*runtime_, View::Of(*runtime_));
    renderer_->Draw(list_);
    ok = Save(shot.file) && ok;
    Present();
  }
  runtime_->SendAppQuit();
  return ok ? 0 : 1;
}

int WindowApp::Run() {
  const bool offscreen = !options_.screenshots.empty();
  if (!Open(offscreen)) return 1;
  runtime_ = std::make_unique<Runtime>();
  RefreshScreenSize();
  // Screenshot runs are tools: silent, whatever the sound settings.
  audio_ = std::make_unique<SdlAudio>(options_.mute || offscreen);
#ifdef __EMSCRIPTEN__
  runtime_->SetService<Mixer>(&PageMixer(*audio_));
#else
  runtime_->SetService<Mixer>(audio_.get());
#endif
  runtime_->SetService<UrlOpener>(&url_);
  if (!options_.script.empty()) {
    std::optional<InputScript> script = InputScript::Load(options_.script);
    if (!script) return 1;
    script_ = ScriptPlayer(std::move(*script));
  }
  if (!boot_.Start(*runtime_)) return 1;
  if (offscreen) return RunScreenshots();
  last_ = Now();
#ifdef __EMSCRIPTEN__
  // The page must go back to the browser between frames: it calls Tick for us.
  emscripten_set_main_loop_arg(
      [](void* app) {
        if (!static_cast<WindowApp*>(app)->Tick()) emscripten_cancel_main_loop();
      },
      this, 0, 0);
#else
  while (Tick()) {
  }
  Log::Info("window: " + std::to_string(runtime_->clock().frameCount()) + " logic frames, " +
            std::to_string(presents_) + " pictures, " + FormatSeconds(stillSeconds_) +
            " s waited on a still screen");
#endif
  return 0;
}

}  // namespace

int RunWindowed(const AppOptions& options) {
#ifdef __EMSCRIPTEN__
  // The browser's frames go on after this returns; the page ends with the app in it.
  static WindowApp* app = new WindowApp(options);
  return app->Run();
#else
  WindowApp app(options);
  return app.Run();
#endif
}

}  // namespace ht
