/*
 * Runs one countdown as a coroutine and reports its start and end to lists of handlers.
 * StartTicking sets the time, calls the start handlers and launches Ticking, which updates the
 * label until nothing is left and then calls TimerDone to raise the end event. The whole seconds
 * and the fractional seconds are separate fields, and miliseconds chooses which of them leads.
 */
#include "game/ui/menu/TimerTick.h"

#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"

namespace ht {

void TimerTick::Initialize(int timeInSeconds, Text* timerText, bool hasMiliseconds) {
  activeRemainingTimeInSeconds = timeInSeconds;
  activeTotalTimeToWaitInSeconds = timeInSeconds;
  activeSecondsWithMiliseconds = static_cast<float>(timeInSeconds);
  activeTimerText = timerText;
  miliseconds = hasMiliseconds;
}

void TimerTick::ResetTimer() {
  activeRemainingTimeInSeconds = activeTotalTimeToWaitInSeconds;
}

void TimerTick::StartTicking(bool continueTicking) {
  if (!continueTicking) activeRemainingTimeInSeconds = activeTotalTimeToWaitInSeconds;
  activeSecondsWithMiliseconds = static_cast<float>(activeRemainingTimeInSeconds);
  if (activeRoutine) StopCoroutine(activeRoutine);
  activeRoutine = {};
  // Handlers may stop or restart the timer; a copy survives them changing the list.
  const std::vector<TimerStarted> handlers = OnTimerStartedWithSeconds;
  for (const TimerStarted& h : handlers) h(static_cast<float>(activeRemainingTimeInSeconds));
  // Without an owner, or on a hidden object, the time is set and the handlers have run, but
  // nothing counts until StartTicking is called again.
  if (HasOwner() && gameObject().activeInHierarchy()) activeRoutine = StartCoroutine(Ticking());
}

void TimerTick::StopTicking() {
  if (activeRemainingTimeInSeconds > 0 && activeRoutine) {
    StopCoroutine(activeRoutine);
    activeRoutine = {};
  }
}

void TimerTick::TimerDone() {
  StopTicking();
  activeRemainingTimeInSeconds = 0;
  // The last frame usually overshoots, say from 0.01 to -0.006, so the value and the label are
  // brought back to zero before the handlers run.
  if (miliseconds && activeSecondsWithMiliseconds < 0) {
    activeSecondsWithMiliseconds = 0;
    ShowText("00.00");
  }
  Raise(OnTimerFinished);
}

void TimerTick::Raise(const std::vector<TimerFinished>& handlers) {
  const std::vector<TimerFinished> copy = handlers;
  for (const TimerFinished& h : copy) h();
}

void TimerTick::ShowText(const std::string& text) {
  if (activeTimerText) activeTimerText->text = text;
}

// Replaces each two-letter pattern and copies every other character: "HH:mm:ss" with 1, 5 and 9
// gives "01:05:09".
std::string TimerTick::FormatTime(const std::string& format, int hours, int minutes, int seconds) {
  std::string out;
  char two[8];
  for (size_t i = 0; i < format.size();) {
    const std::string_view rest = std::string_view(format).substr(i);
    const int* part = rest.starts_with("HH")   ? &hours
                      : rest.starts_with("mm") ? &minutes
                      : rest.starts_with("ss") ? &seconds
                                               : nullptr;
    if (part) {
      std::snprintf(two, sizeof two, "%02d", *part);
      out += two;
      i += 2;
    } else {
      out += format[i++];
    }
  }
  return out;
}

Routine TimerTick::Ticking() {
  if (miliseconds) {
    while (activeSecondsWithMiliseconds > 0) {
      co_await NextFrame();
      activeSecondsWithMiliseconds -= Time::deltaTime();
      const float shown = activeSecondsWithMiliseconds > 0 ? activeSecondsWithMiliseconds : 0;
      char text[32];
      // Pads to two digits before the point, so 7.5 shows as "07.50".
      std::snprintf(text, sizeof text, "%05.2f", static_cast<double>(shown));
      ShowText(text);
      activeRemainingTimeInSeconds = static_cast<int>(shown);
    }
    // The handle is dropped before TimerDone because a finish handler may call StartTicking: it
    // must not stop the coroutine it is running in, and clearing afterwards would lose the new
    // handle.
    activeRoutine = {};
    TimerDone();
    co_return;
  }
  // A countdown started with nothing left still ends through TimerDone, but a frame later and not
  // inside StartTicking.
  if (activeRemainingTimeInSeconds < 1) {
    co_await NextFrame();
    activeRoutine = {};
    TimerDone();
    co_return;
  }
  const int total = activeRemainingTimeInSeconds;
  int hours = total / 3600;
  int minutes = total / 60 - hours * 60;
  int seconds = total % 60;
  for (;;) {
    if (activeRemainingTimeInSeconds < 1) {
      activeRoutine = {};
      TimerDone();
      co_return;
    }
    // The second is taken off before it is shown, so a 10 second countdown starts at 9, shows 0
    // for its last second and ends after ten waits. Borrowing turns 01:00:00 into 00:59:59.
    --seconds;
    --activeRemainingTimeInSeconds;
    if (seconds < 0) {
      --minutes;
      seconds = 59;
      if (minutes < 0) {
        --hours;
        minutes = 59;
      }
    }
    // A time of day: a period of a day or more shows its hours past the day.
    ShowText(FormatTime(format, hours % 24, minutes, seconds));
    co_await WaitForSeconds(1);
  }
}

}  // namespace ht
