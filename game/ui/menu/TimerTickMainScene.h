#pragma once

#include <string>

#include "game/ui/menu/TimerTick.h"

namespace ht {

class Animator;
class PreferenceStore;

// The home screen's free-coins box: a countdown that keeps running while the menu is
// closed or the app is away. Whenever the box goes away it saves the seconds left and the
// wall-clock time; when it comes back the time away is taken off. At zero the box shows
// "COLLECT" until tapped; the coins are paid by the collect animation (PayTimeReward).
class TimerTickMainScene : public BehaviourOf<TimerTickMainScene, TimerTick> {
 public:
  enum class TimeFormat { Hours = 0, Minutes = 1, Seconds = 2 };
  static constexpr const char* kCollectText = "COLLECT";

  // Settings (scene paths of the objects; see Configure).
  Animator* coinsHeaderAnimator = nullptr;
  int timeInSeconds = 3600;  // = 3600 // the period; -1 switches the timer off
  TimeFormat formatTime = TimeFormat::Hours;
  Text* timerText = nullptr;
  bool milisecondsPresent = false;
  Animator* parentAnimator = nullptr;
  Animator* animatorText = nullptr;
  int rewardAmount = 10;     // = 10 // coins one collection pays
  std::string coinsCounter;  // scene path of the MainSceneCoins that pays them

  bool canCollectReward = false;
  bool hasBallToUnlock = true;

  TimerTickMainScene();
  bool CanCollectReward() const { return canCollectReward; }

  // timeInSeconds, formatTime (0 Hours, 1 Minutes, 2 Seconds), milisecondsPresent,
  // rewardAmount, and the scene paths coinsHeaderAnimator, timerText, parentAnimator,
  // animatorText, coinsCounter.
  void Configure(const Properties& p) override;
  // When created: the saved countdown resumes, or a new one starts.
  void Awake() override;
  // Shown again after being hidden: the time it was away is taken off.
  void OnEnable() override;
  // Hidden, or the scene left: the countdown is saved.
  void OnDisable() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void AssignTimeToTimer(int totalSeconds);
  void SetNewTimer(int totalSeconds);
  void RefreshTimer();
  void StartTimerAgain();
  void TimerFinished();
  void TimerRemaining(float time);
  // The box's button.
  void CollectReward();
  // The collect animation's event: hands `rewardAmount` to the header counter.
  void PayTimeReward();

  std::string TimerKey() const;

 private:
  void Save();
  // Whole seconds since the saved date (below 0 for a clock set back); 0 when there is no
  // readable date.
  int64_t SecondsAway(bool logDates);
  void ApplyFormat();
  Text* TextAt(const std::string& path) const;
  Animator* AnimatorAt(const std::string& path) const;

  std::string coinsHeaderAnimatorPath_, timerTextPath_, parentAnimatorPath_, animatorTextPath_;
  bool awoken_ = false;
  bool hiddenSinceSave_ = false;
  bool savedAtPause_ = false;  // the app is away and the countdown saved as it went
};

}  // namespace ht
