#include "platform/web/WebPage.h"

#include <SDL.h>
#include <emscripten.h>

#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/ClipLength.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/JsonWriter.h"
#include "engine/store/PreferenceStore.h"
#include "engine/store/TextStore.h"
#include "game/state/GlobalVariables.h"
#include "game/state/SaveCode.h"

namespace ht {
namespace {

// clang-format off
EM_JS(void, ht_page_leave, (), {
  if (Module.hordetapLeave) Module.hordetapLeave();
});

EM_JS(void, ht_page_vibrate, (int ms), {
  if (navigator.vibrate) navigator.vibrate(ms);
});
// clang-format on

// A phone buzzes with these sounds: short when a life is lost, longer when a child is
// touched. They play only with the sound switch on, and so does the buzz.
struct Buzz {
  const char* clip;
  int ms;
};
constexpr Buzz kBuzzes[] = {{"loseLife", 60}, {"childKilled", 250}};

int BuzzOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string file = path.substr(slash == std::string::npos ? 0 : slash + 1);
  const std::string stem = file.substr(0, file.find('.'));
  for (const Buzz& b : kBuzzes)
    if (stem == b.clip) return b.ms;
  return 0;
}

// A one-shot whose clip is decoded later than this after it was asked for is not played.
constexpr double kLateOneShotSeconds = 0.25;
// Ended voices are swept once this many are kept.
constexpr size_t kVoicesBeforeSweep = 64;

double Seconds() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / SDL_GetPerformanceFrequency();
}

class DeferredMixer final : public Mixer {
 public:
  explicit DeferredMixer(Mixer& device) : device_(device) {}

  Clip LoadClip(const std::string& path) override {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    const std::optional<double> seconds = ReadClipSeconds(path);
    Clip clip = kNoClip;
    if (!seconds) {
      // Not a clip whose length the headers tell: the device decides (and logs) now.
      const Clip now = device_.LoadClip(path);
      if (now != kNoClip) clip = Add({path, device_.ClipSeconds(now), now});
    } else {
      clip = Add({path, *seconds, kNoClip});
      if (decoding_) Decode(clips_[clip]);
    }
    byPath_[path] = clip;
    return clip;
  }

  double ClipSeconds(Clip clip) const override { return Known(clip) ? clips_[clip].seconds : 0.0; }

  Voice Play(Clip clip, float volume, bool loop) override {
    if (!Known(clip)) return kNoVoice;
    if (clips_[clip].buzzMs > 0) ht_page_vibrate(clips_[clip].buzzMs);
    if (voices_.size() >= kVoicesBeforeSweep) Sweep();
    VoiceState v{clip, kNoVoice, volume, loop, false, Seconds()};
    if (clips_[clip].ready) v.device = device_.Play(clips_[clip].device, volume, loop);
    const Voice voice = ++lastVoice_;
    voices_[voice] = v;
    return voice;
  }

  void Stop(Voice voice) override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return;
    if (it->second.device != kNoVoice) device_.Stop(it->second.device);
    voices_.erase(it);
  }

  void Pause(Voice voice) override {
    if (VoiceState* v = Find(voice)) {
      v->paused = true;
      if (v->device != kNoVoice) device_.Pause(v->device);
    }
  }

  void Resume(Voice voice) override {
    if (VoiceState* v = Find(voice)) {
      v->paused = false;
      if (v->device != kNoVoice) device_.Resume(v->device);
    }
  }

  void SetVolume(Voice voice, float volume) override {
    if (VoiceState* v = Find(voice)) {
      v->volume = volume;
      if (v->device != kNoVoice) device_.SetVolume(v->device, volume);
    }
  }

  bool IsPlaying(Voice voice) const override {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return false;
    const VoiceState& v = it->second;
    if (v.device != kNoVoice) return device_.IsPlaying(v.device);
    // Waiting for its clip: a loop sounds as soon as it can; a one-shot counts its time.
    if (v.paused) return false;
    return v.loop || Seconds() - v.askedAt < clips_[v.clip].seconds;
  }

  // Decodes the next clip waiting (those with a voice waiting first) and starts what waited
  // for it; from then on clips decode as they are loaded. How many are still waiting.
  int Step() {
    decoding_ = true;
    ClipState* next = nullptr;
    for (const auto& [voice, v] : voices_)
      if (!clips_[v.clip].ready && !clips_[v.clip].failed) {
        next = &clips_[v.clip];
        break;
      }
    if (!next)
      for (ClipState& c : clips_)
        if (!c.ready && !c.failed) {
          next = &c;
          break;
        }
    if (next) Decode(*next);
    int waiting = 0;
    for (const ClipState& c : clips_) waiting += !c.ready && !c.failed;
    return waiting;
  }

 private:
  struct ClipState {
    std::string path;
    double seconds = 0;
    Clip device = kNoClip;
    bool ready = false;
    bool failed = false;
    int buzzMs = 0;
  };
  struct VoiceState {
    Clip clip;
    Voice device;
    float volume;
    bool loop;
    bool paused;
    double askedAt;
  };

  Clip Add(ClipState c) {
    c.ready = c.device != kNoClip;
    c.buzzMs = BuzzOf(c.path);
    clips_.push_back(std::move(c));
    return static_cast<Clip>(clips_.size() - 1);
  }
  bool Known(Clip clip) const { return clip >= 0 && clip < static_cast<Clip>(clips_.size()); }
  VoiceState* Find(Voice voice) {
    auto it = voices_.find(voice);
    return it == voices_.end() ? nullptr : &it->second;
  }

  void Decode(ClipState& c) {
    if (c.ready || c.failed) return;
    c.device = device_.LoadClip(c.path);
    c.failed = c.device == kNoClip;
    c.ready = !c.failed;
    if (c.ready) c.seconds = device_.ClipSeconds(c.device);
    const Clip clip = static_cast<Clip>(&c - clips_.data());
    const double now = Seconds();
    for (auto it = voices_.begin(); it != voices_.end();) {
      VoiceState& v = it->second;
      if (v.clip != clip || v.device != kNoVoice) {
        ++it;
        continue;
      }
      if (c.failed || (!v.loop && now - v.askedAt > kLateOneShotSeconds)) {
        it = voices_.erase(it);
        continue;
      }
      v.device = device_.Play(c.device, v.volume, v.loop);
      if (v.device != kNoVoice && v.paused) device_.Pause(v.device);
      ++it;
    }
  }

  // Voices that have ended on the device, or one-shots that never got to sound.
  void Sweep() {
    for (auto it = voices_.begin(); it != voices_.end();) {
      const VoiceState& v = it->second;
      const bool over = v.device != kNoVoice ? !v.paused && !device_.IsPlaying(v.device)
                                             : !v.loop && !IsPlaying(it->first) && !v.paused;
      it = over ? voices_.erase(it) : std::next(it);
    }
  }

  Mixer& device_;
  std::vector<ClipState> clips_;
  std::map<std::string, Clip> byPath_;
  std::map<Voice, VoiceState> voices_;
  Voice lastVoice_ = kNoVoice;
  bool decoding_ = false;
};

