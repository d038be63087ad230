/*
 * Plays and stops the game's sounds through AudioSource pointers that are found by name among the
 * child objects of one long-lived manager. Awake keeps the first manager and removes later copies,
 * then binds the sources and loads the two saved switches. After that a play or stop request
 * passes a gate: the music switch for the two music tracks, the sound switch for the effects. A
 * missing source is silence and not an error. The looping sounds can also be halted and replayed
 * as a group, and a source can be faded out over several frames.
 */
#include "game/audio/SoundManager.h"

#include <array>
#include <optional>
#include <string>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "game/state/PrefKeys.h"

namespace ht {
namespace {

// Pairs a child's name with the member that holds its source. One table of these serves binding,
// lookup by name and the ownership test, so a new sound needs a single row to take part in all
// three. The names view string literals, which last as long as the program.
struct SourceSlot {
  std::string_view name;
  AudioSource* SoundManager::*field;
};

// Declaration order; the child objects of the sound manager carry these names.
const std::array kSlots{
    SourceSlot{"menuMusic", &SoundManager::menuMusic},
    SourceSlot{"gameplayMusic", &SoundManager::gameplayMusic},
    SourceSlot{"buttonClick", &SoundManager::buttonClick},
    SourceSlot{"lockedWorldClick", &SoundManager::lockedWorldClick},
    SourceSlot{"flyAroundZombieMoving", &SoundManager::flyAroundZombieMoving},
    SourceSlot{"worldUnlocked", &SoundManager::worldUnlocked},
    SourceSlot{"zombieKilled", &SoundManager::zombieKilled},
    SourceSlot{"zombieKilled2", &SoundManager::zombieKilled2},
    SourceSlot{"zombieKilled3", &SoundManager::zombieKilled3},
    SourceSlot{"zombieKilled4", &SoundManager::zombieKilled4},
    SourceSlot{"removeSkate", &SoundManager::removeSkate},
    SourceSlot{"removeTrashcan", &SoundManager::removeTrashcan},
    SourceSlot{"removeArmor", &SoundManager::removeArmor},
    SourceSlot{"protectorZombieMoving", &SoundManager::protectorZombieMoving},
    SourceSlot{"bombLaunched", &SoundManager::bombLaunched},
    SourceSlot{"laserActivated", &SoundManager::laserActivated},
    SourceSlot{"slowTimeActivated", &SoundManager::slowTimeActivated},
    SourceSlot{"childArriving", &SoundManager::childArriving},
    SourceSlot{"childKilled", &SoundManager::childKilled},
    SourceSlot{"fireTouchActive", &SoundManager::fireTouchActive},
    SourceSlot{"spendMoney", &SoundManager::spendMoney},
    SourceSlot{"levelCompleted", &SoundManager::levelCompleted},
    SourceSlot{"levelFailed", &SoundManager::levelFailed},
    SourceSlot{"coinCollect", &SoundManager::coinCollect},
    SourceSlot{"zombieTalking", &SoundManager::zombieTalking},
    SourceSlot{"zombieTalking2", &SoundManager::zombieTalking2},
    SourceSlot{"zombieTalking3", &SoundManager::zombieTalking3},
    SourceSlot{"zombieTalking4", &SoundManager::zombieTalking4},
    SourceSlot{"zombieTalking5", &SoundManager::zombieTalking5},
    SourceSlot{"zombieTalking6", &SoundManager::zombieTalking6},
    SourceSlot{"zombieTalking7", &SoundManager::zombieTalking7},
    SourceSlot{"zombieTalking8", &SoundManager::zombieTalking8},
    SourceSlot{"levitatingZombieMoving", &SoundManager::levitatingZombieMoving},
    SourceSlot{"loseLife", &SoundManager::loseLife},
    SourceSlot{"spikesTouched", &SoundManager::spikesTouched},
    SourceSlot{"portalActivated", &SoundManager::portalActivated},
    SourceSlot{"portalTeleported", &SoundManager::portalTeleported},
    SourceSlot{"speedBoostActivated", &SoundManager::speedBoostActivated},
    SourceSlot{"skaterZombieMoving", &SoundManager::skaterZombieMoving},
    SourceSlot{"doorClose", &SoundManager::doorClose},
    SourceSlot{"doorOpen", &SoundManager::doorOpen},
    SourceSlot{"activateStar1", &SoundManager::activateStar1},
    SourceSlot{"activateStar2", &SoundManager::activateStar2},
    SourceSlot{"activateStar3", &SoundManager::activateStar3},
    SourceSlot{"castShield", &SoundManager::castShield},
    SourceSlot{"zombieBurning", &SoundManager::zombieBurning},
    SourceSlot{"zombieProtectorHit", &SoundManager::zombieProtectorHit},
    SourceSlot{"slowTimeFinished", &SoundManager::slowTimeFinished},
    SourceSlot{"noMoney", &SoundManager::noMoney},
};

// The kill sound's draw r in 0..99: r >= 76 first variant, >= 51 second, >= 26 third, else
// the fourth.
constexpr int kKillDrawRange = 100;
// The four shares are nearly even: 76 to 99 is 24 draws, 51 to 75 and 26 to 50 are 25 each, and 0
// to 25 is 26, which makes 100 together.
constexpr int kFirstKillFrom = 76;
constexpr int kSecondKillFrom = 51;
constexpr int kThirdKillFrom = 26;

// Float steps of 0.01 do not sum to exactly the starting volume; what is left below a
// hundredth of a step is silence, so 0.5 fades in 50 steps as it should.
constexpr float kSilenceShare = 0.01f;

// A saved switch that is neither 0 nor 1 (a damaged save) reads as on, its default, and is
// saved so (LoadSwitches).
int ReadSwitch(PreferenceStore& prefs, std::string_view key, int missing) {
  // The store is asked with a std::string, so the view is copied once and used for both calls.
  const std::string k(key);
  const int value = prefs.HasKey(k) ? prefs.GetInt(k, missing) : missing;
  // An absent key gives the caller's default, which passes here without a warning as long as it is
  // 0 or 1. A saved 7 falls through, is logged and comes back as 1.
  if (value == 0 || value == 1) return value;
  Log::Warn("saved switch \"" + k + "\" holds " + std::to_string(value) + "; repaired to 1 (on)");
  return 1;
}

}  // namespace

// Makes every Play_ and Stop_ method reachable under its own name as a string. A method added
// without a line here can still be called from C++, but not by name. Pausing, resuming and fading
// are not exposed, so they are reached from C++ only.
SoundManager::SoundManager() {
  Expose("Play_MenuMusic", &SoundManager::Play_MenuMusic);
  Expose("Stop_MenuMusic", &SoundManager::Stop_MenuMusic);
  Expose("Play_GameplayMusic", &SoundManager::Play_GameplayMusic);
  Expose("Stop_GameplayMusic", &SoundManager::Stop_GameplayMusic);
  Expose("Play_ButtonClick", &SoundManager::Play_ButtonClick);
  Expose("Play_LockedWorldClick", &SoundManager::Play_LockedWorldClick);
  Expose("Play_FlyAroundZombieMoving", &SoundManager::Play_FlyAroundZombieMoving);
  Expose("Play_WorldUnlocked", &SoundManager::Play_WorldUnlocked);
  Expose("Play_ZombieKilled", &SoundManager::Play_ZombieKilled);
  Expose("Play_RemoveSkate", &SoundManager::Play_RemoveSkate);
  Expose("Play_RemoveTrashcan", &SoundManager::Play_RemoveTrashcan);
  Expose("Play_RemoveArmor", &SoundManager::Play_RemoveArmor);
  Expose("Play_ProtectorZombieMoving", &SoundManager::Play_ProtectorZombieMoving);
  Expose("Play_BombLaunched", &SoundManager::Play_BombLaunched);
  Expose("Play_LaserActivated", &SoundManager::Play_LaserActivated);
  Expose("Play_SlowTimeActivated", &SoundManager::Play_SlowTimeActivated);
  Expose("Play_ChildArriving", &SoundManager::Play_ChildArriving);
  Expose("Play_ChildKilled", &SoundManager::Play_ChildKilled);
  Expose("Play_FireTouchActive", &SoundManager::Play_FireTouchActive);
  Expose("Play_SpendMoney", &SoundManager::Play_SpendMoney);
  Expose("Play_LevelCompleted", &SoundManager::Play_LevelCompleted);
  Expose("Play_LevelFailed", &SoundManager::Play_LevelFailed);
  Expose("Play_CoinCollect", &SoundManager::Play_CoinCollect);
  Expose("Play_ZombieTalking", &SoundManager::Play_ZombieTalking);
  Expose("Play_ZombieTalking2", &SoundManager::Play_ZombieTalking2);
  Expose("Play_ZombieTalking3", &SoundManager::Play_ZombieTalking3);
  Expose("Play_ZombieTalking4", &SoundManager::Play_ZombieTalking4);
  Expose("Play_ZombieTalking5", &SoundManager::Play_ZombieTalking5);
  Expose("Play_ZombieTalking6", &SoundManager::Play_ZombieTalking6);
  Expose("Play_ZombieTalking7", &SoundManager::Play_ZombieTalking7);
  Expose("Play_ZombieTalking8", &SoundManager::Play_ZombieTalking8);
  Expose("Play_LevitatingZombieMoving", &SoundManager::Play_LevitatingZombieMoving);
  Expose("Play_LoseLife", &SoundManager::Play_LoseLife);
  Expose("Play_SpikesTouched", &SoundManager::Play_SpikesTouched);
  Expose("Play_PortalActivated", &SoundManager::Play_PortalActivated);
  Expose("Play_PortalTeleported", &SoundManager::Play_PortalTeleported);
  Expose("Play_SpeedBoostActivated", &SoundManager::Play_SpeedBoostActivated);
  Expose("Play_SkaterZombieMoving", &SoundManager::Play_SkaterZombieMoving);
  Expose("Play_DoorClose", &SoundManager::Play_DoorClose);
  Expose("Play_DoorOpen", &SoundManager::Play_DoorOpen);
  Expose("Play_ActivateStar1", &SoundManager::Play_ActivateStar1);
  Expose("Play_ActivateStar2", &SoundManager::Play_ActivateStar2);
  Expose("Play_ActivateStar3", &SoundManager::Play_ActivateStar3);
  Expose("Play_CastShield", &SoundManager::Play_CastShield);
  Expose("Play_ZombieBurning", &SoundManager::Play_ZombieBurning);
  Expose("Play_ZombieProtectorHit", &SoundManager::Play_ZombieProtectorHit);
  Expose("Play_SlowTimeFinished", &SoundManager::Play_SlowTimeFinished);
  Expose("Play_NoMoney", &SoundManager::Play_NoMoney);
  Expose("Stop_ZombieTalking", &SoundManager::Stop_ZombieTalking);
  Expose("Stop_FlyAroundZombieMoving", &SoundManager::Stop_FlyAroundZombieMoving);
  Expose("Stop_SkaterZombieMoving", &SoundManager::Stop_SkaterZombieMoving);
  Expose("Stop_LaserActivated", &SoundManager::Stop_LaserActivated);
  Expose("Stop_LevitatingZombieMoving", &SoundManager::Stop_LevitatingZombieMoving);
}

// Both switches go back to on. This has to come before LoadSwitches, which writes these values to
// the store when no sound switch has been saved yet.
void SoundManager::ResetForAppStart() {
  musicOn = 1;
  soundOn = 1;
}

// The list is built on the first call and kept, so the returned reference stays valid for the rest
// of the program. The order is that of the table.
const std::vector<std::string_view>& SoundManager::SourceNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> out;
    for (const SourceSlot& slot : kSlots) out.push_back(slot.name);
    return out;
  }();
  return names;
}

