/*
 * Checks the sound manager in a headless game: which source each named operation plays or stops,
 * which switch gates it, how the switches are loaded and saved, how fades run and end, and what
 * pausing and scene loads do to playing sources. Most tests instantiate the SoundManager template
 * through the fixture, call operations and compare the set of playing sources with the expected
 * one. The two switches are static, so a value set by a test outlives the manager it was meant
 * for; a manager that starts on an empty store sets both back to 1.
 */
#include "game/audio/SoundManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "tests/game/Scenario.h"

#ifdef HT_WITH_SDL
#include <SDL.h>

#include "platform/sdl/SdlAudio.h"
#include "tests/ScopedEnv.h"
#endif

namespace ht {
namespace {

using test::Scenario;

// Names the static switch an operation obeys; the table test flips that one and holds the other at
// 0.
enum class Gate { Music, Sound };

// One row of the table. The strings are looked up at run time, name by CallOperation and source by
// SourceField, so a misspelt one shows up as a failing test and not as a compile error.
struct Operation {
  const char* name;
  const char* source;
  // Stop operations are gated too: with the switch off they leave their source playing.
  Gate gate;
  bool stops;
};

// Every operation, the source it drives and the switch that gates it.
const std::vector<Operation>& Operations() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid.
  // Play_ZombieKilled has no row because it chooses among four sources by a random draw; it has
  // tests of its own.
  static const std::vector<Operation> ops = {
      {"Play_MenuMusic", "menuMusic", Gate::Music, false},
      {"Stop_MenuMusic", "menuMusic", Gate::Music, true},
      {"Play_GameplayMusic", "gameplayMusic", Gate::Music, false},
      {"Stop_GameplayMusic", "gameplayMusic", Gate::Music, true},
      {"Play_ButtonClick", "buttonClick", Gate::Sound, false},
      {"Play_LockedWorldClick", "lockedWorldClick", Gate::Sound, false},
      {"Play_FlyAroundZombieMoving", "flyAroundZombieMoving", Gate::Sound, false},
      {"Play_WorldUnlocked", "worldUnlocked", Gate::Sound, false},
      {"Play_RemoveSkate", "removeSkate", Gate::Sound, false},
      {"Play_RemoveTrashcan", "removeTrashcan", Gate::Sound, false},
      {"Play_RemoveArmor", "removeArmor", Gate::Sound, false},
      {"Play_ProtectorZombieMoving", "protectorZombieMoving", Gate::Sound, false},
      {"Play_BombLaunched", "bombLaunched", Gate::Sound, false},
      {"Play_LaserActivated", "laserActivated", Gate::Sound, false},
      {"Play_SlowTimeActivated", "slowTimeActivated", Gate::Sound, false},
      {"Play_ChildArriving", "childArriving", Gate::Sound, false},
      {"Play_ChildKilled", "childKilled", Gate::Sound, false},
      {"Play_FireTouchActive", "fireTouchActive", Gate::Sound, false},
      {"Play_SpendMoney", "spendMoney", Gate::Sound, false},
      {"Play_LevelCompleted", "levelCompleted", Gate::Sound, false},
      {"Play_LevelFailed", "levelFailed", Gate::Sound, false},
      {"Play_CoinCollect", "coinCollect", Gate::Sound, false},
      {"Play_ZombieTalking", "zombieTalking", Gate::Sound, false},
      {"Play_ZombieTalking2", "zombieTalking2", Gate::Sound, false},
      {"Play_ZombieTalking3", "zombieTalking3", Gate::Sound, false},
      {"Play_ZombieTalking4", "zombieTalking4", Gate::Sound, false},
      {"Play_ZombieTalking5", "zombieTalking5", Gate::Sound, false},
      {"Play_ZombieTalking6", "zombieTalking6", Gate::Sound, false},
      {"Play_ZombieTalking7", "zombieTalking7", Gate::Sound, false},
      {"Play_ZombieTalking8", "zombieTalking8", Gate::Sound, false},
      {"Play_LevitatingZombieMoving", "levitatingZombieMoving", Gate::Sound, false},
      {"Play_LoseLife", "loseLife", Gate::Sound, false},
      {"Play_SpikesTouched", "spikesTouched", Gate::Sound, false},
      {"Play_PortalActivated", "portalActivated", Gate::Sound, false},
      {"Play_PortalTeleported", "portalTeleported", Gate::Sound, false},
      {"Play_SpeedBoostActivated", "speedBoostActivated", Gate::Sound, false},
      {"Play_SkaterZombieMoving", "skaterZombieMoving", Gate::Sound, false},
      {"Play_DoorClose", "doorClose", Gate::Sound, false},
      {"Play_DoorOpen", "doorOpen", Gate::Sound, false},
      {"Play_ActivateStar1", "activateStar1", Gate::Sound, false},
      {"Play_ActivateStar2", "activateStar2", Gate::Sound, false},
      {"Play_ActivateStar3", "activateStar3", Gate::Sound, false},
      {"Play_CastShield", "castShield", Gate::Sound, false},
      {"Play_ZombieBurning", "zombieBurning", Gate::Sound, false},
      {"Play_ZombieProtectorHit", "zombieProtectorHit", Gate::Sound, false},
      {"Play_SlowTimeFinished", "slowTimeFinished", Gate::Sound, false},
      {"Play_NoMoney", "noMoney", Gate::Sound, false},
      {"Stop_ZombieTalking", "zombieTalking", Gate::Sound, true},
      {"Stop_FlyAroundZombieMoving", "flyAroundZombieMoving", Gate::Sound, true},
      {"Stop_SkaterZombieMoving", "skaterZombieMoving", Gate::Sound, true},
      {"Stop_LaserActivated", "laserActivated", Gate::Sound, true},
      {"Stop_LevitatingZombieMoving", "levitatingZombieMoving", Gate::Sound, true},
  };
  return ops;
}

// A headless game holding the sound manager as the game scenes carry it.
class SoundManagerTest : public ::testing::Test {
 protected:
  // Throws where a test body would use ASSERT, since a fatal gtest assertion can't be used in a
  // function that returns a value. gtest reports the exception as a failure of the running test.
  SoundManager& Create() {
    const GameObject* original = Assets::Template("SoundManager");
    if (!original) throw std::runtime_error("no SoundManager template");
    GameObject& o = game.runtime().Instantiate(*original);
    return *o.GetComponent<SoundManager>();
  }
  AudioSource& Source(SoundManager& sm, std::string_view name) {
    // SourceField gives the address of the manager's own pointer, so there are two things to
    // check: whether the name has a field, and whether that field holds a source.
    AudioSource** field = sm.SourceField(name);
    if (!field || !*field) throw std::runtime_error("no source " + std::string(name));
    return **field;
  }
  // Playing sources, by child name.
  std::set<std::string> Playing(SoundManager& sm) {
    // A set makes the comparison independent of the order of SourceNames. An empty field is passed
    // over here, whereas Source throws on it.
    std::set<std::string> out;
    for (std::string_view name : SoundManager::SourceNames())
      if (AudioSource** f = sm.SourceField(name); f && *f && (*f)->isPlaying())
        out.insert(std::string(name));
    return out;
  }
  // Goes through Source, so it can't be used after a test has emptied the fields.
  void StopAll(SoundManager& sm) {
    for (std::string_view name : SoundManager::SourceNames()) Source(sm, name).Stop();
  }

