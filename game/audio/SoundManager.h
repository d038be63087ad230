#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"
#include "engine/time/Routine.h"

namespace ht {

class AudioSource;

// Every sound of the game behind one named operation each. The one scene object carrying
// this behaviour survives scene loads, so the same sources serve the menu, loading and game
// scenes. Each source is a child object named after its field (for example "zombieKilled2")
// with an AudioSource holding the clip, volume and looping flag; a missing child leaves its
// field empty and its operations silent.
//
// Music operations play only while `musicOn` is 1, every other operation (stops included)
// only while `soundOn` is 1. Playing a source that is already playing restarts it.
class SoundManager : public BehaviourOf<SoundManager>, public Singleton<SoundManager> {
 public:
  SoundManager();

  // The player's switches, 1 on and 0 off; saved under "MusicOn" and "SoundOn" by the
  // settings screen.
  static inline int musicOn = 1;
  static inline int soundOn = 1;

  AudioSource* menuMusic = nullptr;
  AudioSource* gameplayMusic = nullptr;
  AudioSource* buttonClick = nullptr;
  AudioSource* lockedWorldClick = nullptr;
  // Loops while a flying zombie is on the field; the pause screen pauses it.
  AudioSource* flyAroundZombieMoving = nullptr;
  AudioSource* worldUnlocked = nullptr;
  AudioSource* zombieKilled = nullptr;
  AudioSource* zombieKilled2 = nullptr;
  AudioSource* zombieKilled3 = nullptr;
  AudioSource* zombieKilled4 = nullptr;
  AudioSource* removeSkate = nullptr;
  AudioSource* removeTrashcan = nullptr;
  AudioSource* removeArmor = nullptr;
  AudioSource* protectorZombieMoving = nullptr;
  AudioSource* bombLaunched = nullptr;
  // Loops while the laser is on; the pause screen pauses it.
  AudioSource* laserActivated = nullptr;
  AudioSource* slowTimeActivated = nullptr;
  AudioSource* childArriving = nullptr;
  AudioSource* childKilled = nullptr;
  // Loops while a Fire Touch trail burns; faded out when the finger lifts.
  AudioSource* fireTouchActive = nullptr;
  AudioSource* spendMoney = nullptr;
  AudioSource* levelCompleted = nullptr;
  AudioSource* levelFailed = nullptr;
  AudioSource* coinCollect = nullptr;
  AudioSource* zombieTalking = nullptr;
  AudioSource* zombieTalking2 = nullptr;
  AudioSource* zombieTalking3 = nullptr;
  AudioSource* zombieTalking4 = nullptr;
  AudioSource* zombieTalking5 = nullptr;
  AudioSource* zombieTalking6 = nullptr;
  AudioSource* zombieTalking7 = nullptr;
  AudioSource* zombieTalking8 = nullptr;
  // Loops while a levitating zombie floats; the pause screen pauses it.
  AudioSource* levitatingZombieMoving = nullptr;
  AudioSource* loseLife = nullptr;
  AudioSource* spikesTouched = nullptr;
  AudioSource* portalActivated = nullptr;
  AudioSource* portalTeleported = nullptr;
  AudioSource* speedBoostActivated = nullptr;
  // Loops while a skater rides its skate.
  AudioSource* skaterZombieMoving = nullptr;
  AudioSource* doorClose = nullptr;
  AudioSource* doorOpen = nullptr;
  AudioSource* activateStar1 = nullptr;
  AudioSource* activateStar2 = nullptr;
  AudioSource* activateStar3 = nullptr;
  AudioSource* castShield = nullptr;
  AudioSource* zombieBurning = nullptr;
  AudioSource* zombieProtectorHit = nullptr;
  AudioSource* slowTimeFinished = nullptr;
  AudioSource* noMoney = nullptr;

  // Pause marks: the source was playing when the game paused and plays again on resume.
  // Written and read by the pause screen.
  bool laserPlaying = false;
  bool flyAroundZombiePlaying = false;
  bool levitatingZombiePlaying = false;
  // Cleared once a level's looping sounds are stopped for good, set again when the in-game
  // interface starts. Only Play_LevitatingZombieMoving looks at it.
  bool soundsAllowed = true;

