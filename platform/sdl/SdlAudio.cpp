#include "platform/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#if defined(__linux__)
#include <dlfcn.h>
#endif

#include "engine/audio/ClipLength.h"
#include "engine/core/Log.h"

namespace ht {
namespace {

// A voice handle is a serial number above the channel's index, so handles never repeat.
constexpr int kChannelBits = 16;
constexpr Mixer::Voice kChannelMask = (Mixer::Voice{1} << kChannelBits) - 1;
// The highest channel number stands for the music stream.
constexpr int kMaxVoiceChannels = (1 << kChannelBits) - 1;
constexpr Mixer::Voice kMusicChannel = kChannelMask;
// An Ogg clip at least this long is streamed; a shorter one is a short effect, decoded like
// the rest so it can sound beside the music.
constexpr double kStreamSeconds = 8;

bool IsMusicVoice(Mixer::Voice voice) {
  return voice != Mixer::kNoVoice && (voice & kChannelMask) == kMusicChannel;
}

bool IsOgg(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".ogg";
}

int MixVolume(float volume) {
  return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// ALSA prints each failed look at its configuration straight to stderr: eight lines on a
// machine without a sound card, before SDL moves on or gives up. While SDL looks for a
// device they are dropped (its outcome is logged in our own words); afterwards ALSA speaks
// as usual, so trouble during play still shows.
class QuietAlsaScope {
 public:
  QuietAlsaScope() {
#if defined(__linux__)
    // The library SDL itself will load; ours keeps the handler in the same copy.
    library_ = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library_) return;
    setHandler_ = reinterpret_cast<SetHandler>(dlsym(library_, "snd_lib_error_set_handler"));
    if (setHandler_) setHandler_(&Drop);
#endif
  }
  ~QuietAlsaScope() {
#if defined(__linux__)
    if (setHandler_) setHandler_(nullptr);  // ALSA's own printer again
    if (library_) dlclose(library_);
#endif
  }
  QuietAlsaScope(const QuietAlsaScope&) = delete;
  QuietAlsaScope& operator=(const QuietAlsaScope&) = delete;

 private:
#if defined(__linux__)
  using Handler = void (*)(const char* file, int line, const char* function, int error,
                           const char* format, ...);
  using SetHandler = int (*)(Handler);
  static void Drop(const char*, int, const char*, int, const char*, ...) {}
  void* library_ = nullptr;
  SetHandler setHandler_ = nullptr;
#endif
};

}  // namespace

SdlAudio::SdlAudio(bool muted) {
  if (muted) {
    Log::Info("audio: muted");
    return;
  }
  QuietAlsaScope quietProbing;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warn(std::string("audio: no sound device (") + SDL_GetError() + "), running silent");
    return;
  }
  if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
    Log::Warn(std::string("audio: no Ogg decoder (") + Mix_GetError() + ")");
  if (Mix_OpenAudio(kFrequency, AUDIO_S16SYS, kChannels, kBufferFrames) != 0) {
    Log::Warn(std::string("audio: no sound device (") + Mix_GetError() + "), running silent");
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return;
  }
  open_ = true;
  channelOwner_.assign(Mix_AllocateChannels(kFirstVoiceChannels), kNoVoice);
}

