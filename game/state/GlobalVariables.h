#pragma once

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"

namespace ht {

class Text;

// The process-wide game state. Every field is class-wide and read and written directly by
// the other subsystems; the one scene object carrying this behaviour is created in the first
// scene, survives scene loads and supplies the load, pause and quit hooks.
class GlobalVariables : public BehaviourOf<GlobalVariables>, public Singleton<GlobalVariables> {
 public:
  GlobalVariables();

  static inline int currentWorld = 1;  // 1..numberOfWorlds; not saved
  static inline int currentLevel = 1;  // 1..numberOfLevels within the world
  static inline int numberOfWorlds = 3;
  static inline int numberOfLevels = 20;
  static inline int numberOfUnlockedWorlds = 0;  // worlds whose first level is open
  static inline int money = 0;                   // coins; change only through UpdateMoney
  // The coin label of whichever screen shows one; the menus and popups set it each time.
  static inline Text* moneyText = nullptr;
  static inline std::string allLevels;            // saved progress, entries joined by "#"
  static inline std::vector<std::string> levels;  // the working copy, one entry per level
  static inline int mainMenuLocation = 1;  // 1 home, 2 worlds, 3 levels, 4 after the last scene
  static inline bool interstitialHasShown = false;
  // Power-ups active for the level being played.
  static inline bool mightyFingerBought = false;
  static inline bool fireTouchBought = false;
  static inline bool extraLivesBought = false;
  static inline float laserDuration = 5.0f;      // seconds
  static inline float slowTimeDuration = 10.0f;  // seconds
  // Total level indexes from which each power is offered.
  static inline int levelToUnlockMightyFinger = 4;
  static inline int levelToUnlockFireTouch = 16;
  static inline int levelToUnlockExtraLives = 24;
  static inline int levelToUnlockBomb = 9;
  static inline int levelToUnlockLaser = 18;
  static inline int levelToUnlockSlowTime = 22;
  // 0 locked, 1 unlocked; saved.
  static inline int unlocked_MightyFinger = 0;
  static inline int unlocked_FireTouch = 0;
  static inline int unlocked_ExtraLives = 0;
  static inline int unlocked_Bomb = 0;
  static inline int unlocked_Laser = 0;
  static inline int unlocked_SlowTime = 0;
  // Coins; lessons set one to 0 for a while, so they are never saved.
  static inline int price_MightyFinger = 25;
  static inline int price_FireTouch = 100;
  static inline int price_ExtraLives = 60;
  static inline int price_Bomb = 50;
  static inline int price_Laser = 40;
  static inline int price_SlowTime = 30;
  static inline int freeCoinsReward = 60;  // paid per free-coins video in the main menu

  // Every field back to its value before creation: what a fresh app start sees.
  static void ResetForAppStart();

  // The level's 1-based index across worlds, 1..60: selects the progress entry, the level
  // file's entry and the unlock thresholds.
  static int TotalLevelIndex();
  static int TotalLevelIndex(int world, int level);
  static int TotalLevelCount() { return numberOfWorlds * numberOfLevels; }

  // `levels[index]` for readers that must not fail: "-1" (locked) outside the list.
  static const std::string& LevelEntryAt(int index);
  // Writes an entry inside the list; an index outside it is ignored and logged.
  static void SetLevelEntryAt(int index, const std::string& entry);
  // Rebuilds `allLevels` from `levels`, stores it and flushes.
  static void SaveAllLevels();
  // The same without the flush, for progress saved in one write with what belongs to it
  // (a won level's coins); the caller saves the store.
  static void StageAllLevels();

  // Adds `amount` (negative to spend; callers check the balance), refreshes `moneyText` when
  // asked and there is one, and saves the coins at once. The sum stops at INT_MAX; a change
  // that would leave the coins below zero is refused and logged, and nothing is written.
  // Class-wide like the state it changes, so it works whether or not the object is at hand.
  static void UpdateMoney(int amount, bool useMoneyText);
  // UpdateMoney without the label and the flush: the coins of a payment that is saved in one
  // write with the progress it belongs to; the caller saves the store. False when refused.
  static bool StageMoney(int amount);
  // `moneyText` shows `money`, when it still belongs to a live screen: a payment already
  // saved is shown arriving.
  static void ShowMoneyInLabel();
  // Switches the debug log off; the message is ignored. Bound to nothing in the game.
  void DisableLog(const std::string& msg);

  // Once, in the first scene: loads (or first writes) the saved state, and takes the level
  // a command line asked for.
  void Awake() override;
  // Leaving schedules the reminders, coming back cancels them.
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  static void LoadProgress();
  // A saved value is loaded when it reads as a whole number of at least `lowest`; a missing
  // key gets `field` written; anything else keeps `field` for this run, untouched in the store.
  static void LoadOrWriteInt(const std::string& key, int& field, int lowest = INT_MIN);
  // An unlock flag: 0 or 1. A whole number outside that is bounded into it (the power is
  // offered again at its unlock level anyway) and saved so, said once; other values are
  // left as LoadOrWriteInt leaves them.
  static void LoadUnlockFlag(const std::string& key, int& field);
  // The level a command line asked for (--level W-L) is the one played.
  static void TakeLaunchRequest();
  static bool LabelIsLive(const Text* label);

  bool duplicate_ = false;  // a second copy in a later scene; it removes itself
};

}  // namespace ht