  // Music (switch musicOn).
  void Play_MenuMusic();
  void Stop_MenuMusic();
  void Play_GameplayMusic();
  void Stop_GameplayMusic();

  // Effects (switch soundOn).
  void Play_ButtonClick();
  void Play_LockedWorldClick();
  // Full volume first: a fade cut short may have left it low.
  void Play_FlyAroundZombieMoving();
  void Play_WorldUnlocked();
  // One of the four kill sounds at random (24, 25, 25 and 26 in 100).
  void Play_ZombieKilled();
  void Play_RemoveSkate();
  void Play_RemoveTrashcan();
  void Play_RemoveArmor();
  void Play_ProtectorZombieMoving();
  void Play_BombLaunched();
  void Play_LaserActivated();
  void Play_SlowTimeActivated();
  void Play_ChildArriving();
  void Play_ChildKilled();
  // Full volume first: a fade cut short may have left it low.
  void Play_FireTouchActive();
  void Play_SpendMoney();
  void Play_LevelCompleted();
  void Play_LevelFailed();
  void Play_CoinCollect();
  void Play_ZombieTalking();
  void Play_ZombieTalking2();
  void Play_ZombieTalking3();
  void Play_ZombieTalking4();
  void Play_ZombieTalking5();
  void Play_ZombieTalking6();
  void Play_ZombieTalking7();
  void Play_ZombieTalking8();
  // Also needs soundsAllowed.
  void Play_LevitatingZombieMoving();
  void Play_LoseLife();
  void Play_SpikesTouched();
  void Play_PortalActivated();
  void Play_PortalTeleported();
  void Play_SpeedBoostActivated();
  void Play_SkaterZombieMoving();
  void Play_DoorClose();
  void Play_DoorOpen();
  void Play_ActivateStar1();
  void Play_ActivateStar2();
  void Play_ActivateStar3();
  void Play_CastShield();
  void Play_ZombieBurning();
  void Play_ZombieProtectorHit();
  void Play_SlowTimeFinished();
  void Play_NoMoney();
  void Stop_ZombieTalking();
  void Stop_FlyAroundZombieMoving();
  void Stop_SkaterZombieMoving();
  void Stop_LaserActivated();
  void Stop_LevitatingZombieMoving();

  // Lowers `sound`'s volume by `time` every frame (a step, not a duration: 0.01 takes a
  // full-volume source to silence in 100 frames), then stops it one frame later and puts
  // the volume back as it found it. The caller starts it on its own object, so the fade ends
  // early when that object goes away:
  //   StartCoroutine(SoundManager::FadeOut(SoundManager::Instance()->fireTouchActive, 0.01f));
  // A source that is not one of the live sound manager's ends the fade at once.
  static Routine FadeOut(AudioSource* sound, float time);

  // For the pause screen: each of the flying, laser and levitating loops that is playing
  // gets its pause mark and stops; resuming plays again each marked one from the start and
  // clears its mark. Both bypass the switches, as the pause screen always did.
  void PauseLoopingSounds();
  void ResumeLoopingSounds();

  // The field a source child of this name fills, or nullptr for a name that is none of them.
  AudioSource** SourceField(std::string_view name);
  // The child names of every source, in declaration order.
  static const std::vector<std::string_view>& SourceNames();
  bool OwnsSource(const AudioSource* source) const;

  // The switches as a fresh app start has them, before they are loaded.
  static void ResetForAppStart();

  // When the object is created: keeps it across scene loads, takes the sources from its
  // children and loads (or first writes) the switches. A second copy in a later scene
  // removes itself.
  void Awake() override;

 private:
  // Plays or stops `source` when it is set and `gate` is 1.
  static void PlayGated(AudioSource* source, int gate);
  static void StopGated(AudioSource* source, int gate);
  void BindSources();
  static void LoadSwitches();

  bool duplicate_ = false;
};

}  // namespace ht