// Returns the address of the member and not the source in it, so that BindSources can write
// through it. Null means the name is not in the table, while a known name whose source is unbound
// gives a valid address holding null. The address is good only while this manager lives.
AudioSource** SoundManager::SourceField(std::string_view name) {
  for (const SourceSlot& slot : kSlots)
    if (slot.name == name) return &(this->*slot.field);
  return nullptr;
}

// Only compares addresses and never follows the pointer, so FadeOut can ask about a source that
// may already be gone.
bool SoundManager::OwnsSource(const AudioSource* source) const {
  // Without this test a null argument would match the first unbound slot and count as owned.
  if (!source) return false;
  for (const SourceSlot& slot : kSlots)
    if (this->*slot.field == source) return true;
  return false;
}

void SoundManager::Awake() {
  // The instance may already be this object, hence the second half of the test: only a different,
  // earlier manager makes this one a copy.
  SoundManager* first = Instance();
  if (first && first != this) {
    // Scenes that can be opened directly carry a copy; the sounds already live.
    duplicate_ = true;
    // Leaves before binding and loading, so a copy neither logs warnings about its children nor
    // touches the saved switches.
    Runtime::Current().Destroy(gameObject());
    return;
  }
  // Keeps the object through scene changes, so music and the bound pointers carry over from one
  // scene to the next.
  Runtime::Current().DontDestroyOnLoad(gameObject());
  gameObject().name = "SoundManager";
  // Sources come before switches only by convention: neither step reads what the other sets.
  BindSources();
  LoadSwitches();
}

