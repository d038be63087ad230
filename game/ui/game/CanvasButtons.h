#pragma once

#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"
#include "engine/time/Routine.h"

namespace ht {

class Animator;
class AnalyticsService;
class Button;
class CoinsBagWinScreen;
class GameObject;
class RecordingAnalytics;

// The game scene's interface, on the canvas root: the screens of a level (power-ups popup,
// pause, game over, level completed with its stars, world unlocked), the superpower buttons,
// the back key and every way out of the level through the loading curtain.
// The power-ups popup and superpower half lives in CanvasButtonsPowers.cpp.
class CanvasButtons : public BehaviourOf<CanvasButtons>, public Singleton<CanvasButtons> {
 public:
  // What the back key acts on.
  enum class location { Default = 0, Pause = 1, WorldUnlocked = 3, Tutorial = 5 };

  // Scene object paths below the canvas root.
  static constexpr std::string_view kHeader = "Header";
  static constexpr std::string_view kHeaderCoins = "Header/CoinsHolderHolder";
  static constexpr std::string_view kSuperpowersHolder = "SuperpowersHolder";
  static constexpr std::string_view kPausePopup = "Popups/PausePopup";
  static constexpr std::string_view kGameOverPopup = "Popups/GameOverPopup";
  // Under the game-over caption: what lost the level.
  static constexpr std::string_view kLossCauseText = "AnimationHolder/Cause";
  static constexpr std::string_view kChildTouchedCause = "You touched a child!";
  static constexpr std::string_view kOutOfLivesCause = "Out of lives";
  static constexpr std::string_view kLossPicture = "AnimationHolder/Picture";
  static constexpr std::string_view kLevelCompletedPopup = "Popups/LevelCompletedPopup";
  static constexpr std::string_view kUnlockPopup = "Popups/UnlockPopup";
  static constexpr std::string_view kPowerUpsPopup = "Popups/PowerUpsPopup";
  static constexpr std::string_view kPowerUpsPopupWatchVideo = "Popups/PowerUpsPopupWatchVideo";
  // The level-flow delays, in seconds.
  static constexpr float kPowerUpsPopupDelay = 0.93f;  // game time after the scene starts
  static constexpr float kStarsFirstWait = 1.7f;       // real time, as are the next two
  static constexpr float kPopupOpenWait = 0.4f;
  static constexpr float kStarStepWait = 0.4f;
  static constexpr float kSlowTimeScale = 0.25f;
  // The literal levels per world of the level titles and the next-level button.
  static constexpr int kLevelsPerWorld = 20;

  CanvasButtons();

  // Scene settings (paths below the canvas root unless said): coinsBagWinScreen,
  // powerHolder1..3, mightyFingerIcon / fireTouchIcon / extraLivesIcon (sprite names),
  // inGamePowerUpBombAnimator / ...LaserAnimator / ...SlowAnimator, bomb and laser (scene
  // paths from a root).
  void Configure(const Properties& p) override;
  // When the scene is built: the objects the screens use are looked up.
  void Awake() override;
  // Once before the game scene's first frame: the creation steps of a level.
  void Start() override;
  // Every frame: the back key.
  void Update() override;
  // The app went to the background during a running level: the pause screen opens.
  void OnApplicationPause(bool paused) override;

  // Level flow.
  void GameOver();
  void ShowLevelCompleted();
  void UpdateLevels();
  Routine ActivateStars();
  void StopAllLoopingSounds();
  void GiveRewardDoubleCoins();
  void PauseClick();
  void Pause_Resume();
  void Pause_Restart();
  void Pause_Home();
  void GameOver_Restart();
  void GameOver_Home();
  void LevelCompleted_Next();
  void LevelCompleted_Restart();
  void LevelCompleted_Home();
  void ButtonClicked_WatchVideoDoubleCoins();
  void CloseUnlockWorld();

