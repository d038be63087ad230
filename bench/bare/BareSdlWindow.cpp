// The yardstick for the game's own start-up and idle cost: the least an SDL2 program does
// to show a portrait window and keep it moving, and to make sound. It opens a 450x800
// window with SDL's default renderer (vsync asked for) and an audio device as the game's
// (44.1 kHz stereo, 16-bit, 1024-frame buffers) playing a quiet tone, clears the window to a
// slowly changing colour and presents it 60 times a second, sleeping between frames, until
// it is closed, sent SIGINT/SIGTERM or its --seconds run out. --mute leaves the sound out. Like the
// game under HORDETAP_STAMP_FIRST_PRESENT, it logs when the first picture was presented, on the
// monotonic clock.
#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

constexpr int kWidth = 450;
constexpr int kHeight = 800;
constexpr double kFrameSeconds = 1.0 / 60;

// A quiet 220 Hz tone, made as it plays (as a mixer would fill the buffer).
void SDLCALL FillTone(void* userdata, Uint8* stream, int len) {
  double& phase = *static_cast<double*>(userdata);
  Sint16* out = reinterpret_cast<Sint16*>(stream);
  const int frames = len / 4;
  for (int i = 0; i < frames; ++i) {
    const Sint16 v = static_cast<Sint16>(1000 * std::sin(phase));
    out[2 * i] = out[2 * i + 1] = v;
    phase += 2 * M_PI * 220 / 44100;
    if (phase > 2 * M_PI) phase -= 2 * M_PI;
  }
}

double Monotonic() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = -1;
  bool mute = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (std::strcmp(argv[i], "--mute") == 0) {
      mute = true;
    } else {
      std::fprintf(stderr, "usage: bare_sdl_window [--seconds S] [--mute]\n");
      return 2;
    }
  }
  if (SDL_Init(SDL_INIT_VIDEO | (mute ? 0 : SDL_INIT_AUDIO)) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
             : nullptr;
  if (!renderer) {
    std::fprintf(stderr, "no window or renderer: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  double phase = 0;
  SDL_AudioDeviceID audio = 0;
  if (!mute) {
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = FillTone;
    want.userdata = &phase;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (audio)
      SDL_PauseAudioDevice(audio, 0);
    else
      std::fprintf(stderr, "no sound device: %s\n", SDL_GetError());
  }
  const double start = Monotonic();
  double next = start;
  bool first = true;
  for (bool running = true; running;) {
    SDL_Event e;
    while (SDL_PollEvent(&e))
      if (e.type == SDL_QUIT) running = false;
    const double now = Monotonic();
    if (seconds >= 0 && now - start >= seconds) break;
    const double phase = (now - start) * 0.5;
    SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(127 + 100 * std::sin(phase)), 90,
                           static_cast<Uint8>(127 + 100 * std::cos(phase)), 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    if (first) {
      first = false;
      std::fprintf(stderr, "[info] first present at monotonic %.6f\n", Monotonic());
    }
    next += kFrameSeconds;
    const double wait = next - Monotonic();
    if (wait > 0)
      std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    else
      next = Monotonic();  // fell behind: start counting again from here
  }
  if (audio) SDL_CloseAudioDevice(audio);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
