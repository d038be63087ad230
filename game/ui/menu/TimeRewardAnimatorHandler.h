#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace ht {

class Animator;
class TimerTickMainScene;

// Puts the free-coins box's animator (on its first child) into the idle state that fits
// the timer whenever the box shows: coins waiting, or the countdown.
class TimeRewardAnimatorHandler : public BehaviourOf<TimeRewardAnimatorHandler> {
 public:
  static constexpr const char* kTimerTicking = "TimeRewardNoCoinsIdle";
  static constexpr const char* kCanCollect = "TimeRewardIdle";

  Animator* _animator = nullptr;
  TimerTickMainScene* timerTickMainScene = nullptr;

  // timerTickMainScene: scene path of the box's timer.
  void Configure(const Properties& p) override;
  void Awake() override;
  void OnEnable() override;

 private:
  std::string timerPath_;
};

}  // namespace ht
