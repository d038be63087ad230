#pragma once

#include <string>

#include "engine/audio/Mixer.h"
#include "engine/core/Behaviour.h"

namespace ht {

// One sound of the scene: a clip from assets/audio/ with its volume and looping flag.
// Whether it is playing is kept here on the runtime's real clock (a one-shot ends after its
// clip's length even while the game clock stands still), so the answer is the same with a
// sound device, muted or headless. Settings in data files: clip (name, with or without
// .wav/.ogg), volume (0..1, default 1), loop (default false), playOnAwake (default false).
class AudioSource : public BehaviourOf<AudioSource> {
 public:
  AudioSource();
  // Copies the settings; a copy starts silent.
  AudioSource(const AudioSource& other);

  void Configure(const Properties& p) override;
  // Loads the clip so the first Play does not wait on the disk.
  void Awake() override;
  // Starts the clip when playOnAwake is set, as each time the source becomes enabled.
  void OnEnable() override;
  // A disabled or destroyed source falls silent.
  void OnDisable() override;

  // From the start, also when already playing. Ignored while the source is disabled.
  void Play();
  void Stop();
  // Pause keeps the position and UnPause goes on from it; a paused source is not playing.
  void Pause();
  void UnPause();
  bool isPlaying() const;

  const std::string& clip() const { return clip_; }
  // Takes effect at the next Play.
  void SetClip(const std::string& name);
  float volume() const { return volume_; }
  // Clamped to 0..1; a playing voice changes at once.
  void SetVolume(float volume);
  bool loop() const { return loop_; }
  // Takes effect at the next Play.
  void SetLoop(bool loop) { loop_ = loop; }
  bool playOnAwake = false;

  // Seconds of the loaded clip (0 when it is missing).
  double clipLength();

  // assets/audio/<name>, trying .wav then .ogg when the name has no extension; empty (with
  // a log line) for a name that would leave the folder or a clip that is not there.
  static std::string ClipPath(const std::string& name);

 private:
  Mixer& CurrentMixer() const;
  Mixer* VoiceMixer() const;
  double Now() const;
  bool EnsureLoaded();
  double Elapsed() const;

  std::string clip_;
  float volume_ = 1;
  bool loop_ = false;

  // Playback state; never copied.
  Mixer* mixer_ = nullptr;  // the mixer clipId_ and voice_ belong to
  Mixer::Clip clipId_ = Mixer::kNoClip;
  bool loaded_ = false;
  Mixer::Voice voice_ = Mixer::kNoVoice;
  bool playing_ = false;  // started and not stopped (it may have ended since)
  bool paused_ = false;
  bool playingLoop_ = false;
  double playingSeconds_ = 0;
  double startedAt_ = 0;  // real time the clip would have started had it never paused
  double pausedAt_ = 0;
};

}  // namespace ht
