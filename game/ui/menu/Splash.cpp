/*
 * Counts the launch in the preferences, then runs a routine that moves the bar frame by frame and
 * loads the main menu. Configure has to come before Start, which derives the bar's step from the
 * timeout. A second, small behaviour loads the splash scene itself.
 */
#include "game/ui/menu/Splash.h"

#include <climits>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/state/PrefKeys.h"
#include "game/ui/menu/LoadingScene.h"

namespace ht {

void Splash::Configure(const Properties& p) {
  // A value out of range leaves the timeout as it was; zero must not pass, because Start divides
  // by it.
  const float t = p.GetFloat("timeout", timeout);
  // A splash longer than a minute would look like a hang.
  if (t > 0 && t <= 60)
    timeout = t;
  else
    Log::Warn(p.Where() + ": timeout " + std::to_string(t) + " is outside (0, 60]; keeping 4");
}

void Splash::Start() {
  // With a timeout of 4 the step is about 0.00417, so 240 frames fill the bar.
  step = kFrame / timeout;
  PreferenceStore& prefs = Runtime::Current().prefs();
  const std::string key(PrefKeys::kAppStartedNumber);
  const std::optional<int> stored = prefs.FindInt(key);
  // FindInt gives nothing for a missing value too; HasKey keeps a first launch from being warned
  // about.
  if (prefs.HasKey(key) && !stored)
    Log::Warn("saved \"" + key + "\" is not a whole number; counting launches from 1 again");
  if (stored && *stored < 0)
    Log::Warn("saved \"" + key + "\" holds " + std::to_string(*stored) +
              ", below 0; counting launches from 1 again");
  // At the top of an int the count stays there: starting again from 1 would offer the rate
  // popup again to a player who has seen the game two billion times.
  if (stored && *stored == INT_MAX)
    Log::Warn("saved \"" + key + "\" is at its largest (" + std::to_string(INT_MAX) +
              "); it stays there");
  // Missing, unreadable or negative gives 1, and 7 gives 8. The largest int is tested before the
  // addition, which would overflow.
  appStartedNumber = !stored || *stored < 0 ? 1 : *stored == INT_MAX ? INT_MAX : *stored + 1;
  prefs.SetInt(key, appStartedNumber);
  // Saved before the bar starts, so a launch closed during the splash still counts.
  prefs.Save();
  if (GameObject* bar = Runtime::Current().Find(kProgressBarName))
    progressBar = bar->GetComponent<Image>();
  if (!progressBar)
    Log::Warn("Splash: no \"" + std::string(kProgressBarName) + "\" image; no bar shown");
  StartCoroutine("LoadScene", LoadScene());
}

Routine Splash::LoadScene() {
  // This wait is not added to `time`, so the splash lasts slightly longer than the timeout.
  co_await WaitForSeconds(kFirstWait);
  for (;;) {
    if (time > timeout) {
      // The end goes by elapsed time but the steps by frames: at 30 frames per second they reach
      // only about half, so the bar is set full here.
      if (progressBar) progressBar->fillAmount = 1;
      Runtime::Current().LoadScene(std::string(LoadingScene::kMainMenu));
      co_return;
    }
    if (progressBar) progressBar->fillAmount += step;
    co_await NextFrame();
    time += Time::deltaTime();
  }
}

IntroLoading::IntroLoading() {
  Expose("LoadSpashScreen", &IntroLoading::LoadSpashScreen);
}

void IntroLoading::LoadSpashScreen() {
  Runtime::Current().LoadScene("_Splash");
}

}  // namespace ht