  // Power-ups popup.
  void CheckPowerUpTutorial();
  void CheckLockedPowerUpsAndSuperPowers();
  void ShowPowerUpsPopup();
  void Play();
  void BuyMightyFinger();
  void BuyFireTouch();
  void BuyExtraLives();
  void SetPowerIcon(const std::string& icon);

  // Superpowers.
  void BombClick();
  void LaserClick();
  void SlowTimeClick();
  void ActivateButtonBomb();
  void ActivateButtonLaser();
  void ActivateButtonSlowTime();
  // The laser's switch-off when the player's own is not there (see StartLaserEffect).
  void DeactivateLaser();
  // True from a superpower's use until its end gives its button back; `button` is its path
  // below the interface root ("SuperpowersHolder/ButtonBomb", ...).
  bool SuperpowerRunning(std::string_view button) const;

  // For the run report: the open screen ("powerups", "play", "pause", "gameover",
  // "completed", "worldunlocked") and the stars of a level just completed (else 0).
  const char* OpenScreenName() const;
  int CompletedStars() const;
  // The event service in use: the platform's, or the run's recording stand-in.
  static AnalyticsService& Analytics();
  static RecordingAnalytics& RecordedAnalytics();

  location currentLocation = location::Default;
  bool canClickOnCompletedButtons = false;
  bool openPopupUnlockedWorld = false;
  int tutorialPresent = 0;
  CoinsBagWinScreen* coinsBagWinScreen = nullptr;
  GameObject* currentPowerUpPopup = nullptr;
  GameObject* currentPowerUpPopupWatchVideo = nullptr;
  bool watchVideoAvailable = false;
  GameObject* powerHolder1 = nullptr;
  GameObject* powerHolder2 = nullptr;
  GameObject* powerHolder3 = nullptr;
  std::string mightyFingerIcon = "power_mighty_finger";
  std::string fireTouchIcon = "power_fire_touch";
  std::string extraLivesIcon = "power_extra_lives";
  int numberOfActivePowers = 0;
  Animator* inGamePowerUpBombAnimator = nullptr;
  Animator* inGamePowerUpLaserAnimator = nullptr;
  Animator* inGamePowerUpSlowAnimator = nullptr;

 private:
  struct PowerUp;
  struct Superpower;
  static const PowerUp* PowerUpTable();
  static const Superpower* SuperpowerTable();

  GameObject* Child(std::string_view path) const;
  void SetText(std::string_view path, const std::string& text) const;
  void SetText(GameObject* root, std::string_view path, const std::string& text) const;
  void SetActive(std::string_view path, bool on) const;
  void PlayPopup(std::string_view path, std::string_view state, bool fromStart) const;
  static void PlayFromStart(GameObject* object, std::string_view state);
  void WriteLevelTitles();
  void InitialiseAnalytics();
  void OpenCurtain();
  void CloseCurtain(const std::string& scene);
  void LeaveFromPause(const std::string& scene);
  void LeaveFromGameOver(const std::string& scene);
  static bool RewardVideoAvailable();
  void HideVideoButton(std::string_view popup);

  // Power-ups and superpowers (CanvasButtonsPowers.cpp).
  void PreparePowerUp(const PowerUp& p, int level);
  void PrepareSuperpower(const Superpower& s, int level);
  void BuyPowerUp(const PowerUp& p);
  void UseSuperpower(const Superpower& s);
  void ShowSpend(GameObject* coinsHolder, int price);
  void StartBombEffect();
  void StartLaserEffect();
  void StartSlowTimeEffect();
  Button* SuperpowerButton(std::string_view name) const;

  std::string coinsBagPath_;
  std::string powerHolderPaths_[3];
  std::string bombAnimatorPath_, laserAnimatorPath_, slowAnimatorPath_;
  std::string bombPath_ = "Bomb", laserPath_ = "Laser";
  bool levelCompletedShown_ = false;
  bool gameOverShown_ = false;
  bool leaving_ = false;
  bool superpowerRunning_[3] = {};  // Bomb, Laser, Slow Time: in use, button not yet back
};

}  // namespace ht