  // gtest builds a new fixture for each test, so each one starts with its own game and store.
  Scenario game;
};

TEST_F(SoundManagerTest, EverySourceHasAClipThatLoadsWithTheFittingLoopFlag) {
  SoundManager& sm = Create();
  // Sources the game leaves running until it stops them; one-shots must end by themselves.
  const std::set<std::string> loops = {
      "menuMusic",          "gameplayMusic",        "flyAroundZombieMoving",
      "laserActivated",     "fireTouchActive",      "levitatingZombieMoving",
      "skaterZombieMoving", "protectorZombieMoving"};
  // Collects the clip names seen so far; insert reports false when a second source uses the same
  // clip.
  std::set<std::string> clips;
  for (std::string_view name : SoundManager::SourceNames()) {
    SCOPED_TRACE(std::string(name));
    AudioSource** field = sm.SourceField(name);
    // Both assertions must be fatal, because the lines after them dereference the field and then
    // the source.
    ASSERT_TRUE(field);
    ASSERT_TRUE(*field) << "no child with an AudioSource";
    AudioSource& s = **field;
    EXPECT_FALSE(AudioSource::ClipPath(s.clip()).empty());
    // Length is in seconds; the bound rejects a clip that resolves to a path but loads as nothing.
    EXPECT_GT(s.clipLength(), 0.05);
    EXPECT_EQ(s.loop(), loops.count(std::string(name)) == 1);
    EXPECT_GT(s.volume(), 0.0f);
    EXPECT_TRUE(clips.insert(s.clip()).second) << "shares its clip " << s.clip();
  }
  // The table above covers 45 different sources, and the four zombieKilled variants make 49. A new
  // source has to be added to this number.
  EXPECT_EQ(SoundManager::SourceNames().size(), 49u);
  // As each name was found to have a source, equal counts also rule out a child that no name
  // refers to.
  EXPECT_EQ(sm.gameObject().children().size(), SoundManager::SourceNames().size());
  EXPECT_FALSE(Log::Contains("sound manager:"));
}

TEST_F(SoundManagerTest, EachOperationDrivesItsSourceOnlyWhileItsSwitchIsOn) {
  SoundManager& sm = Create();
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    // References to the statics, so the assignments below change the manager's real switches.
    int& gate = op.gate == Gate::Music ? SoundManager::musicOn : SoundManager::soundOn;
    int& other = op.gate == Gate::Music ? SoundManager::soundOn : SoundManager::musicOn;
    for (int on : {1, 0}) {
      // Clears what the previous round left playing, since the comparison covers all sources and
      // not just this one.
      StopAll(sm);
      gate = on;
      other = 0;  // the other switch never matters
      AudioSource& s = Source(sm, op.source);
      // A stop operation needs a running source, or its effect could not be told from doing
      // nothing.
      if (op.stops) s.Play();
      ASSERT_TRUE(sm.CallOperation(op.name));
      // Four cases in one comparison: a play with the switch on leaves the source playing and with
      // it off leaves silence; a stop with the switch on leaves silence and with it off leaves the
      // source playing.
      const std::set<std::string> expected =
          op.stops == (on == 1) ? std::set<std::string>{} : std::set<std::string>{op.source};
      EXPECT_EQ(Playing(sm), expected) << "switch " << on;
    }
    // The last round leaves both at 0, and being static they would stay so after the test.
    SoundManager::musicOn = SoundManager::soundOn = 1;
  }
}

