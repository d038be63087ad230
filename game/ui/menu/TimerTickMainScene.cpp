/*
 * Runs the timed coin reward across hiding, pausing and restarting the game. Save stores the
 * seconds left together with the date; AssignTimeToTimer at start-up and RefreshTimer on return
 * subtract the time since that date and resume the countdown. When it ends, TimerFinished lets
 * CollectReward pay once, and StartTimerAgain drops the saved seconds so that a full period
 * begins. A period of -1 switches the timer off and clears what was saved.
 */
#include "game/ui/menu/TimerTickMainScene.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/scene/ObjectPath.h"
#include "engine/services/WallClock.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Text.h"
#include "game/state/GlobalVariables.h"
#include "game/state/PrefKeys.h"
#include "game/ui/menu/MainSceneCoins.h"

namespace ht {
namespace {

PreferenceStore& Prefs() {
  return Runtime::Current().prefs();
}

const WallClock& WallNow() {
  // A clock registered as a service comes before the system's, so all time away is measured
  // against it.
  if (const WallClock* clock = Runtime::Current().GetService<WallClock>()) return *clock;
  return WallClock::System();
}

// One date entry without an object name, unlike the seconds left, which TimerKey files under the
// object's name.
const std::string kSavedDateKey(PrefKeys::kSavedDate);

// A day is the most one period can show (its text is a time of day).
constexpr int kLongestPeriod = 24 * 3600 - 1;

}  // namespace

TimerTickMainScene::TimerTickMainScene() {
  Expose("CollectReward", &TimerTickMainScene::CollectReward);
  Expose("PayTimeReward", &TimerTickMainScene::PayTimeReward);
  Expose("StartTimerAgain", &TimerTickMainScene::StartTimerAgain);
  Expose("RefreshTimer", &TimerTickMainScene::RefreshTimer);
}

void TimerTickMainScene::Configure(const Properties& p) {
  timeInSeconds = p.GetInt("timeInSeconds", timeInSeconds);
  // The longest period, 86399, reads 23:59:59; one second more could not be shown as a time of
  // day. -1 passes because it means off.
  if (timeInSeconds != -1 && (timeInSeconds < 1 || timeInSeconds > kLongestPeriod)) {
    Log::Warn(p.Where() + ": timeInSeconds " + std::to_string(timeInSeconds) + " is outside 1.." +
              std::to_string(kLongestPeriod) + " (or -1 for off); using 3600");
    timeInSeconds = 3600;
  }
  formatTime = static_cast<TimeFormat>(p.GetInt("formatTime", static_cast<int>(formatTime)));
  milisecondsPresent = p.GetBool("milisecondsPresent", milisecondsPresent);
  // A negative amount would take coins away on collecting, so it becomes 0.
  rewardAmount = std::max(0, p.GetInt("rewardAmount", rewardAmount));
  coinsCounter = p.GetString("coinsCounter", coinsCounter);
  coinsHeaderAnimatorPath_ = p.GetString("coinsHeaderAnimator", coinsHeaderAnimatorPath_);
  timerTextPath_ = p.GetString("timerText", timerTextPath_);
  parentAnimatorPath_ = p.GetString("parentAnimator", parentAnimatorPath_);
  animatorTextPath_ = p.GetString("animatorText", animatorTextPath_);
}

Text* TimerTickMainScene::TextAt(const std::string& path) const {
  GameObject* o = path.empty() ? nullptr : FindObjectPath(Runtime::Current(), path);
  return o ? o->GetComponent<Text>() : nullptr;
}

Animator* TimerTickMainScene::AnimatorAt(const std::string& path) const {
  GameObject* o = path.empty() ? nullptr : FindObjectPath(Runtime::Current(), path);
  return o ? o->GetComponent<Animator>() : nullptr;
}

std::string TimerTickMainScene::TimerKey() const {
  // The object's name is part of the key: after a rename the old seconds are not found and a new
  // period starts.
  return std::string(PrefKeys::kTimerPrefix) + (HasOwner() ? gameObject().name : "");
}

void TimerTickMainScene::ApplyFormat() {
  // A configured number that matches no case leaves `format` as it was.
  switch (formatTime) {
    case TimeFormat::Hours:
      format = kHoursFormat;
      break;
    case TimeFormat::Minutes:
      format = kMinutesFormat;
      break;
    case TimeFormat::Seconds:
      format = kSecondsFormat;
      break;
  }
  miliseconds = milisecondsPresent;
}

void TimerTickMainScene::Awake() {
  // References already set are kept; a path is looked up only for those still null.
  if (!timerText) timerText = TextAt(timerTextPath_);
  if (!coinsHeaderAnimator) coinsHeaderAnimator = AnimatorAt(coinsHeaderAnimatorPath_);
  if (!parentAnimator) parentAnimator = AnimatorAt(parentAnimatorPath_);
  if (!animatorText) animatorText = AnimatorAt(animatorTextPath_);
  // The start handler, the format and the label must be in place before AssignTimeToTimer, which
  // can start the countdown at once.
  OnTimerStartedWithSeconds.push_back([this](float t) { TimerRemaining(t); });
  ApplyFormat();
  activeTimerText = timerText;
  AssignTimeToTimer(timeInSeconds);
  OnTimerFinished.push_back([this] { TimerFinished(); });
  awoken_ = true;
}

void TimerTickMainScene::OnEnable() {
  // The first enable is the creation's; later ones follow a time hidden (and saved).
  if (!awoken_ || !hiddenSinceSave_) return;
  hiddenSinceSave_ = false;
  RefreshTimer();
}

void TimerTickMainScene::OnDisable() {
  Save();
  // Stays false for a timer switched off, so showing it again refreshes nothing.
  hiddenSinceSave_ = hasBallToUnlock;
}

void TimerTickMainScene::OnApplicationQuit() {
  Save();
}

void TimerTickMainScene::OnApplicationPause(bool paused) {
  if (!paused) {
    // Cleared so that later hides and quits save again.
    savedAtPause_ = false;
    RefreshTimer();
    return;
  }
  // Save has to run before the flag is set, since the flag makes it return without writing.
  Save();
  StopTicking();
  savedAtPause_ = true;
}

void TimerTickMainScene::Save() {
  // Saved when the app went away, the countdown stopped there: the seconds left then and the
  // date then are what a later start needs. Stamping them again at a quit or a hide in the
  // background would throw the time away since.
  if (!hasBallToUnlock || savedAtPause_) return;
  PreferenceStore& prefs = Prefs();
  // Date and seconds belong together: a later start takes the time since this date off these
  // seconds, so writing only one of them would give a wrong remainder.
  prefs.SetString(kSavedDateKey, FormatLocalDateTime(WallNow().Now()));
  prefs.SetInt(TimerKey(), activeRemainingTimeInSeconds);
  prefs.Save();
}

int64_t TimerTickMainScene::SecondsAway(bool logDates) {
  const LocalDateTime now = WallNow().Now();
  const std::string nowText = FormatLocalDateTime(now);
  const std::optional<std::string> savedText = Prefs().FindString(kSavedDateKey);
  LocalDateTime saved;
  const bool readable = savedText && ParseLocalDateTime(*savedText, saved, now.utcOffsetSeconds);
  if (logDates) {
    Log::Info("PAUSED TIME: " +
              (readable ? FormatLocalDateTime(saved) : QuotedText(savedText.value_or(""))));
    Log::Info("RESUMED TIME: " + nowText);
  }
  if (!readable) {
    // No time can be told from it; the countdown goes on from where it was saved.
    Log::Warn("timed reward: saved date " + QuotedText(savedText.value_or("(none)")) +
              " is not a date; no time away counted");
    return 0;
  }
  // Negative when the saved date lies ahead of the clock; both callers raise that to 0.
  return now.epochSeconds - saved.epochSeconds;
}

void TimerTickMainScene::AssignTimeToTimer(int totalSeconds) {
  activeTotalTimeToWaitInSeconds = totalSeconds;
  const std::string key = TimerKey();
  // Off is tested first, so that SetNewTimer also clears seconds saved while the timer was still
  // on.
  if (totalSeconds == -1 || !Prefs().HasKey(key)) {
    SetNewTimer(totalSeconds);
    return;
  }
  const std::optional<int> saved = Prefs().FindInt(key);
  if (!saved) {
    Log::Warn("timed reward: saved " + QuotedText(key) + " holds " +
              QuotedText(Prefs().GetString(key)) + ", not seconds; a new period starts");
    SetNewTimer(totalSeconds);
    return;
  }
  // Logged as measured; a clock set back gives no time, never time owed.
  const int64_t difference = SecondsAway(true);
  Log::Info("DIFFERENCE: " + std::to_string(difference));
  const int64_t away = std::max<int64_t>(difference, 0);
  // With a period of 3600 and 1500 saved, 600 seconds away leave 900, and 2000 away give -500,
  // raised to 0 below. The clamp cuts a saved value longer than the present period, as after the
  // period was shortened. The sum is done in 64 bits because the time away may not fit an int.
  const int64_t left = std::clamp<int64_t>(*saved, 0, totalSeconds) - away;
  activeRemainingTimeInSeconds = static_cast<int>(std::max<int64_t>(left, 0));
  // `true` keeps the remaining seconds just set; `false` would start a full period.
  StartTicking(true);
}

void TimerTickMainScene::SetNewTimer(int totalSeconds) {
  if (totalSeconds == -1) {
    // With this false, Save and RefreshTimer return at once, so the entries deleted here are not
    // written again by this timer.
    hasBallToUnlock = false;
    Prefs().DeleteKey(TimerKey());
    Prefs().DeleteKey(kSavedDateKey);
    Prefs().Save();
    return;
  }
  activeTotalTimeToWaitInSeconds = totalSeconds;
  StartTicking(false);
}

void TimerTickMainScene::RefreshTimer() {
  const std::string key = TimerKey();
  // Without saved seconds, as after a collect with no save since, the countdown in memory is left
  // alone.
  if (!hasBallToUnlock || !Prefs().HasKey(key)) return;
  const std::optional<int> saved = Prefs().FindInt(key);
  // Unreadable seconds also leave the countdown as it is, whereas at start-up they begin a new
  // period.
  if (!saved) return;
  const int64_t away = std::max<int64_t>(SecondsAway(false), 0);
  // Away for a whole period or longer, the countdown is over whatever was left. A shorter absence
  // can use up the rest too: 1500 saved and 2000 away of 3600 resumes with 0 left.
  if (away < activeTotalTimeToWaitInSeconds) {
    const int64_t left = std::clamp<int64_t>(*saved, 0, activeTotalTimeToWaitInSeconds) - away;
    activeRemainingTimeInSeconds = static_cast<int>(std::max<int64_t>(left, 0));
    StartTicking(true);
  } else {
    // TimerDone is called directly here, so a routine still running is stopped first; otherwise it
    // would go on counting beside the finished timer.
    if (activeRoutine) StopCoroutine(activeRoutine);
    activeRoutine = {};
    TimerDone();
  }
}

void TimerTickMainScene::TimerFinished() {
  if (animatorText) animatorText->Play("CollectTextIdle");
  if (parentAnimator) parentAnimator->Play("TimeRewardNoCoinsToCoinsTransition");
  if (timerText) timerText->text = kCollectText;
  // Opens CollectReward until StartTimerAgain closes it.
  canCollectReward = true;
}

void TimerTickMainScene::TimerRemaining(float time) {
  // A full period is not below timeInSeconds, so a fresh start plays nothing here; resuming with
  // 900 of 3600 does.
  if (time < static_cast<float>(timeInSeconds) && parentAnimator)
    parentAnimator->Play(canCollectReward ? "TimeRewardNoCoinsToCoinsTransition"
                                          : "TimeRewardNoCoinsIdle");
  Log::Info("Nastavak " + (HasOwner() ? gameObject().name : std::string()) + " " +
            FormatNumber(time));
}

void TimerTickMainScene::CollectReward() {
  // StartTimerAgain clears the flag, so a second press pays nothing.
  if (!canCollectReward) return;
  // The coins go into the save with the timer's restart, in one write: were they paid only
  // when the collect animation ends, closing the game or leaving the menu before then would
  // lose them. The animation then only shows them arriving.
  Prefs().DeleteKey(TimerKey());
  GlobalVariables::UpdateMoney(rewardAmount, false);
  if (coinsHeaderAnimator) coinsHeaderAnimator->Play("CoinsArriving", 0, 0);
  StartTimerAgain();
  if (parentAnimator) parentAnimator->Play("TimeRewardCollect", 0, 0);
}

void TimerTickMainScene::PayTimeReward() {
  GameObject* o = coinsCounter.empty() ? nullptr : FindObjectPath(Runtime::Current(), coinsCounter);
  MainSceneCoins* coins = o ? o->GetComponent<MainSceneCoins>() : nullptr;
  if (!coins) {
    Log::Warn(Describe() + ": no coin counter at " + QuotedText(coinsCounter) + "; " +
              std::to_string(rewardAmount) + " coins not paid");
    return;
  }
  // Adds nothing to the balance: CollectReward has already paid, and calling TimeReward here would
  // pay twice.
  coins->ShowArrivingCoins(rewardAmount);
}

void TimerTickMainScene::StartTimerAgain() {
  canCollectReward = false;
  // With the key gone AssignTimeToTimer begins a full period; left in place, it would resume from
  // the old seconds.
  Prefs().DeleteKey(TimerKey());
  Prefs().Save();
  ApplyFormat();
  AssignTimeToTimer(timeInSeconds);
  // Takes the label's animator out of the "CollectTextIdle" state that TimerFinished started.
  if (animatorText) animatorText->Play("New State");
}

}  // namespace ht