DeferredMixer* g_mixer = nullptr;

}  // namespace

void LeavePage(Runtime& runtime) {
  runtime.CancelQuit();
  runtime.prefs().Save();
  Log::Info("the game's quit: the page is left as the browser's back button would");
  ht_page_leave();
}

Mixer& PageMixer(Mixer& device) {
  static DeferredMixer mixer(device);
  g_mixer = &mixer;
  return mixer;
}

}  // namespace ht

extern "C" {

// Called by the page once the first frame is on screen, then again while it returns more
// than 0: each call decodes one clip.
EMSCRIPTEN_KEEPALIVE int ht_web_audio_step() {
  return ht::g_mixer ? ht::g_mixer->Step() : 0;
}

// Writes every unsaved value now (before the page hands the save to another tab, or leaves).
EMSCRIPTEN_KEEPALIVE void ht_web_save_now() {
  if (ht::Runtime* runtime = ht::Runtime::CurrentOrNull()) runtime->prefs().Save();
}

// The scene on screen, for the page's own messages (shown in the menu only). The text
// stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* ht_web_scene() {
  static std::string name;
  ht::Runtime* runtime = ht::Runtime::CurrentOrNull();
  name = runtime ? runtime->sceneName() : std::string();
  return name.c_str();
}

// The save code of the progress saved now. Valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* ht_web_save_code() {
  static std::string code;
  ht::Runtime* runtime = ht::Runtime::CurrentOrNull();
  if (!runtime) return "";
  runtime->prefs().Save();
  code = ht::SaveCode::Make(runtime->prefs(), ht::GlobalVariables::TotalLevelCount());
  return code.c_str();
}

// What a pasted code holds beside what is saved now, for the page's question before it
// replaces anything: {"ok":..,"error":..,"code":{stars,levels,coins},"now":{...}}.
EMSCRIPTEN_KEEPALIVE const char* ht_web_check_code(const char* text) {
  static std::string json;
  ht::Runtime* runtime = ht::Runtime::CurrentOrNull();
  const int levels = ht::GlobalVariables::TotalLevelCount();
  const ht::SaveCode::Checked checked = ht::SaveCode::Check(text ? text : "", levels);
  std::ostringstream out;
  ht::JsonWriter w(out);
  const auto summary = [&w](const char* name, const ht::SaveCode::Summary& s) {
    w.Key(name);
    w.BeginObject();
    w.Field("stars", s.stars);
    w.Field("levels", s.levelsDone);
    w.Field("coins", s.coins);
    w.EndObject();
  };
  w.BeginObject();
  w.Field("ok", checked.ok);
  w.Field("error", checked.error);
  if (checked.ok) summary("code", checked.summary);
  if (runtime) summary("now", ht::SaveCode::SummaryOf(runtime->prefs(), levels));
  w.EndObject();
  json = out.str();
  return json.c_str();
}

// Replaces the saved progress with a code's, once the player agreed; the page then loads
// again, so the game starts from it. 1 when written.
EMSCRIPTEN_KEEPALIVE int ht_web_use_code(const char* text) {
  ht::Runtime* runtime = ht::Runtime::CurrentOrNull();
  if (!runtime) return 0;
  const ht::SaveCode::Checked checked =
      ht::SaveCode::Check(text ? text : "", ht::GlobalVariables::TotalLevelCount());
  if (!checked.ok) return 0;
  for (const std::string& repair : checked.repairs) ht::Log::Warn("save code repaired: " + repair);
  ht::SaveCode::Apply(checked.progress, runtime->prefs());
  // The page loads again only over a save that holds the code.
  const auto* store = dynamic_cast<const ht::TextStore*>(&runtime->prefs());
  if (store && (!store->LastSaveOk() || !store->IsPersistent())) {
    ht::Log::Error("the save code's progress could not be saved");
    return 0;
  }
  ht::Log::Info("the progress was replaced by a save code");
  return 1;
}

}  // extern "C"
