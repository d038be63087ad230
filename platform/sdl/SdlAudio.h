#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"
#include "engine/audio/NullMixer.h"

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace ht {

// The sound device through SDL2_mixer, 44.1 kHz stereo. Nothing is decoded before the first
// frame: a clip's length comes from its headers. Ogg clips (the music loops) stay compressed
// and are streamed as they play, through the mixer's one music stream: a second track that
// starts takes the stream over, and the first one's voice stops answering. Effects are
// decoded into memory when they first play (a fraction of a millisecond each), so only
// the sounds a screen uses take memory.
// Without a device, or when muted, it runs silent on a NullMixer: the game behaves the
// same, it just makes no sound.
class SdlAudio final : public Mixer {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;
  // Every sound source of the game at once, with room; grows if ever exceeded.
  static constexpr int kFirstVoiceChannels = 64;
  // About 23 ms at 44.1 kHz: short enough for a tap's sound, long enough not to stutter.
  static constexpr int kBufferFrames = 1024;

  // Opens the device unless `muted` (the --mute switch: silence without touching the
  // game's own sound settings).
  explicit SdlAudio(bool muted = false);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  bool deviceOpen() const { return open_; }
  int voiceChannels() const { return static_cast<int>(channelOwner_.size()); }

  // Effects decoded so far (each is decoded when it first plays).
  int decodedCount() const;
  bool IsStreamed(Clip clip) const;

  Clip LoadClip(const std::string& path) override;
  double ClipSeconds(Clip clip) const override;
  Voice Play(Clip clip, float volume, bool loop) override;
  void Stop(Voice voice) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsPlaying(Voice voice) const override;

 private:
  struct LoadedClip {
    std::string path;
    double seconds = 0;
    bool streamed = false;
    bool tried = false;  // decoded (or opened, when streamed) already, or failed to
    Mix_Chunk* chunk = nullptr;
    Mix_Music* music = nullptr;
  };
  // The clip ready to play: decoded, or opened for streaming. False (logged once) when not.
  bool Ready(LoadedClip& clip);
  Voice PlayStreamed(LoadedClip& clip, float volume, bool loop);
  // The channel `voice` was started on, or -1 once another voice has taken it over.
  int ChannelOf(Voice voice) const;
  int FreeChannel();

  bool open_ = false;
  NullMixer silent_;
  std::vector<LoadedClip> clips_;
  std::map<std::string, Clip> byPath_;
  // Which voice each channel last started. Only the main thread writes it: a channel that
  // finished and was given to a new voice no longer answers to the old handle.
  std::vector<Voice> channelOwner_;
  // The voice the music stream last started, as channelOwner_ is for channels.
  Voice musicOwner_ = kNoVoice;
  uint64_t nextSerial_ = 1;
};

}  // namespace ht