// Matches children to fields by exact name and reports three kinds of mismatch: a child with an
// unknown name, a known child without an AudioSource, and a field left empty at the end. None of
// them stops the binding.
void SoundManager::BindSources() {
  // Cleared first, so that a field whose child is missing ends as null, which the play methods
  // accept, and not as an old pointer.
  for (const SourceSlot& slot : kSlots) this->*slot.field = nullptr;
  for (const auto& child : gameObject().children()) {
    AudioSource** field = SourceField(child->name);
    if (!field) {
      Log::Warn("sound manager: child \"" + child->name + "\" is no sound of the game; ignored");
      continue;
    }
    // The field counts as taken only once it holds a source. If the first child of a name has no
    // AudioSource, the next one with that name still gets its turn.
    if (*field) continue;  // the first of two same-named children serves
    *field = child->GetComponent<AudioSource>();
    if (!*field) Log::Warn("sound manager: \"" + child->name + "\" has no AudioSource");
  }
  // Runs after all children have been seen, since only then is a gap certain. A child without an
  // AudioSource is therefore named twice, once above and once here, unless a namesake filled the
  // field.
  for (const SourceSlot& slot : kSlots)
    if (!(this->*slot.field))
      Log::Warn("sound manager: no source \"" + std::string(slot.name) + "\"; it stays silent");
}

