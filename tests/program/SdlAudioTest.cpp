#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "platform/sdl/SdlAudio.h"
#include "tests/ScopedEnv.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// Appends the lowest `bytes` bytes of the value, least significant first, as WAV needs on any
// host: 0x1234 in 2 bytes becomes 34 12.
void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A 440 Hz mono tone at half scale, 16-bit.
void WriteTone(const fs::path& path, double seconds, int rate = 44100, double hz = 440.0) {
  const uint32_t frames = static_cast<uint32_t>(seconds * rate);
  std::string f = "RIFF";
  PutLe(f, 36 + frames * 2, 4);
  f += "WAVEfmt ";
  PutLe(f, 16, 4);
  PutLe(f, 1, 2);
  PutLe(f, 1, 2);
  PutLe(f, rate, 4);
  PutLe(f, rate * 2, 4);
  PutLe(f, 2, 2);
  PutLe(f, 16, 2);
  f += "data";
  PutLe(f, frames * 2, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const double v = 0.5 * std::sin(2 * M_PI * hz * i / rate);
    PutLe(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))), 2);
  }
  std::ofstream(path, std::ios::binary) << f;
}

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    // The driver is chosen when SDL's audio starts; someone else's device would be used.
    if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio already running in this process";
    // Process id and test name together keep parallel runs and neighbouring tests out of each
    // other's files.
    dir_ = fs::temp_directory_path() /
           ("ht_sdlaudio_" + std::to_string(getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp, when no directory was made and the path is still
    // empty.
    if (!dir_.empty()) fs::remove_all(dir_);
  }
  // Waits (on the wall clock: the device plays in real time) for `done`, at most 5 s.
  template <class F>
  static bool WaitFor(F done) {
    // 500 waits of 10 ms make the 5 s. The condition is asked once more after the loop, so a
    // change during the last wait still counts.
    for (int i = 0; i < 500 && !done(); ++i) SDL_Delay(10);
    return done();
  }
  fs::path dir_;
};

TEST_F(SdlAudioTest, ToneReachesTheDeviceAndStopSilencesIt) {
  const fs::path out = dir_ / "out.raw";
  WriteTone(dir_ / "tone.wav", 3.0);
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    SdlAudio audio;
    ASSERT_TRUE(audio.deviceOpen());
    const Mixer::Clip tone = audio.LoadClip((dir_ / "tone.wav").string());
    ASSERT_NE(tone, Mixer::kNoClip);
    EXPECT_NEAR(audio.ClipSeconds(tone), 3.0, 1e-3);
    // Loading the same path again must give back the same clip handle.
    EXPECT_EQ(audio.LoadClip((dir_ / "tone.wav").string()), tone);
    const Mixer::Voice voice = audio.Play(tone, 1.0f, false);
    ASSERT_NE(voice, Mixer::kNoVoice);
    SDL_Delay(300);
    EXPECT_TRUE(audio.IsPlaying(voice));
    audio.Stop(voice);
    EXPECT_FALSE(audio.IsPlaying(voice));
    // The device keeps running after the stop, so this wait puts the silence into the file that
    // the last check measures.
    SDL_Delay(300);
  }  // closing the device flushes the file
  std::ifstream in(out, std::ios::binary);
  ASSERT_TRUE(in) << "the disk driver wrote nothing";
  std::vector<int16_t> samples;  // interleaved stereo, native 16-bit
  int16_t s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  const size_t frames = samples.size() / 2;
  // `first` starts at the frame count, meaning no sound found, and the assertion below relies on
  // that. It also covers an empty file, before `last` is used as an index.
  size_t first = frames, last = 0, loudFrames = 0;
  for (size_t i = 0; i < frames; ++i)
    if (samples[2 * i] != 0 || samples[2 * i + 1] != 0) {
      first = std::min(first, i);
      last = i;
      // 8000 is about half the tone's peak of 16384. At full volume a sine is above that for
      // roughly two thirds of the time, so 0.3 s gives about 0.2 s of loud frames against the 0.05
      // s demanded.
      if (std::abs(samples[2 * i]) > 8000) ++loudFrames;
    }
  ASSERT_LT(first, frames) << "no sound in " << frames << " frames";
  // The tone was there for a good part of its 0.3 s, on both sides of the stereo pair...
  EXPECT_GT(loudFrames, SdlAudio::kFrequency / 20u);
  // A mono clip must come out equally on left and right.
  EXPECT_EQ(samples[2 * last], samples[2 * last + 1]);
  // ...and everything after it is silence, though the clip had seconds left to play.
  EXPECT_GT(frames - 1 - last, SdlAudio::kFrequency / 20u);
}

