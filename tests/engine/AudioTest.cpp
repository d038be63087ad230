/*
 * Checks how clip lengths are read from WAV and Ogg bytes, and how AudioSource uses those lengths
 * to start, time, pause and end its sounds. The files are built in memory by small writers, with
 * just enough structure for the length readers. The source tests save such files in a temporary
 * asset folder and register a RecordingMixer, which notes each request and passes most of them to
 * a NullMixer. Time moves only through the runtime's frames, so a clip of 0.5 s ends after exactly
 * 30 of them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipLength.h"
#include "engine/audio/NullMixer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"

namespace ht {
namespace {

namespace fs = std::filesystem;

// Writes the lowest byte first, as both formats require: 44100 in two bytes becomes 0x44, 0xAC.
void PutLe(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A silent PCM WAV; `listChunk` puts a metadata chunk (odd-sized, padded) before the data.
std::string Wav(int rate, int channels, int bits, int frames, bool listChunk = false) {
  // Bytes for one frame across all channels, so 24-bit stereo gives 6. The data size and the byte
  // rate both come from it.
  const int blockAlign = channels * bits / 8;
  std::string body = "WAVE";
  body += "fmt ";
  PutLe(body, 16, 4);
  PutLe(body, 1, 2);
  PutLe(body, channels, 2);
  PutLe(body, rate, 4);
  PutLe(body, rate * blockAlign, 4);
  PutLe(body, blockAlign, 2);
  PutLe(body, bits, 2);
  if (listChunk) {
    body += "LIST";
    // The stated size is 5, but a chunk of odd length is followed by a pad byte that the size
    // leaves out. A reader that ignores this looks for the data chunk one byte too early.
    PutLe(body, 5, 4);
    body += "INFO!";
    body += '\0';
  }
  body += "data";
  PutLe(body, static_cast<uint64_t>(frames) * blockAlign, 4);
  body.append(static_cast<size_t>(frames) * blockAlign, '\0');
  std::string file = "RIFF";
  // The RIFF size counts all that follows it, including the "WAVE" tag that begins the body.
  PutLe(file, body.size(), 4);
  return file + body;
}

// One Ogg page holding `packet` whole (CRC left at zero: lengths never check it).
std::string OggPage(uint64_t granule, uint32_t serial, const std::string& packet) {
  std::string page = "OggS";
  page += '\0';
  page += '\0';
  PutLe(page, granule, 8);
  PutLe(page, serial, 4);
  PutLe(page, 0, 4);
  PutLe(page, 0, 4);
  // A packet's length is stored as a run of 255s and a smaller last value: 300 bytes give 255 and
  // 45. An exact multiple of 255 still needs a closing 0. The number of entries has to fit in one
  // byte, so a packet may have at most 65024 bytes.
  std::string lacing;
  size_t left = packet.size();
  for (; left >= 255; left -= 255) lacing += static_cast<char>(255);
  lacing += static_cast<char>(left);
  page += static_cast<char>(lacing.size());
  return page + lacing + packet;
}

std::string VorbisId(uint32_t rate) {
  // The escape stops at "v", which isn't a hex digit, so this is the byte 1 followed by "vorbis".
  std::string p = "\x01vorbis";
  PutLe(p, 0, 4);
  p += static_cast<char>(2);
  PutLe(p, rate, 4);
  p.append(14, '\0');
  return p;
}

std::string OpusHead(uint16_t preSkip) {
  std::string p = "OpusHead";
  p += static_cast<char>(1);
  p += static_cast<char>(2);
  PutLe(p, preSkip, 2);
  // The input rate is informative and plays no part in timing; a value other than 48000 exposes a
  // reader that divides by it.
  PutLe(p, 44100, 4);
  p.append(3, '\0');
  return p;
}

// Lengths are frames over rate, for instance 22050 / 44100 = 0.5, over different channel counts
// and sample sizes and with an extra chunk before the data.
TEST(ClipLengthTest, WavHeadersGiveTheLength) {
  struct Case {
    std::string file;
    double seconds;
  } cases[] = {
      {Wav(44100, 1, 16, 22050), 0.5},
      {Wav(22050, 2, 16, 22050), 1.0},
      {Wav(8000, 1, 8, 2000, true), 0.25},
      {Wav(48000, 2, 24, 4800), 0.1},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(WavSeconds(c.file).has_value());
    EXPECT_DOUBLE_EQ(*WavSeconds(c.file), c.seconds);
  }
  // A data size left at its maximum by a streaming writer: the bytes present count.
  std::string streamed = Wav(1000, 1, 16, 100);
  // Offset 40 is the data size: 12 bytes of RIFF header, 24 of format chunk and the 4 letters
  // "data". The 200 bytes really there, at 2000 a second, give 0.1 s.
  streamed.replace(40, 4, "\xff\xff\xff\xff");
  EXPECT_DOUBLE_EQ(*WavSeconds(streamed), 0.1);
  EXPECT_FALSE(WavSeconds("RIFF....WAVEdata").has_value());  // no format chunk
  EXPECT_FALSE(WavSeconds("not a sound at all").has_value());
}

TEST(ClipLengthTest, OggLengthIsTheLastPagePosition) {
  // The answer comes from the last page of stream 7 that has a position: 66150 / 44100 = 1.5. A
  // position of all ones means that no packet ends on that page, so it must be passed over, as
  // must the page of stream 9.
  const std::string vorbis = OggPage(0, 7, VorbisId(44100)) + OggPage(0, 7, "comments") +
                             OggPage(44100, 7, std::string(300, 'a')) +
                             OggPage(~uint64_t{0}, 9, "other stream") + OggPage(66150, 7, "last") +
                             OggPage(~uint64_t{0}, 7, "no end");
  ASSERT_TRUE(OggSeconds(vorbis, vorbis).has_value());
  EXPECT_DOUBLE_EQ(*OggSeconds(vorbis, vorbis), 1.5);
  // Opus positions count 48 kHz samples from before the encoder's pre-skip.
  const std::string opus = OggPage(0, 3, OpusHead(312)) + OggPage(24312, 3, "audio");
  // (24312 - 312) / 48000 = 0.5.
  EXPECT_DOUBLE_EQ(*OggSeconds(opus, opus), 0.5);
  // Neither an unknown codec nor a page cut off after its tag yields a length.
  EXPECT_FALSE(OggSeconds(OggPage(0, 1, "FLAC"), OggPage(100, 1, "x")).has_value());
  EXPECT_FALSE(OggSeconds("OggS", "OggS").has_value());
}

// Records what the source asks of the mixer, and answers as the headless mixer does.
class RecordingMixer final : public Mixer {
 public:
  struct Call {
    std::string what;
    Voice voice;
    float volume;
    bool loop;
  };
  Clip LoadClip(const std::string& path) override {
    ++loads;
    return inner.LoadClip(path);
  }
  double ClipSeconds(Clip clip) const override { return inner.ClipSeconds(clip); }
  // Plays first and records afterwards, because the voice that later calls are compared with comes
  // from the inner mixer.
  Voice Play(Clip clip, float volume, bool loop) override {
    const Voice v = inner.Play(clip, volume, loop);
    calls.push_back({"play", v, volume, loop});
    return v;
  }
  void Stop(Voice v) override {
    calls.push_back({"stop", v, 0, false});
    inner.Stop(v);
  }
  void Pause(Voice v) override {
    calls.push_back({"pause", v, 0, false});
    inner.Pause(v);
  }
  void Resume(Voice v) override {
    calls.push_back({"resume", v, 0, false});
    inner.Resume(v);
  }
  // Recorded but not passed on; the tests check the request itself.
  void SetVolume(Voice v, float volume) override { calls.push_back({"volume", v, volume, false}); }
  bool IsPlaying(Voice v) const override { return inner.IsPlaying(v); }

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.what);
    return out;
  }

  NullMixer inner;
  int loads = 0;
  std::vector<Call> calls;
};

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    oldRoot_ = Assets::Root();
    // The seed and the test's name keep the tests' folders apart, as each one is deleted at the
    // end of its test.
    root_ = fs::temp_directory_path() /
            ("ht_audio_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root_ / "audio");
    Assets::SetRoot(root_.string());
    Write("half.wav", Wav(8000, 1, 16, 4000));                                   // 0.5 s: 30 frames
    Write("music.ogg", OggPage(0, 1, VorbisId(8000)) + OggPage(16000, 1, "x"));  // 2 s
    // Registered before any source exists, so the sources made by the tests send their requests
    // here.
    rt.SetService<Mixer>(&mixer);
  }
  void TearDown() override {
    Assets::SetRoot(oldRoot_);
    fs::remove_all(root_);
  }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ / "audio" / name, std::ios::binary) << bytes;
  }
  // Leaves the sound stopped; a voice starts when the test calls Play.
  AudioSource& Source(const std::string& clip, bool loop = false) {
    AudioSource& s = rt.CreateObject("Sound").AddComponent<AudioSource>();
    s.SetClip(clip);
    s.SetLoop(loop);
    return s;
  }

  RecordingMixer mixer;  // outlives the runtime, whose sources stop their voices on the way out
  Runtime rt;
  fs::path root_;
  std::string oldRoot_;
};

TEST_F(AudioSourceTest, OneShotEndsAfterItsLengthOnRealTimeEvenWhenTheGameStands) {
  // Game time stands still, so the 30 frames counted below can come only from real time.
  rt.clock().SetTimeScale(0);
  AudioSource& s = Source("half");
  EXPECT_DOUBLE_EQ(s.clipLength(), 0.5);
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  rt.RunFrames(29);
  EXPECT_TRUE(s.isPlaying());
  rt.RunFrames(1);
  EXPECT_FALSE(s.isPlaying());
  // The mixer's voice has ended along with the source's own state.
  EXPECT_FALSE(mixer.IsPlaying(mixer.calls.back().voice));
}

TEST_F(AudioSourceTest, PlayRestartsFromTheStart) {
  AudioSource& s = Source("half");
  s.SetVolume(0.4f);
  s.Play();
  rt.RunFrames(20);
  // Playing again after 20 of 30 frames stops the old voice and starts a new one, so the count
  // begins anew. The clip itself is loaded once for both.
  s.Play();
  ASSERT_EQ(mixer.Names(), (std::vector<std::string>{"play", "stop", "play"}));
  EXPECT_EQ(mixer.calls[1].voice, mixer.calls[0].voice);
  EXPECT_NE(mixer.calls[2].voice, mixer.calls[0].voice);
  EXPECT_FLOAT_EQ(mixer.calls[2].volume, 0.4f);
  EXPECT_FALSE(mixer.calls[2].loop);
  rt.RunFrames(29);  // 49 frames after the first start, 29 after the restart
  EXPECT_TRUE(s.isPlaying());
  rt.RunFrames(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.loads, 1);
}

TEST_F(AudioSourceTest, LoopPlaysUntilStopped) {
  AudioSource& s = Source("music", true);
  EXPECT_DOUBLE_EQ(s.clipLength(), 2.0);
  s.Play();
  EXPECT_TRUE(mixer.calls.back().loop);
  // Two and a half times the clip's length, so a sound that didn't loop would be over.
  rt.RunSeconds(5);
  EXPECT_TRUE(s.isPlaying());
  s.Stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.calls.back().what, "stop");
  // The flag is read at Play: switching it off leaves the running loop alone.
  s.Play();
  s.SetLoop(false);
  rt.RunSeconds(3);
  EXPECT_TRUE(s.isPlaying());
}

TEST_F(AudioSourceTest, PauseKeepsThePosition) {
  AudioSource& s = Source("half");
  s.Play();
  // Half of the 30 frames are used up. The two seconds of pause don't count, so the sound ends 15
  // frames after it resumes.
  rt.RunFrames(15);
  s.Pause();
  EXPECT_FALSE(s.isPlaying());
  rt.RunSeconds(2);
  s.UnPause();
  EXPECT_TRUE(s.isPlaying());
  rt.RunFrames(14);
  EXPECT_TRUE(s.isPlaying());
  rt.RunFrames(1);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.Names(), (std::vector<std::string>{"play", "pause", "resume"}));
  // Pausing an ended or stopped source does nothing, and UnPause does not revive it.
  s.Pause();
  s.UnPause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.calls.size(), 3u);
}

TEST_F(AudioSourceTest, VolumeIsClampedAndReachesThePlayingVoice) {
  AudioSource& s = Source("half");
  // Values outside 0 to 1 are brought to the nearer end.
  s.SetVolume(3);
  EXPECT_FLOAT_EQ(s.volume(), 1);
  s.SetVolume(-1);
  EXPECT_FLOAT_EQ(s.volume(), 0);
  s.Play();
  s.SetVolume(0.25f);
  ASSERT_EQ(mixer.calls.back().what, "volume");
  EXPECT_EQ(mixer.calls.back().voice, mixer.calls.front().voice);
  EXPECT_FLOAT_EQ(mixer.calls.back().volume, 0.25f);
}

TEST_F(AudioSourceTest, DataFileSettingsAndEnabling) {
  GameObject& o = rt.CreateObject("Music");
  // Inactive while it is configured, so playOnAwake has to wait for activation, when the clip,
  // volume and loop flag are all known.
  o.SetActive(false);
  AudioSource& s = o.AddComponent<AudioSource>();
  Properties p("test scene");
  p.Set("clip", "music.ogg");
  p.Set("volume", "0.5");
  p.Set("loop", "true");
  p.Set("playOnAwake", "true");
  s.Configure(p);
  // Nothing left unread means that the source knows each of the four keys.
  EXPECT_TRUE(p.Unread().empty());
  EXPECT_TRUE(mixer.calls.empty());
  o.SetActive(true);
  EXPECT_TRUE(s.isPlaying());
  ASSERT_EQ(mixer.calls.size(), 1u);
  EXPECT_FLOAT_EQ(mixer.calls[0].volume, 0.5f);
  EXPECT_TRUE(mixer.calls[0].loop);
  // Going inactive silences it; a disabled source does not start.
  o.SetActive(false);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(mixer.calls.back().what, "stop");
  // Asking an inactive source to play is ignored, not saved up for later.
  s.Play();
  EXPECT_FALSE(s.isPlaying());
  // A copy from a template has the settings but not the sound.
  const auto copy = s.Clone();
  auto& c = static_cast<AudioSource&>(*copy);
  EXPECT_EQ(c.clip(), "music.ogg");
  EXPECT_TRUE(c.loop());
  EXPECT_FALSE(c.isPlaying());
}

TEST_F(AudioSourceTest, MissingOrUnsafeClipsStaySilentWithALogLine) {
  AudioSource& missing = Source("nothingHere");
  missing.Play();
  EXPECT_FALSE(missing.isPlaying());
  EXPECT_TRUE(Log::Contains("nothingHere"));
  // A name that leads out of the audio folder is turned down with its own log line.
  AudioSource& escaping = Source("../secret");
  escaping.Play();
  EXPECT_FALSE(escaping.isPlaying());
  EXPECT_TRUE(Log::Contains("refused clip name"));
  // This file exists but has no readable length, so it is treated like a missing one.
  Write("broken.wav", "RIFF junk");
  AudioSource& broken = Source("broken");
  broken.Play();
  EXPECT_FALSE(broken.isPlaying());
  // None of the three failures got as far as starting a voice.
  EXPECT_TRUE(mixer.calls.empty());
}

TEST_F(AudioSourceTest, WithoutAMixerServiceTheHeadlessOneTimesTheClips) {
  // Takes the fixture's mixer away. The source must then time the clip through another one, and
  // the empty call list at the end shows that this one was left out.
  rt.SetService<Mixer>(nullptr);
  AudioSource& s = Source("half");
  s.Play();
  EXPECT_TRUE(s.isPlaying());
  rt.RunFrames(30);
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(mixer.calls.empty());
}

}  // namespace
}  // namespace ht
