#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"
#include "game/levels/FieldGrid.h"
#include "game/levels/LevelFile.h"
#include "game/levels/WaveGrammar.h"

namespace ht {

class AudioSource;
class GameObject;
class Transform;
class Tutorial;

// The game scene's wave controller. At creation it loads the level, places its field
// objects and builds the pool: one inactive zombie per enemy of the three waves, in spawn
// order. Once play starts it runs the waves: a title, then the mini-waves at random
// distinct columns with their pauses, and the next wave when every zombie of this one has
// been killed or has left the field; after the third, the level-completed screen.
class EnemyManager : public BehaviourOf<EnemyManager>, public Singleton<EnemyManager> {
 public:
  // Scene object paths and animator states the scene must provide.
  static constexpr std::string_view kCanvasName = "Canvas";
  static constexpr std::string_view kWaveTitleHolderPath = "WaveTitleHolder";
  static constexpr std::string_view kWaveTitleAnimatorPath = "WaveTitleHolder/AnimationHolder";
  static constexpr std::string_view kWaveTextPath = "WaveTitleHolder/AnimationHolder/WaveText";
  static constexpr std::string_view kWaveTitleEnterState = "WaveTitleEnter";
  static constexpr std::string_view kLevelFileName = "XML/Levels";

  EnemyManager();

  // Template names: regularEnemy="ZombieRegular", ..., obstacleSpikes, speedBoost, portal;
  // and the delays firstWaveDelay, waveDelay, showZombieTime.
  void Configure(const Properties& p) override;
  // When the game scene is created: grid, canvas, tutorial file, level, field objects, pool.
  void Awake() override;
  // Before the first frame: the fly-around side walls and the wave counters.
  void Start() override;

  // Level loading.
  void LoadXML();
  void ResolveObstacles();
  void InstantiateAllEnemies();

  // The wave sequence; run them with StartCoroutine.
  Routine StartWaves(float initialDelay);
  Routine SpawnWave(std::string wave, float initialDelay, int startIndex);
  // Starts StartWaves(firstWaveDelay); for buttons and animation events.
  void LoadWavesInLevel();
  // The wave title finished: the announced wave starts spawning.
  void ResolveWave();
  // Starts SpawnWave(waves[currentWave], delay, index): a lesson resumes a held wave.
  void SpawnWaveWithCustomIndex(float delay, int index);
  // Every zombie calls this exactly once as it leaves play, killed or past the field.
  void CheckSlainEnemies();
  void StartWavesAndResetEnemiesNumbers(float delay);
  // Protector shields (EnemyManagerShields.cpp): every eligible zombie in play takes one;
  // all go at once when the last protector's power ends.
  void CastShield();
  void RemoveShield();

  // One template per enemy code, and the field objects'.
  const GameObject* regularEnemy = nullptr;
  const GameObject* runningEnemy = nullptr;
  const GameObject* zigZagEnemy = nullptr;
  const GameObject* armorEnemy = nullptr;
  const GameObject* liquidEnemy = nullptr;
  const GameObject* driverEnemy = nullptr;
  const GameObject* levitateEnemy = nullptr;
  const GameObject* protectorEnemy = nullptr;
  const GameObject* child = nullptr;
  const GameObject* flyAroundEnemy = nullptr;
  const GameObject* obstacleSpikes = nullptr;
  const GameObject* speedBoost = nullptr;
  const GameObject* portal = nullptr;

  // The pool, in spawn order; entries stay after their zombie is gone.
  std::vector<GameObject*> spawnedEnemies;
  int spawnEnemyIndex = 0;         // next pool entry to activate
  int currentWave = 0;             // waves whose spawning has begun, 0..3
  int numberOfSpawnedEnemies = 0;  // zombies of the current wave, all its mini-waves
  int numberOfSlainEnemies = 0;    // of those, killed or gone past the field
  float firstWaveDelay = 2.0f;     // seconds before the first title
  float waveDelay = 0.7f;          // before the next title, and before the level-completed screen
  float showZombieTime = 0.2f;     // from the end of a title to its first mini-wave
  GameObject* canvas = nullptr;
  Tutorial* tutorialScript = nullptr;
  // The side walls of fly-around zombies, read from the camera before the first frame.
  static inline float leftBoundForEnemy = 0;
  static inline float rightBoundForEnemy = 0;

  // The level being played.
  int totalLevel = -1;
  int tutorialLevel = -1;  // = totalLevel while it is played as a tutorial level
  std::string tutorialUnlockable;
  std::array<std::string, kWavesPerLevel> waves;
  std::string obstacles;
  bool portalExists = false;
  Transform* portalTransform = nullptr;
  float delayForPortalRespawn = 1.0f;
  // Columns, rows and the portal's free columns for this screen.
  FieldGrid grid;

  // A superpower lesson froze the zombies in play: until it lets them go no mini-wave
  // comes, since nothing on the field can be touched meanwhile.
  bool fieldHeld = false;
  // Shields and Slow Time state, reset before the first frame.
  bool slowTimeActive = false;
  int numberOfProtectorsInGame = 0;
  bool shieldOn = false;
  // Each levitating zombie's hum, kept so a pause can stop and resume them together.
  struct SoundsAndIndex {
    bool shouldContinue = false;
    AudioSource* sound = nullptr;
  };
  std::vector<SoundsAndIndex> levitatingSounds;
  // The level-completed screen has been asked for (the run report's "won").
  bool levelCompletedCalled = false;

 private:
  struct TemplateSlot {
    const char* setting;
    const GameObject* EnemyManager::*field;
    std::string name;
  };

  const GameObject* TemplateForCode(std::string_view code) const;
  // The wave as it will really spawn: items whose template is missing count for nothing.
  ParsedWave Spawnable(std::string_view wave) const;
  void ResolveTemplates();
  void LogWaveIssues();
  float CameraAspect() const;
  bool OnUnfinishedTutorialLevel() const;
  // The wave is over once every zombie counted for it is gone.
  void CheckWaveEnd();
  void ShowWaveTitle();
  void SpawnOne(float x);
  std::string Where() const;

  std::vector<TemplateSlot> templateSlots_;
  bool titlePending_ = false;  // a title is playing; its end starts the wave once
  bool waveCounted_ = false;   // the counters hold a wave that has not ended yet
  bool levelPlayable_ = false;
  bool titleTextWarned_ = false;
};

}  // namespace ht
