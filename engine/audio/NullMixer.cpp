/*
 * Answers questions about playback with arithmetic on a clock. LoadClip turns a path into an index
 * into clipSeconds_, Play records a start time for that clip, and IsPlaying compares the time
 * elapsed with the clip's length. Nothing runs in the background: an ended voice stays in the
 * table until Stop or a later Play removes it.
 */
#include "engine/audio/NullMixer.h"

#include <iterator>

#include "engine/audio/ClipLength.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace ht {
namespace {

// Frame times are sums of 1/60; a clip of exactly n frames must end on frame n.
constexpr double kTimeSlack = 1e-6;

double RuntimeRealTime() {
  Runtime* rt = Runtime::CurrentOrNull();
  return rt ? rt->clock().realtimeSinceStartup() : 0.0;
}

}  // namespace

NullMixer::NullMixer(Now now) : now_(now ? std::move(now) : Now(RuntimeRealTime)) {}

NullMixer& NullMixer::Shared() {
  static NullMixer mixer;
  return mixer;
}

Mixer::Clip NullMixer::LoadClip(const std::string& path) {
  if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
  Clip clip = kNoClip;
  if (std::optional<double> seconds = ReadClipSeconds(path)) {
    clip = static_cast<Clip>(clipSeconds_.size());
    clipSeconds_.push_back(*seconds);
  } else {
    Log::Warn("audio: cannot read clip " + path);
  }
  // Failures are remembered too, so a bad path is tried and logged once.
  byPath_[path] = clip;
  return clip;
}

double NullMixer::ClipSeconds(Clip clip) const {
  // Unknown handles, kNoClip included, get length 0, which Play refuses.
  return clip >= 0 && clip < static_cast<Clip>(clipSeconds_.size()) ? clipSeconds_[clip] : 0.0;
}

bool NullMixer::Ended(const VoiceState& v, double now) const {
  if (v.loop) return false;
  const double at = v.paused ? v.pausedAt : now;
  // Rounding may leave a 60-frame, one-second clip at 0.9999999999 s on its last frame; the slack
  // still ends it there.
  return at - v.startedAt + kTimeSlack >= ClipSeconds(v.clip);
}

void NullMixer::DropEnded() {
  const double now = now_();
  for (auto it = voices_.begin(); it != voices_.end();)
    // A clock that went backwards belongs to an earlier run: its voices are gone too.
    it = Ended(it->second, now) || it->second.startedAt > now ? voices_.erase(it) : std::next(it);
}

Mixer::Voice NullMixer::Play(Clip clip, float, bool loop) {
  if (ClipSeconds(clip) <= 0) return kNoVoice;
  DropEnded();
  // Numbers count up from 1 and are not reused, so none equals kNoVoice.
  const Voice voice = nextVoice_++;
  voices_[voice] = VoiceState{clip, loop, false, now_(), 0};
  return voice;
}

void NullMixer::Stop(Voice voice) {
  voices_.erase(voice);
}

void NullMixer::Pause(Voice voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || it->second.paused) return;
  const double now = now_();
  if (Ended(it->second, now)) return;
  it->second.paused = true;
  it->second.pausedAt = now;
}

void NullMixer::Resume(Voice voice) {
  auto it = voices_.find(voice);
  if (it == voices_.end() || !it->second.paused) return;
  // Shifts the start by the length of the pause: started at 10, paused at 12 and resumed at 17
  // gives a start of 15, so 2 s still count as played.
  it->second.startedAt += now_() - it->second.pausedAt;
  it->second.paused = false;
}

// Volume has no effect on timing, so nothing is stored.
void NullMixer::SetVolume(Voice, float) {}

bool NullMixer::IsPlaying(Voice voice) const {
  auto it = voices_.find(voice);
  return it != voices_.end() && !it->second.paused && !Ended(it->second, now_());
}

}  // namespace ht
