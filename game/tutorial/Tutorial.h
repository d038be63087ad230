#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "game/tutorial/TutorialNode.h"
#include "game/tutorial/TutorialProgress.h"

namespace ht {

class Collider2D;
class EnemyManager;
class Enemy;
class GameObject;

// The lesson driver, on the same scene object as EnemyManager. It loads the tutorial file
// and the saved progress, tells the wave loader whether the level is a tutorial level,
// starts each lesson at its place, shows and hides the overlay, and saves a level's lessons
// as done once it is won. Lessons are timed routines of this class (TutorialLessons.cpp,
// TutorialPowerLessons.cpp).
class Tutorial : public BehaviourOf<Tutorial> {
 public:
  static constexpr std::string_view kFileName = "XML/Tutorial";
  // Overlay paths below `tutorialObject`.
  static constexpr std::string_view kHighlight = "Highlight";
  static constexpr std::string_view kHandHolder = "HandHolder";
  static constexpr std::string_view kHand = "HandHolder/Hand";
  static constexpr std::string_view kTextHolder = "TutorialTextHolder";
  static constexpr std::string_view kText = "TutorialTextHolder/AnimationHolder/TutorialText";
  static constexpr std::string_view kColliderClick = "ColliderClick";
  static constexpr std::string_view kDontClickX = "DontClickX";
  static constexpr std::string_view kEnemiesBlocker = "EnemiesBlocker";
  // Hand gestures.
  static constexpr std::string_view kHandClick = "TutorialHandClick";
  static constexpr std::string_view kHandSlideRight = "TutorialHandSlideRight";
  static constexpr std::string_view kHandDontClick = "TutorialHandDontClick";
  static constexpr int kTextCount = 21;

  Tutorial();

  // tutorialObject="TutorialHolder": the scene path of the overlay.
  void Configure(const Properties& p) override;
  // When the game scene is built: finds the overlay.
  void Awake() override;
  // When the level is left, by whatever way: a lesson's price of 0 is put back.
  void OnDestroy() override;

  // Called by the wave loader as it is created, before it reads its own level file.
  void LoadXML();
  // Picks the level's not yet completed entry into `currentTutorial`; true when there is one.
  bool CheckIfTutorialLevel(int level);
  // A lesson place was reached: starts the lesson named `currentTutorial.currentUnlockable`.
  void ResolveTutorial(int tutorialLevel, std::string tutorialPlace);
  // Each lesson as its goal is met: chains the second lesson or marks the tutorial done.
  void CheckTutorialStatus();
  void SetTutorialElements(Vec3 highlightPosition, Vec3 handHolderOffset,
                           const std::string& handAnimation, const std::string& tutorialText,
                           bool colliderActive);
  void ChangeHandAnimation(const std::string& animationName);
  void TutorialDone();
  // The level-completed screen, for a won tutorial level.
  void SaveTutorial(int level);
  // The pause screen's ways out, while a lesson may have set a price to 0.
  void ReturnOriginalPriceIfNeeded();

  // Lessons started directly, by nothing in the game.
  void RegularZombieTutorial();
  void ObstacleSpikesTutorial();
  void RunningZombieTutorial();
  void MightyFingerTutorial();
  void ChildTutorial();

  // For the run report: the lesson running now ("" when none) and the overlay's text
  // while its panel shows ("" when hidden).
  const std::string& RunningLesson() const;
  std::string ShownText() const;

  static const std::array<std::string, kTextCount> TutorialTexts;

  std::vector<TutorialNode> listOfTutorialNodes;
  TutorialNode currentTutorial;
  int requiredToKill = 0;  // zombies the running lesson still waits for
  GameObject* tutorialObject = nullptr;
  bool tutorialDone = false;
  bool expectingColliderClick = false;
  int customZombies = 0;  // mini-waves of the current wave played by hand
  bool continueWithWave = false;
  TutorialDictionary tutorialDictionary;
  bool activateFireTouch = false;
  int originalPrice = -1;
  std::string powerUpWithChangedPrice;

 private:
  using Lesson = Routine (Tutorial::*)();
  struct LessonEntry {
    std::string_view name;
    Lesson routine;
  };
  static const std::vector<LessonEntry>& Lessons();
  // How a lesson that cannot go on lets the level continue.
  enum class Resume { RestartWaves, ResumeWave, Nothing };

  void StartLesson(const std::string& name);
  Routine RunLesson(std::string name, Lesson lesson);
  // Logs why, puts back what lessons change, reports the end and lets the level go on.
  void LessonCannotGoOn(const std::string& why, Resume resume);

  // The lessons; each group shares one routine and a table of its members' differences.
  Routine RegularZombie();
  Routine KillLesson(int which);
  Routine RunningZombie();
  Routine ArmorZombie();
  Routine SkateZombie();
  Routine TrashcanZombie();
  Routine LevitatingZombie();
  Routine Child();
  Routine ZigZagZombie();
  Routine FlyAroundZombie();
  Routine Portal();
  Routine ObstacleSpikes();
  Routine SpeedBoost();
  Routine FieldObjectLesson(bool speedBoost);
  Routine MightyFinger();
  Routine FireTouch();
  Routine ExtraLives();
  Routine PowerUpLesson(int which);
  Routine Bomb();
  Routine Laser();
  Routine SlowTime();
  Routine SuperpowerLesson(int which);
  Routine ProtectorZombie();

  // Helpers the lessons share.
  EnemyManager* Manager() const;
  GameObject* Overlay(std::string_view path) const;
  void ShowOverlay(std::string_view path, bool on) const;
  void SetOverlayColliderEnabled(bool on) const;
  void MoveOverlay(std::string_view path, Vec3 world) const;
  // The zombie at pool position `index`, brought into play at `x` with its collider off;
  // null (and logged) when the pool has no such zombie.
  GameObject* TakeZombie(int index, float x);
  // A one-zombie lesson's start: the next zombie of the wave, counted as the lesson's own;
  // null when the wave has none left, and then the lesson is ended and the wave resumed.
  GameObject* TakeLessonZombie(std::string_view what);
  // One past the last pool position of the current wave: lessons take only its zombies.
  int CurrentWaveEnd() const;
  static Enemy* EnemyOf(GameObject* zombie);
  static void SetColliderEnabled(GameObject* zombie, bool on);
  void SetInterfaceControls(bool interactable, bool exceptTaught) const;
  // The wave loader's object freezes (false) or frees (true) the zombies in play; without
  // anything there to answer, the driver does it itself.
  void FreezePresentEnemies(bool enable);
  static int* PriceField(std::string_view code);
  void SetPrice(std::string_view code, int* field);
  void RestorePrice();

  std::string tutorialObjectPath_ = "TutorialHolder";
  std::vector<std::string> runningLessons_;
  bool fileRead_ = false;
};

}  // namespace ht