TEST_F(SoundManagerTest, PlayingAgainRestartsAndASourceLeftEmptyIsSilent) {
  SoundManager& sm = Create();
  AudioSource& kill = Source(sm, "levelFailed");
  sm.Play_LevelFailed();
  // Stops 0.2 s before the clip's end. The 0.4 s after the second call then reach 0.2 s past the
  // first end, so the source can still be playing only if that call restarted it.
  game.Seconds(kill.clipLength() - 0.2);
  sm.Play_LevelFailed();
  game.Seconds(0.4);
  EXPECT_TRUE(kill.isPlaying()) << "the second call started it over";

  // Assigning through the returned address empties the manager's fields. Each operation must still
  // be recognised by name and must cope with having no source.
  for (std::string_view name : SoundManager::SourceNames()) *sm.SourceField(name) = nullptr;
  for (const Operation& op : Operations()) EXPECT_TRUE(sm.CallOperation(op.name)) << op.name;
  sm.Play_ZombieKilled();
}

// The draw runs over 0 to 99 and the cases sit on both sides of each boundary: 76 and up gives
// zombieKilled, 51 to 75 zombieKilled2, 26 to 50 zombieKilled3, and 25 or less zombieKilled4.
TEST_F(SoundManagerTest, ZombieKilledPicksTheVariantByTheDraw) {
  SoundManager& sm = Create();
  struct Case {
    int draw;
    const char* variant;
  };
  const Case cases[] = {{75, "zombieKilled2"}, {76, "zombieKilled"},  {50, "zombieKilled3"},
                        {51, "zombieKilled2"}, {25, "zombieKilled4"}, {26, "zombieKilled3"},
                        {0, "zombieKilled4"},  {99, "zombieKilled"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.draw);
    // A seed whose first draw over 0..99 is the wanted one.
    std::optional<uint64_t> seed;
    // Tries seeds in turn and stops at the first hit. About one seed in a hundred gives the wanted
    // draw, so the limit is far above what the search needs.
    for (uint64_t s = 1; s < 100000 && !seed; ++s) {
      Random::Seed(s);
      if (Random::Range(0, 100) == c.draw) seed = s;
    }
    ASSERT_TRUE(seed);
    StopAll(sm);
    // The search has already used up this seed's first draw, so seeding again makes it the next
    // one. This relies on Play_ZombieKilled making the same Range(0, 100) call before any other
    // draw.
    Random::Seed(*seed);
    sm.Play_ZombieKilled();
    EXPECT_EQ(Playing(sm), std::set<std::string>{c.variant});
  }
}

