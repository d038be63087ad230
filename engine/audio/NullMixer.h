#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/Mixer.h"

namespace ht {

// A mixer with no device: it reads each clip's length from the file's headers and times
// every voice on a clock, so "is it still playing" has the same answer as with sound.
// Serves headless runs, muted runs and machines without an audio device.
class NullMixer final : public Mixer {
 public:
  // Seconds on some monotonic clock; the default is the current runtime's real time.
  using Now = std::function<double()>;
  explicit NullMixer(Now now = {});

  // The one used by audio sources when the platform sets no mixer.
  static NullMixer& Shared();

  Clip LoadClip(const std::string& path) override;
  double ClipSeconds(Clip clip) const override;
  Voice Play(Clip clip, float volume, bool loop) override;
  void Stop(Voice voice) override;
  void Pause(Voice voice) override;
  void Resume(Voice voice) override;
  void SetVolume(Voice voice, float volume) override;
  bool IsPlaying(Voice voice) const override;

  // Voices still tracked (playing or paused); ended ones are dropped as new ones start.
  size_t liveVoices() const { return voices_.size(); }

 private:
  struct VoiceState {
    Clip clip = kNoClip;
    bool loop = false;
    bool paused = false;
    double startedAt = 0;  // clock time the clip would have started had it never paused
    double pausedAt = 0;
  };
  bool Ended(const VoiceState& v, double now) const;
  void DropEnded();

  Now now_;
  std::vector<double> clipSeconds_;
  std::map<std::string, Clip> byPath_;
  std::map<Voice, VoiceState> voices_;
  Voice nextVoice_ = 1;
};

}  // namespace ht