// Reads what the disk driver wrote: interleaved stereo, native 16-bit.
std::vector<int16_t> ReadSamples(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<int16_t> samples;
  int16_t s;
  while (in.read(reinterpret_cast<char*>(&s), sizeof s)) samples.push_back(s);
  return samples;
}

TEST_F(SdlAudioTest, MusicStreamsBesideDecodedEffectsAndNothingIsDecodedAtLoad) {
  const fs::path out = dir_ / "out.raw";
  const std::string music = std::string(HT_ASSET_DIR) + "/audio/menuMusic.ogg";
  const std::string other = std::string(HT_ASSET_DIR) + "/audio/gameplayMusic.ogg";
  // A pitch the music does not hold, to tell the tone in the mix.
  constexpr double kToneHz = 5123.0;
  WriteTone(dir_ / "tone.wav", 0.4, 44100, kToneHz);
  size_t toneFrames = 0;
  {
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    SdlAudio audio;
    ASSERT_TRUE(audio.deviceOpen());
    const Mixer::Clip song = audio.LoadClip(music);
    const Mixer::Clip song2 = audio.LoadClip(other);
    const Mixer::Clip tone = audio.LoadClip((dir_ / "tone.wav").string());
    ASSERT_NE(song, Mixer::kNoClip);
    ASSERT_NE(tone, Mixer::kNoClip);
    // Lengths from the headers alone; the music is never decoded whole.
    EXPECT_GT(audio.ClipSeconds(song), 20.0);
    EXPECT_NEAR(audio.ClipSeconds(tone), 0.4, 1e-3);
    EXPECT_TRUE(audio.IsStreamed(song));
    EXPECT_FALSE(audio.IsStreamed(tone));
    EXPECT_EQ(audio.decodedCount(), 0);

    // The music alone first, then the tone over it.
    const Mixer::Voice first = audio.Play(song, 1.0f, true);
    ASSERT_NE(first, Mixer::kNoVoice);
    SDL_Delay(300);
    EXPECT_TRUE(audio.IsPlaying(first));
    toneFrames = std::filesystem::file_size(out) / 4;
    const Mixer::Voice beep = audio.Play(tone, 1.0f, false);
    EXPECT_EQ(audio.decodedCount(), 1);  // decoded on first use
    EXPECT_TRUE(audio.IsPlaying(beep));
    EXPECT_TRUE(audio.IsPlaying(first));
    audio.Pause(first);
    EXPECT_FALSE(audio.IsPlaying(first));
    audio.Resume(first);
    EXPECT_TRUE(audio.IsPlaying(first));
    SDL_Delay(300);

    // A second track takes the stream over: the first one's voice no longer answers, so a
    // stop meant for it cannot silence the new one.
    const Mixer::Voice second = audio.Play(song2, 0.5f, true);
    ASSERT_NE(second, Mixer::kNoVoice);
    EXPECT_FALSE(audio.IsPlaying(first));
    audio.Stop(first);
    EXPECT_TRUE(audio.IsPlaying(second));
    audio.Stop(second);
    EXPECT_FALSE(audio.IsPlaying(second));
    EXPECT_EQ(audio.decodedCount(), 1);  // the music never was
  }
  const std::vector<int16_t> samples = ReadSamples(out);
  const size_t frames = samples.size() / 2;
  const size_t span = SdlAudio::kFrequency / 5;  // 0.2 s
  ASSERT_GT(frames, toneFrames + span) << "the disk driver wrote too little";
  ASSERT_GT(toneFrames, span);
  // The power at one pitch over `span` frames from `from` (Goertzel), and the whole power.
  auto power = [&](size_t from, double hz) {
    const double k = 2 * std::cos(2 * M_PI * hz / SdlAudio::kFrequency);
    double s1 = 0, s2 = 0, all = 0;
    for (size_t i = from; i < from + span; ++i) {
      const double x = samples[2 * i];
      const double s0 = x + k * s1 - s2;
      s2 = s1, s1 = s0;
      all += x * x;
    }
    return std::pair{s1 * s1 + s2 * s2 - k * s1 * s2, all};
  };
  const auto [toneBefore, musicBefore] = power(toneFrames - span, kToneHz);
  const auto [toneDuring, allDuring] = power(toneFrames + SdlAudio::kBufferFrames * 2, kToneHz);
  EXPECT_GT(musicBefore, 1e6 * static_cast<double>(span)) << "no music before the tone";
  EXPECT_GT(toneDuring, 100 * toneBefore + 1) << "the tone did not sound over the music";
  EXPECT_GT(allDuring, musicBefore * 0.5);
}