TEST_F(SoundManagerTest, ZombieKilledDrawsNothingWhileSoundIsOff) {
  SoundManager& sm = Create();
  SoundManager::soundOn = 0;
  // Notes the first number after seed 7, then seeds again and makes the muted call. If the call
  // drew anything, the last line would get the second number of the sequence instead of the first.
  Random::Seed(7);
  const int expected = Random::Range(0, 1000);
  Random::Seed(7);
  sm.Play_ZombieKilled();
  EXPECT_TRUE(Playing(sm).empty());
  EXPECT_EQ(Random::Range(0, 1000), expected);
}

// SoundOn alone decides whether this is a first start. Without it both switches become 1 and are
// written, even over a saved MusicOn of 0; with it, a missing MusicOn reads as 0. Values other
// than 0 and 1 count as on and leave a warning in the log.
TEST(SoundManagerSwitches, AreWrittenOnFirstStartAndReadLater) {
  struct Case {
    const char* what;
    std::optional<int> savedSound, savedMusic;
    int soundOn, musicOn;
    bool warns;
  };
  const Case cases[] = {
      {"first start", {}, {}, 1, 1, false},
      {"both saved", 0, 1, 0, 1, false},
      {"music off", 1, 0, 1, 0, false},
      {"music missing reads as off", 1, {}, 1, 0, false},
      {"music alone is not read", {}, 0, 1, 1, false},
      {"damaged values read as on", 7, -2, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Scenario run;
    if (c.savedSound) run.store().SetInt("SoundOn", *c.savedSound);
    if (c.savedMusic) run.store().SetInt("MusicOn", *c.savedMusic);
    run.store().Save();
    // Taken after the test's own Save, so a higher count later can only come from the manager
    // starting up.
    const int flushes = run.store().FlushCount();
    run.runtime().Instantiate(*Assets::Template("SoundManager"));
    EXPECT_EQ(SoundManager::soundOn, c.soundOn);
    EXPECT_EQ(SoundManager::musicOn, c.musicOn);
    EXPECT_EQ(Log::Contains("saved switch"), c.warns);
    if (!c.savedSound) {
      // The default of -1 tells a key that was never written from one saved as 0.
      EXPECT_EQ(run.store().GetInt("SoundOn", -1), 1);
      EXPECT_EQ(run.store().GetInt("MusicOn", -1), 1);
      EXPECT_GT(run.store().FlushCount(), flushes);
    }
    EXPECT_FALSE(run.store().HasUnsavedChanges());
  }
}

TEST_F(SoundManagerTest, FadeStepsDownPerFrameThenStopsAndPutsTheVolumeBack) {
  SoundManager& sm = Create();
  AudioSource& fire = Source(sm, "fireTouchActive");
  sm.Play_FireTouchActive();
  fire.SetVolume(0.5f);
  GameObject& caller = game.runtime().CreateObject("Player");
  Behaviour& owner = caller.AddComponent<test::CallProbe>();
  // Volume 0.5 in steps of 0.01 takes 50 steps. The first runs inside StartCoroutine, giving 0.49,
  // and 48 frames later step 49 leaves 0.01.
  owner.StartCoroutine(SoundManager::FadeOut(&fire, 0.01f));  // step 1 runs at once
  EXPECT_FLOAT_EQ(fire.volume(), 0.49f);
  game.Frames(48);
  // Needs a tolerance because repeated float subtraction drifts slightly.
  EXPECT_NEAR(fire.volume(), 0.01f, 1e-5);
  game.Frames(1);  // step 50
  // Compared exactly, so no rounding remainder may be left at the end. The source plays on at zero
  // for this frame; the next one stops it and restores 0.5.
  EXPECT_EQ(fire.volume(), 0.0f);
  EXPECT_TRUE(fire.isPlaying());
  game.Frames(1);
  EXPECT_FALSE(fire.isPlaying());
  EXPECT_EQ(fire.volume(), 0.5f);
}

TEST_F(SoundManagerTest, AFadeCutShortIsUndoneByTheNextPlay) {
  SoundManager& sm = Create();
  struct Case {
    const char* source;
    const char* play;
  };
  for (const Case& c : {Case{"fireTouchActive", "Play_FireTouchActive"},
                        Case{"flyAroundZombieMoving", "Play_FlyAroundZombieMoving"}}) {
    SCOPED_TRACE(c.source);
    AudioSource& s = Source(sm, c.source);
    sm.CallOperation(c.play);
    GameObject& caller = game.runtime().CreateObject("Zombie");
    // The coroutine belongs to the object that starts it and not to the sound manager, which is
    // why destroying that object can leave a fade half done.
    caller.AddComponent<test::CallProbe>().StartCoroutine(SoundManager::FadeOut(&s, 0.01f));
    // From volume 1, the immediate step and 80 frames make 81 steps and leave about 0.19, inside
    // the bounds checked below.
    game.Frames(80);
    game.runtime().Destroy(caller);  // the fade ends with its caller
    game.Frames(1);
    const float cut = s.volume();
    EXPECT_GT(cut, 0.1f);
    EXPECT_LT(cut, 0.25f);
    // A fade still running would need only about 19 more frames to reach zero and stop the source,
    // so 30 frames show that it is dead.
    game.Frames(30);
    EXPECT_EQ(s.volume(), cut);
    EXPECT_TRUE(s.isPlaying());
    sm.CallOperation(c.play);
    EXPECT_EQ(s.volume(), 1.0f);
  }
}

// A step of zero or less would never bring the volume down to zero. Such a fade stops the source
// at once and leaves its volume as it was.
TEST_F(SoundManagerTest, FadesThatCouldNeverEndEndAtOnce) {
  SoundManager& sm = Create();
  AudioSource& laser = Source(sm, "laserActivated");
  const float volume = laser.volume();
  GameObject& caller = game.runtime().CreateObject("Caller");
  Behaviour& owner = caller.AddComponent<test::CallProbe>();
  for (float step : {0.0f, -0.5f}) {
    laser.Play();
    owner.StartCoroutine(SoundManager::FadeOut(&laser, step));
    game.Frames(2);
    EXPECT_FALSE(laser.isPlaying()) << step;
    EXPECT_EQ(laser.volume(), volume);
  }
  // Nothing to fade, or a source the sound manager does not hold: nothing happens.
  owner.StartCoroutine(SoundManager::FadeOut(nullptr, 0.01f));
  // Sits on the caller, so none of the manager's fields point at it.
  AudioSource& stray = caller.AddComponent<AudioSource>();
  stray.SetClip("coinCollect");
  // Looping keeps the clip from ending by itself, which would look like a fade that had worked.
  stray.SetLoop(true);
  stray.Play();
  owner.StartCoroutine(SoundManager::FadeOut(&stray, 0.5f));
  // Long enough to tell: a step of 0.5 would reach zero after one frame and stop the source on the
  // next.
  game.Frames(3);
  EXPECT_TRUE(stray.isPlaying());
  EXPECT_EQ(stray.volume(), 1.0f);
}

// The three marks record which loops the pause stopped. The levitating loop was not playing, so
// its mark stays false and resuming must not start it.
TEST_F(SoundManagerTest, PauseMarksStopThePlayingLoopsAndResumeReplaysOnlyThose) {
  SoundManager& sm = Create();
  sm.Play_FlyAroundZombieMoving();
  sm.Play_LaserActivated();
  sm.Play_SkaterZombieMoving();  // not paused by the pause screen
  sm.PauseLoopingSounds();
  EXPECT_TRUE(sm.flyAroundZombiePlaying);
  EXPECT_TRUE(sm.laserPlaying);
  EXPECT_FALSE(sm.levitatingZombiePlaying);
  EXPECT_EQ(Playing(sm), std::set<std::string>{"skaterZombieMoving"});

  SoundManager::soundOn = 0;  // resume bypasses the switch
  game.Seconds(3);
  sm.ResumeLoopingSounds();
  EXPECT_EQ(Playing(sm), (std::set<std::string>{"flyAroundZombieMoving", "laserActivated",
                                                "skaterZombieMoving"}));
  // Resuming clears the marks, which is what makes a second resume harmless to loops stopped in
  // between.
  EXPECT_FALSE(sm.flyAroundZombiePlaying || sm.laserPlaying || sm.levitatingZombiePlaying);
  sm.ResumeLoopingSounds();  // a second resume with no marks plays nothing new
  EXPECT_EQ(Playing(sm).size(), 3u);
}

TEST_F(SoundManagerTest, LevitatingLoopAlsoNeedsSoundsAllowed) {
  SoundManager& sm = Create();
  EXPECT_TRUE(sm.soundsAllowed);
  // A member of this manager, separate from the static soundOn. The fly-around loop is played next
  // to it to show that the flag holds back only the levitating one.
  sm.soundsAllowed = false;
  sm.Play_LevitatingZombieMoving();
  sm.Play_FlyAroundZombieMoving();
  EXPECT_EQ(Playing(sm), std::set<std::string>{"flyAroundZombieMoving"});
  sm.soundsAllowed = true;
  sm.Play_LevitatingZombieMoving();
  EXPECT_TRUE(Source(sm, "levitatingZombieMoving").isPlaying());
}

TEST_F(SoundManagerTest, OneSoundManagerLivesAcrossSceneLoads) {
  game.UseLevel("1", "1", "1");
  ASSERT_TRUE(game.Load("GameScene"));
  // These plain pointers are used again after two loads, which is valid only because the manager
  // and its sources survive them.
  SoundManager* first = SoundManager::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gameObject().name, "SoundManager");
  first->Play_GameplayMusic();
  AudioSource* music = first->gameplayMusic;

  ASSERT_TRUE(game.Load("Empty"));
  ASSERT_TRUE(game.Load("GameScene"));
  EXPECT_EQ(SoundManager::Instance(), first);
  // Each load of the scene may bring a manager of its own; comparing the instance is not enough,
  // as a second one could live beside it.
  EXPECT_EQ(game.runtime().FindObjectsOfType<SoundManager>().size(), 1u);
  EXPECT_TRUE(music->isPlaying()) << "the music went on through the loads";

  // A copy made by other means gives way to the live one.
  Create();
  // Gives the copy a frame to go before the managers are counted.
  game.Frames(1);
  EXPECT_EQ(game.runtime().FindObjectsOfType<SoundManager>().size(), 1u);
  EXPECT_EQ(SoundManager::Instance(), first);
}