// The saved sound switch decides the path. If it exists, both switches are read and damaged values
// are mended. If not, this counts as a first start and the current values are written for both,
// replacing a music switch that was saved alone.
void SoundManager::LoadSwitches() {
  PreferenceStore& prefs = Runtime::Current().prefs();
  const std::string soundKey(PrefKeys::kSoundOn);
  const std::string musicKey(PrefKeys::kMusicOn);
  if (prefs.HasKey(soundKey)) {
    // "MusicOn" is only read beside "SoundOn"; alone it is missing and reads as off.
    musicOn = ReadSwitch(prefs, PrefKeys::kMusicOn, 0);
    // Here a default of 1 is never needed in practice, because the key was found just above; the
    // music switch is the one that can be missing.
    soundOn = ReadSwitch(prefs, PrefKeys::kSoundOn, 1);
    // A switch read other than as saved is saved as read, so the warning is said once, not
    // at every start.
    const std::optional<int> savedMusic = prefs.FindInt(musicKey);
    // Read again in raw form, because ReadSwitch has already replaced a damaged value and no
    // longer shows what was stored.
    const std::optional<int> savedSound = prefs.FindInt(soundKey);
    // A key with no stored value is not mended: a missing music switch is off for this run but
    // stays missing in the store. A stored 5 differs from the 1 it was read as, so it is written
    // back.
    const bool mendMusic = savedMusic && *savedMusic != musicOn;
    const bool mendSound = savedSound && *savedSound != soundOn;
    if (mendMusic) prefs.SetInt(musicKey, musicOn);
    if (mendSound) prefs.SetInt(soundKey, soundOn);
    // One save covers both repairs, and an intact store is not written at all.
    if (mendMusic || mendSound) prefs.Save();
    return;
  }
  prefs.SetInt(musicKey, musicOn);
  prefs.SetInt(soundKey, soundOn);
  prefs.Save();
}