SdlAudio::~SdlAudio() {
  if (!open_) return;
  Mix_HaltMusic();
  Mix_HaltChannel(-1);
  for (LoadedClip& c : clips_) {
    if (c.chunk) Mix_FreeChunk(c.chunk);
    if (c.music) Mix_FreeMusic(c.music);
  }
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

Mixer::Clip SdlAudio::LoadClip(const std::string& path) {
  if (!open_) return silent_.LoadClip(path);
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  LoadedClip loaded;
  loaded.path = path;
  if (std::optional<double> seconds = ReadClipSeconds(path)) {
    loaded.seconds = *seconds;
    loaded.streamed = IsOgg(path) && *seconds >= kStreamSeconds;
  } else if (Ready(loaded)) {
    // Headers we cannot read, a body SDL can: its length is in what it decoded.
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    const double bytesPerSecond =
        static_cast<double>(frequency) * channels * (SDL_AUDIO_BITSIZE(format) / 8);
    loaded.seconds = bytesPerSecond > 0 ? loaded.chunk->alen / bytesPerSecond : 0.0;
  } else {
    byPath_[path] = kNoClip;
    return kNoClip;
  }
  const Clip clip = static_cast<Clip>(clips_.size());
  clips_.push_back(std::move(loaded));
  byPath_[path] = clip;
  return clip;
}

bool SdlAudio::Ready(LoadedClip& clip) {
  if (clip.tried) return clip.chunk || clip.music;
  clip.tried = true;
  if (clip.streamed)
    clip.music = Mix_LoadMUS(clip.path.c_str());
  else
    clip.chunk = Mix_LoadWAV(clip.path.c_str());
  if (!clip.chunk && !clip.music) {
    Log::Warn("audio: cannot load " + clip.path + ": " + Mix_GetError());
    return false;
  }
  return true;
}

int SdlAudio::decodedCount() const {
  int n = 0;
  for (const LoadedClip& c : clips_) n += c.chunk != nullptr;
  return n;
}

bool SdlAudio::IsStreamed(Clip clip) const {
  return open_ && clip >= 0 && clip < static_cast<Clip>(clips_.size()) && clips_[clip].streamed;
}

double SdlAudio::ClipSeconds(Clip clip) const {
  if (!open_) return silent_.ClipSeconds(clip);
  return clip >= 0 && clip < static_cast<Clip>(clips_.size()) ? clips_[clip].seconds : 0.0;
}

int SdlAudio::FreeChannel() {
  // Paused channels count as playing, so a paused voice keeps its channel.
  for (int ch = 0; ch < voiceChannels(); ++ch)
    if (!Mix_Playing(ch)) return ch;
  const int wanted = std::min(voiceChannels() * 2, kMaxVoiceChannels);
  if (wanted == voiceChannels()) return -1;
  const int first = voiceChannels();
  channelOwner_.resize(Mix_AllocateChannels(wanted), kNoVoice);
  return first < voiceChannels() ? first : -1;
}

Mixer::Voice SdlAudio::Play(Clip clip, float volume, bool loop) {
  if (!open_) return silent_.Play(clip, volume, loop);
  if (clip < 0 || clip >= static_cast<Clip>(clips_.size())) return kNoVoice;
  LoadedClip& loaded = clips_[clip];
  if (!Ready(loaded)) return kNoVoice;
  if (loaded.streamed) return PlayStreamed(loaded, volume, loop);
  const int ch = FreeChannel();
  if (ch < 0) {
    Log::Warn("audio: every channel is busy, a sound was dropped");
    return kNoVoice;
  }
  // The volume is set first so the first samples already sound at it.
  Mix_Volume(ch, MixVolume(volume));
  if (Mix_PlayChannel(ch, loaded.chunk, loop ? -1 : 0) < 0) {
    Log::Warn(std::string("audio: cannot play: ") + Mix_GetError());
    return kNoVoice;
  }
  const Voice voice = (nextSerial_++ << kChannelBits) | static_cast<Voice>(ch);
  channelOwner_[ch] = voice;
  return voice;
}

Mixer::Voice SdlAudio::PlayStreamed(LoadedClip& clip, float volume, bool loop) {
  Mix_VolumeMusic(MixVolume(volume));
  // Whatever track held the stream stops here; its voice no longer answers.
  if (Mix_PlayMusic(clip.music, loop ? -1 : 0) < 0) {
    Log::Warn(std::string("audio: cannot play ") + clip.path + ": " + Mix_GetError());
    musicOwner_ = kNoVoice;
    return kNoVoice;
  }
  musicOwner_ = (nextSerial_++ << kChannelBits) | kMusicChannel;
  return musicOwner_;
}

int SdlAudio::ChannelOf(Voice voice) const {
  if (voice == kNoVoice || IsMusicVoice(voice)) return -1;
  const int ch = static_cast<int>(voice & kChannelMask);
  return ch < voiceChannels() && channelOwner_[ch] == voice ? ch : -1;
}

void SdlAudio::Stop(Voice voice) {
  if (!open_) return silent_.Stop(voice);
  if (IsMusicVoice(voice)) {
    if (voice != musicOwner_) return;
    Mix_HaltMusic();
    musicOwner_ = kNoVoice;
    return;
  }
  const int ch = ChannelOf(voice);
  if (ch < 0) return;
  Mix_HaltChannel(ch);
  channelOwner_[ch] = kNoVoice;
}

void SdlAudio::Pause(Voice voice) {
  if (!open_) return silent_.Pause(voice);
  if (IsMusicVoice(voice)) {
    if (voice == musicOwner_) Mix_PauseMusic();
    return;
  }
  if (const int ch = ChannelOf(voice); ch >= 0) Mix_Pause(ch);
}

void SdlAudio::Resume(Voice voice) {
  if (!open_) return silent_.Resume(voice);
  if (IsMusicVoice(voice)) {
    if (voice == musicOwner_) Mix_ResumeMusic();
    return;
  }
  if (const int ch = ChannelOf(voice); ch >= 0) Mix_Resume(ch);
}

void SdlAudio::SetVolume(Voice voice, float volume) {
  if (!open_) return silent_.SetVolume(voice, volume);
  if (IsMusicVoice(voice)) {
    if (voice == musicOwner_) Mix_VolumeMusic(MixVolume(volume));
    return;
  }
  if (const int ch = ChannelOf(voice); ch >= 0) Mix_Volume(ch, MixVolume(volume));
}

bool SdlAudio::IsPlaying(Voice voice) const {
  if (!open_) return silent_.IsPlaying(voice);
  if (IsMusicVoice(voice)) return voice == musicOwner_ && Mix_PlayingMusic() && !Mix_PausedMusic();
  const int ch = ChannelOf(voice);
  return ch >= 0 && Mix_Playing(ch) && !Mix_Paused(ch);
}

}  // namespace ht