#ifdef HT_WITH_SDL
TEST_F(SoundManagerTest, AnOperationReachesTheSoundDevice) {
  // SDL reads the driver name when audio starts, so a device that is already open would ignore the
  // variables set below.
  if (SDL_WasInit(SDL_INIT_AUDIO)) GTEST_SKIP() << "SDL audio already running in this process";
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side from writing to the same file.
  const fs::path out =
      fs::temp_directory_path() / ("ht_soundmanager_" + std::to_string(getpid()) + ".raw");
  {
    // Must come before SdlAudio is built. The disk driver writes the mixed samples to a file in
    // place of a real device.
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv file("SDL_DISKAUDIOFILE", out.string());
    SdlAudio audio;
    ASSERT_TRUE(audio.deviceOpen());
    game.runtime().SetService<Mixer>(&audio);
    SoundManager& sm = Create();
    sm.Play_CoinCollect();
    SDL_Delay(400);  // the device plays on the wall clock
    // The runtime holds only a pointer, and audio is destroyed at the end of this block, before
    // the game is.
    game.runtime().SetService<Mixer>(nullptr);
  }
  std::ifstream in(out, std::ios::binary);
  ASSERT_TRUE(in) << "the disk driver wrote nothing";
  int16_t s;
  int loud = 0;
  // Reads 16-bit samples until the file ends. 4000 is about an eighth of full scale, so silence
  // counts none, and over a thousand such samples mean the clip was really mixed in.
  while (in.read(reinterpret_cast<char*>(&s), sizeof s))
    if (std::abs(s) > 4000) ++loud;
  fs::remove(out);
  EXPECT_GT(loud, 1000) << "the coin sound did not reach the device";
}
#endif

}  // namespace
}  // namespace ht