// The shared path of most play methods. The gate has to be exactly 1, so any other value is
// silence, and a source that was never bound is skipped.
void SoundManager::PlayGated(AudioSource* source, int gate) {
  if (source && gate == 1) source->Play();
}

// Stopping is gated like playing: with the switch at 0 this does nothing. Code that turns a switch
// off while something plays has to stop the sound before it changes the switch.
void SoundManager::StopGated(AudioSource* source, int gate) {
  if (source && gate == 1) source->Stop();
}

// The two music tracks obey the music switch alone, so they play on when the effects are turned
// off.
void SoundManager::Play_MenuMusic() {
  PlayGated(menuMusic, musicOn);
}
void SoundManager::Stop_MenuMusic() {
  StopGated(menuMusic, musicOn);
}
void SoundManager::Play_GameplayMusic() {
  PlayGated(gameplayMusic, musicOn);
}
void SoundManager::Stop_GameplayMusic() {
  StopGated(gameplayMusic, musicOn);
}

// From here on the gate is the sound switch, whatever the music switch says.
void SoundManager::Play_ButtonClick() {
  PlayGated(buttonClick, soundOn);
}
void SoundManager::Play_LockedWorldClick() {
  PlayGated(lockedWorldClick, soundOn);
}

// Sets full volume before playing, because FadeOut lowers the volume on the source itself. A fade
// that was cut short at 0.3 would otherwise make the next flight start at 0.3.
void SoundManager::Play_FlyAroundZombieMoving() {
  if (!flyAroundZombieMoving || soundOn != 1) return;
  flyAroundZombieMoving->SetVolume(1);
  flyAroundZombieMoving->Play();
}

void SoundManager::Play_WorldUnlocked() {
  PlayGated(worldUnlocked, soundOn);
}

// With the sound off it returns before the draw, so no random number is used up. With it on,
// exactly one is drawn for each call.
void SoundManager::Play_ZombieKilled() {
  if (soundOn != 1) return;
  // Drawn even when the chosen variant is missing, so the random sequence does not depend
  // on which clips a scene happens to carry.
  const int r = Random::Range(0, kKillDrawRange);
  // The bounds are tested from the highest down, so each branch needs only its lower limit. A draw
  // of 80 plays the first variant, 60 the second, 30 the third and 10 the fourth.
  if (r >= kFirstKillFrom)
    PlayGated(zombieKilled, soundOn);
  else if (r >= kSecondKillFrom)
    PlayGated(zombieKilled2, soundOn);
  else if (r >= kThirdKillFrom)
    PlayGated(zombieKilled3, soundOn);
  else
    PlayGated(zombieKilled4, soundOn);
}