TEST_F(SdlAudioTest, AnEndedVoiceCannotStopTheNextVoiceOnItsChannel) {
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv file("SDL_DISKAUDIOFILE", (dir_ / "out.raw").string());
  WriteTone(dir_ / "blip.wav", 0.02);
  WriteTone(dir_ / "long.wav", 5.0);
  SdlAudio audio;
  ASSERT_TRUE(audio.deviceOpen());
  const Mixer::Clip blip = audio.LoadClip((dir_ / "blip.wav").string());
  const Mixer::Clip longClip = audio.LoadClip((dir_ / "long.wav").string());
  const Mixer::Voice first = audio.Play(blip, 1, false);
  ASSERT_TRUE(WaitFor([&] { return !audio.IsPlaying(first); }));
  const Mixer::Voice second = audio.Play(longClip, 1, false);
  // The lowest free channel: the one the blip had.
  ASSERT_EQ(second & 0xffff, first & 0xffff);
  // `first` is now a stale handle whose low 16 bits name the channel `second` is using. Calls
  // through it must do nothing, so a voice has to be told apart by more than its channel.
  audio.Stop(first);
  audio.Pause(first);
  audio.SetVolume(first, 0);
  EXPECT_TRUE(audio.IsPlaying(second));
  audio.Pause(second);
  // A paused voice reports as not playing, though it can still be resumed.
  EXPECT_FALSE(audio.IsPlaying(second));
  audio.Resume(second);
  EXPECT_TRUE(audio.IsPlaying(second));
}

TEST_F(SdlAudioTest, EverySourceCanSoundAtOnce) {
  ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  WriteTone(dir_ / "long.wav", 2.0, 8000);
  SdlAudio audio;
  ASSERT_TRUE(audio.deviceOpen());
  EXPECT_GE(audio.voiceChannels(), 64);
  const Mixer::Clip clip = audio.LoadClip((dir_ / "long.wav").string());
  std::vector<Mixer::Voice> voices;
  // More voices than the 64 channels the test asks for at the start: the channel count has to grow
  // to fit them, without cutting off voices already playing.
  for (int i = 0; i < 100; ++i) voices.push_back(audio.Play(clip, 0.5f, true));
  EXPECT_GE(audio.voiceChannels(), 100);
  for (Mixer::Voice v : voices) EXPECT_TRUE(audio.IsPlaying(v));
  audio.Stop(voices[10]);
  EXPECT_FALSE(audio.IsPlaying(voices[10]));
  EXPECT_TRUE(audio.IsPlaying(voices[11]));
}

TEST_F(SdlAudioTest, WithoutADeviceOrMutedItRunsSilentButKeepsTime) {
  WriteTone(dir_ / "tone.wav", 0.5, 8000);
  for (bool muted : {false, true}) {
    // When muted, the driver is one that would open, so the closed device is due to the flag and
    // not to a failed start.
    ScopedEnv driver("SDL_AUDIODRIVER", muted ? "dummy" : "no-such-driver");
    Log::Clear();
    {
      SdlAudio audio(muted);
      EXPECT_FALSE(audio.deviceOpen());
      EXPECT_TRUE(Log::Contains(muted ? "audio: muted" : "running silent"));
      const Mixer::Clip clip = audio.LoadClip((dir_ / "tone.wav").string());
      // The length comes from the file even with no device: 4000 frames at 8000 Hz are exactly 0.5
      // s.
      EXPECT_NEAR(audio.ClipSeconds(clip), 0.5, 1e-9);
      EXPECT_EQ(audio.LoadClip((dir_ / "missing.wav").string()), Mixer::kNoClip);
    }
    // SDL's audio must be shut down again, or SetUp would skip the tests that follow in this
    // process.
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO));
  }
}

TEST_F(SdlAudioTest, ALookForAMissingAlsaDeviceKeepsStderrClean) {
  // ALSA's own complaints go straight to stderr: catch the process's stderr in a file.
  ScopedEnv driver("SDL_AUDIODRIVER", "alsa");
  ScopedEnv device("AUDIODEV", "ht_no_such_pcm");
  const fs::path caught = dir_ / "stderr.txt";
  // Flush before the descriptor is switched, so text buffered earlier goes to the real stderr and
  // not into the file. The flush before switching back does the same for text meant for the file.
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* sink = std::fopen(caught.c_str(), "w");
  ASSERT_NE(sink, nullptr);
  dup2(fileno(sink), 2);
  bool open = true;
  {
    SdlAudio audio;
    // Only the result is kept here. The expectations wait until stderr is restored, so their
    // messages are not caught in the file, and the inner block lets the destructor's output be
    // caught as well.
    open = audio.deviceOpen();
  }
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(sink);
  std::ifstream in(caught);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_FALSE(open);
  EXPECT_TRUE(Log::Contains("running silent"));
  EXPECT_EQ(text.find("ALSA lib"), std::string::npos) << text;
}

}  // namespace
}  // namespace ht
