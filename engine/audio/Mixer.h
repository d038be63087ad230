#pragma once

#include <cstdint>
#include <string>

namespace ht {

// The sound output the platform supplies (Runtime::SetService<Mixer>). Clips are loaded
// once and named by a small handle; each playback is a voice. A voice handle stays unique
// for the life of the mixer, so a stale handle can never touch a later playback that
// happens to reuse the same device channel.
class Mixer {
 public:
  using Clip = int;
  using Voice = uint64_t;
  static constexpr Clip kNoClip = -1;
  static constexpr Voice kNoVoice = 0;

  virtual ~Mixer() = default;

  // The clip at `path` (.wav or .ogg), loaded on first use and kept. kNoClip, with one log
  // line per path, when it cannot be read.
  virtual Clip LoadClip(const std::string& path) = 0;
  // Length of a loaded clip in seconds (0 for kNoClip).
  virtual double ClipSeconds(Clip clip) const = 0;

  // Starts the clip from its beginning on a free channel; kNoVoice when it cannot sound.
  virtual Voice Play(Clip clip, float volume, bool loop) = 0;
  // These do nothing for a voice that has ended or whose channel went to another voice.
  virtual void Stop(Voice voice) = 0;
  virtual void Pause(Voice voice) = 0;
  virtual void Resume(Voice voice) = 0;
  virtual void SetVolume(Voice voice, float volume) = 0;
  // Sounding now: started, not paused, not stopped, not ended.
  virtual bool IsPlaying(Voice voice) const = 0;
};

}  // namespace ht