void SoundManager::Play_RemoveSkate() {
  PlayGated(removeSkate, soundOn);
}
void SoundManager::Play_RemoveTrashcan() {
  PlayGated(removeTrashcan, soundOn);
}
void SoundManager::Play_RemoveArmor() {
  PlayGated(removeArmor, soundOn);
}
void SoundManager::Play_ProtectorZombieMoving() {
  PlayGated(protectorZombieMoving, soundOn);
}
void SoundManager::Play_BombLaunched() {
  PlayGated(bombLaunched, soundOn);
}
void SoundManager::Play_LaserActivated() {
  PlayGated(laserActivated, soundOn);
}
void SoundManager::Play_SlowTimeActivated() {
  PlayGated(slowTimeActivated, soundOn);
}
void SoundManager::Play_ChildArriving() {
  PlayGated(childArriving, soundOn);
}
void SoundManager::Play_ChildKilled() {
  PlayGated(childKilled, soundOn);
}

void SoundManager::Play_FireTouchActive() {
  if (!fireTouchActive || soundOn != 1) return;
  // Full volume again for a source that a fade may have left low, but written only when it
  // differs.
  if (fireTouchActive->volume() != 1) fireTouchActive->SetVolume(1);
  fireTouchActive->Play();
}

void SoundManager::Play_SpendMoney() {
  PlayGated(spendMoney, soundOn);
}
void SoundManager::Play_LevelCompleted() {
  PlayGated(levelCompleted, soundOn);
}
void SoundManager::Play_LevelFailed() {
  PlayGated(levelFailed, soundOn);
}
void SoundManager::Play_CoinCollect() {
  PlayGated(coinCollect, soundOn);
}
void SoundManager::Play_ZombieTalking() {
  PlayGated(zombieTalking, soundOn);
}
void SoundManager::Play_ZombieTalking2() {
  PlayGated(zombieTalking2, soundOn);
}
void SoundManager::Play_ZombieTalking3() {
  PlayGated(zombieTalking3, soundOn);
}
void SoundManager::Play_ZombieTalking4() {
  PlayGated(zombieTalking4, soundOn);
}
void SoundManager::Play_ZombieTalking5() {
  PlayGated(zombieTalking5, soundOn);
}
void SoundManager::Play_ZombieTalking6() {
  PlayGated(zombieTalking6, soundOn);
}
void SoundManager::Play_ZombieTalking7() {
  PlayGated(zombieTalking7, soundOn);
}
void SoundManager::Play_ZombieTalking8() {
  PlayGated(zombieTalking8, soundOn);
}

// Has a second condition besides the sound switch: soundsAllowed can hold this one loop back while
// other effects still play. The matching stop method does not ask for it, so a loop already
// running can be ended after the flag is cleared.
void SoundManager::Play_LevitatingZombieMoving() {
  if (soundsAllowed) PlayGated(levitatingZombieMoving, soundOn);
}

void SoundManager::Play_LoseLife() {
  PlayGated(loseLife, soundOn);
}
void SoundManager::Play_SpikesTouched() {
  PlayGated(spikesTouched, soundOn);
}
void SoundManager::Play_PortalActivated() {
  PlayGated(portalActivated, soundOn);
}
void SoundManager::Play_PortalTeleported() {
  PlayGated(portalTeleported, soundOn);
}
void SoundManager::Play_SpeedBoostActivated() {
  PlayGated(speedBoostActivated, soundOn);
}
void SoundManager::Play_SkaterZombieMoving() {
  PlayGated(skaterZombieMoving, soundOn);
}
void SoundManager::Play_DoorClose() {
  PlayGated(doorClose, soundOn);
}
void SoundManager::Play_DoorOpen() {
  PlayGated(doorOpen, soundOn);
}
void SoundManager::Play_ActivateStar1() {
  PlayGated(activateStar1, soundOn);
}
void SoundManager::Play_ActivateStar2() {
  PlayGated(activateStar2, soundOn);
}
void SoundManager::Play_ActivateStar3() {
  PlayGated(activateStar3, soundOn);
}
void SoundManager::Play_CastShield() {
  PlayGated(castShield, soundOn);
}
void SoundManager::Play_ZombieBurning() {
  PlayGated(zombieBurning, soundOn);
}
void SoundManager::Play_ZombieProtectorHit() {
  PlayGated(zombieProtectorHit, soundOn);
}
void SoundManager::Play_SlowTimeFinished() {
  PlayGated(slowTimeFinished, soundOn);
}
void SoundManager::Play_NoMoney() {
  PlayGated(noMoney, soundOn);
}

