#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

class Text;

// A countdown in whole seconds (or, in fractional mode, frame by frame) that shows the time
// left on a label and raises two events: when it starts or resumes, and when it ends.
class TimerTick : public BehaviourOf<TimerTick> {
 public:
  using TimerFinished = std::function<void()>;
  using TimerStarted = std::function<void(float secondsLeft)>;

  // Patterns: "HH" two-digit hours, "mm" minutes, "ss" seconds.
  static constexpr const char* kHoursFormat = "HH:mm:ss";
  static constexpr const char* kMinutesFormat = "mm:ss";
  static constexpr const char* kSecondsFormat = "ss";

  std::vector<TimerFinished> OnTimerFinished;
  std::vector<TimerStarted> OnTimerStartedWithSeconds;
  std::string format;
  Text* activeTimerText = nullptr;  // may be absent
  int activeRemainingTimeInSeconds = 0;
  int activeTotalTimeToWaitInSeconds = 0;
  RoutineHandle activeRoutine;
  bool miliseconds = false;
  float activeSecondsWithMiliseconds = 0;

  void Initialize(int timeInSeconds, Text* timerText, bool hasMiliseconds);
  void ResetTimer();
  // Unless `continueTicking`, a full period starts. Any countdown already running is stopped
  // first, so only one ever runs.
  void StartTicking(bool continueTicking);
  void StopTicking();
  void TimerDone();

  // "HH:mm:ss" etc. filled with the parts; the hours are those of a time of day.
  static std::string FormatTime(const std::string& format, int hours, int minutes, int seconds);

 protected:
  Routine Ticking();
  void ShowText(const std::string& text);
  void Raise(const std::vector<TimerFinished>& handlers);
};

}  // namespace ht
