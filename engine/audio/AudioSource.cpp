/*
 * Plays one clip through whichever Mixer the runtime offers at the moment and keeps its own record
 * of the playback. EnsureLoaded ties the clip and voice handles to the mixer that issued them and
 * starts over when that mixer changes; VoiceMixer applies the same test before a running voice is
 * touched. Whether the source is playing follows from start time, clip length and pause state,
 * without asking the mixer if the voice has ended.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <filesystem>

#include "engine/assets/Assets.h"
#include "engine/audio/NullMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"

namespace ht {
namespace {

// Frame times are sums of 1/60; a clip of exactly n frames must end on frame n.
constexpr double kTimeSlack = 1e-6;

// Other dots are part of the name: "hit.2" is looked up as "hit.2.wav", then as "hit.2.ogg".
bool HasSoundExtension(const std::string& name) {
  const std::string ext = std::filesystem::path(name).extension().string();
  return ext == ".wav" || ext == ".ogg";
}

}  // namespace

AudioSource::AudioSource() {
  Expose("Play", &AudioSource::Play);
  Expose("Stop", &AudioSource::Stop);
  Expose("Pause", &AudioSource::Pause);
  Expose("UnPause", &AudioSource::UnPause);
}

// The playback fields are left at their defaults, because a shared voice_ would let the copy stop
// the original's sound. A new setting must be added to this list or copies lose it.
AudioSource::AudioSource(const AudioSource& other)
    : BehaviourOf<AudioSource>(other),
      playOnAwake(other.playOnAwake),
      clip_(other.clip_),
      volume_(other.volume_),
      loop_(other.loop_) {}

void AudioSource::Configure(const Properties& p) {
  // Current values are the fallbacks, so a setting absent from the data keeps what the source
  // already has.
  SetClip(p.GetString("clip", clip_));
  SetVolume(p.GetFloat("volume", volume_));
  loop_ = p.GetBool("loop", loop_);
  playOnAwake = p.GetBool("playOnAwake", playOnAwake);
}

void AudioSource::Awake() {
  EnsureLoaded();
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
  Stop();
}

std::string AudioSource::ClipPath(const std::string& name) {
  if (!Assets::IsSafeName(name)) {
    Log::Error("audio: refused clip name \"" + name + "\"");
    return {};
  }
  const std::filesystem::path folder = std::filesystem::path(Assets::Root()) / "audio";
  if (HasSoundExtension(name)) {
    const std::filesystem::path path = folder / name;
    if (std::filesystem::is_regular_file(path)) return path.string();
  } else {
    for (const char* ext : {".wav", ".ogg"}) {
      const std::filesystem::path path = folder / (name + ext);
      if (std::filesystem::is_regular_file(path)) return path.string();
    }
  }
  Log::Error("audio: no clip \"" + name + "\" in " + folder.string());
  return {};
}

// The owner's runtime comes first, then the current one. Without a runtime or a mixer service the
// shared NullMixer answers, so callers need no null check.
Mixer& AudioSource::CurrentMixer() const {
  Runtime* rt =
      HasOwner() && gameObject().runtime() ? gameObject().runtime() : Runtime::CurrentOrNull();
  Mixer* m = rt ? rt->GetService<Mixer>() : nullptr;
  return m ? *m : NullMixer::Shared();
}

double AudioSource::Now() const {
  Runtime* rt =
      HasOwner() && gameObject().runtime() ? gameObject().runtime() : Runtime::CurrentOrNull();
  return rt ? rt->clock().realtimeSinceStartup() : 0.0;
}

bool AudioSource::EnsureLoaded() {
  Mixer& mixer = CurrentMixer();
  if (mixer_ != &mixer) {
    // The platform swapped mixers: the old handles mean nothing to the new one.
    mixer_ = &mixer;
    // The old voice is forgotten without a Stop, since the old mixer may no longer exist.
    loaded_ = false;
    voice_ = Mixer::kNoVoice;
    playing_ = false;
  }
  if (!loaded_) {
    // Set before the attempt, so a missing clip is searched for and logged once, until SetClip or
    // a new mixer asks for another try.
    loaded_ = true;
    clipId_ = Mixer::kNoClip;
    if (!clip_.empty()) {
      const std::string path = ClipPath(clip_);
      if (!path.empty()) clipId_ = mixer.LoadClip(path);
    }
  }
  return clipId_ != Mixer::kNoClip;
}

void AudioSource::SetClip(const std::string& name) {
  if (name == clip_) return;
  clip_ = name;
  loaded_ = false;
}

double AudioSource::clipLength() {
  return EnsureLoaded() ? mixer_->ClipSeconds(clipId_) : 0.0;
}

void AudioSource::Play() {
  if (!isActiveAndEnabled()) return;
  // Comes before loading, so a clip that cannot be loaded leaves silence and not the previous
  // sound.
  Stop();
  if (!EnsureLoaded()) return;
  voice_ = mixer_->Play(clipId_, volume_, loop_);
  playing_ = true;
  paused_ = false;
  // Loop flag and length are copied for this playback: a later SetLoop or SetClip must not change
  // when the running sound counts as ended.
  playingLoop_ = loop_;
  playingSeconds_ = mixer_->ClipSeconds(clipId_);
  startedAt_ = Now();
}

Mixer* AudioSource::VoiceMixer() const {
  // A mixer the platform has since taken away may be gone; its voices went with it.
  return voice_ != Mixer::kNoVoice && mixer_ == &CurrentMixer() ? mixer_ : nullptr;
}

void AudioSource::Stop() {
  if (Mixer* m = VoiceMixer()) m->Stop(voice_);
  voice_ = Mixer::kNoVoice;
  playing_ = paused_ = false;
}

void AudioSource::Pause() {
  // Also turns away a source that is already paused, so a second Pause cannot move pausedAt_.
  if (!isPlaying()) return;
  paused_ = true;
  pausedAt_ = Now();
  if (Mixer* m = VoiceMixer()) m->Pause(voice_);
}

void AudioSource::UnPause() {
  if (!playing_ || !paused_) return;
  paused_ = false;
  // Shifts the start by the length of the pause: started at 10, paused at 12 and resumed at 17
  // gives a start of 15, so Elapsed goes on from 2.
  startedAt_ += Now() - pausedAt_;
  if (Mixer* m = VoiceMixer()) m->Resume(voice_);
}

double AudioSource::Elapsed() const {
  return (paused_ ? pausedAt_ : Now()) - startedAt_;
}

bool AudioSource::isPlaying() const {
  if (!playing_ || paused_) return false;
  // A loop has no end unless its clip has no length. For a 0.5 second one-shot, an elapsed time of
  // 0.4999999 already counts as finished, because the slack lifts it past 0.5.
  return playingLoop_ ? playingSeconds_ > 0 : Elapsed() + kTimeSlack < playingSeconds_;
}

void AudioSource::SetVolume(float volume) {
  volume_ = volume >= 0 ? std::min(volume, 1.0f) : 0.0f;  // NaN too
  // Without a live voice the value is only stored, and the next Play passes it on.
  if (Mixer* m = VoiceMixer()) m->SetVolume(voice_, volume_);
}

}  // namespace ht