// Acts on the first talking sound only; variants 2 to 8 have no stop method and run until they end
// or are stopped elsewhere.
void SoundManager::Stop_ZombieTalking() {
  StopGated(zombieTalking, soundOn);
}
void SoundManager::Stop_FlyAroundZombieMoving() {
  StopGated(flyAroundZombieMoving, soundOn);
}
void SoundManager::Stop_SkaterZombieMoving() {
  StopGated(skaterZombieMoving, soundOn);
}
void SoundManager::Stop_LaserActivated() {
  StopGated(laserActivated, soundOn);
}
void SoundManager::Stop_LevitatingZombieMoving() {
  StopGated(levitatingZombieMoving, soundOn);
}

// Stops three loops and notes which of them were playing, for ResumeLoopingSounds to pick up. A
// flag is only ever set here, never cleared, so a second pause that finds the loops already
// stopped does not lose the note from the first.
void SoundManager::PauseLoopingSounds() {
  const auto mark = [](AudioSource* source, bool& playing) {
    if (source && source->isPlaying()) {
      playing = true;
      source->Stop();
    }
  };
  mark(flyAroundZombieMoving, flyAroundZombiePlaying);
  mark(laserActivated, laserPlaying);
  mark(levitatingZombieMoving, levitatingZombiePlaying);
}

// Replays just the loops noted by the pause. Each flag is used up on the way, so a second call
// without a pause in between starts nothing.
void SoundManager::ResumeLoopingSounds() {
  const auto replay = [](AudioSource* source, bool& playing) {
    if (!playing) return;
    // Cleared before the source is checked, so a note for a source that has since gone does not
    // linger until a later resume.
    playing = false;
    if (source) source->Play();
  };
  replay(flyAroundZombieMoving, flyAroundZombiePlaying);
  replay(laserActivated, laserPlaying);
  replay(levitatingZombieMoving, levitatingZombiePlaying);
}

// Lowers the volume by one step per frame, then stops the sound and gives it its old volume back.
// Despite its name, time is the size of a step and not a duration: from 0.5 with 0.01 it takes 50
// steps, so the length in seconds depends on the frame rate.
Routine SoundManager::FadeOut(AudioSource* sound, float time) {
  if (!sound) co_return;
  // Read once before the first step, since the loop overwrites the volume on the source and
  // nothing else keeps the starting value.
  const float remembered = sound->volume();
  while (true) {
    // The sound manager (and its sources) can go before the caller's object does.
    SoundManager* manager = Instance();
    // Has to come before any use of the source in each round: after a wait the pointer may be
    // stale, and this test does not follow it.
    if (!manager || !manager->OwnsSource(sound)) co_return;
    // An exact comparison works because the last step assigns a plain 0 below. The stop comes one
    // frame after silence is reached, and a source that starts at 0 is stopped at once.
    if (sound->volume() == 0) {
      sound->Stop();
      // Restored only after the stop, so the full volume is not heard, and the next plain Play
      // starts as loud as before the fade.
      sound->SetVolume(remembered);
      co_return;
    }
    // The difference can fall below zero when the step is larger than what is left, as with 0.03
    // minus 0.05; the test below turns that into 0 as well. Written as a negated comparison, it
    // also catches a step that is not a number.
    float next = sound->volume() - time;
    // A step that is not positive would never reach silence and never end.
    if (!(time > 0) || next <= time * kSilenceShare) next = 0;
    sound->SetVolume(next);
    // Gives up control until the next frame. Without it the whole fade would run within a single
    // frame and be heard as a cut.
    co_await NextFrame();
  }
}

}  // namespace ht
