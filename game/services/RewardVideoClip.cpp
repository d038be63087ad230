/*
 * Runs one clip from its first frame to its single report. Update adds up real time and redraws
 * the countdown, and End is the one way out, reached at full time, by Close, or by OnDestroy when
 * the object goes away early. ended_ lets only the first of these report.
 */
#include "game/services/RewardVideoClip.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/services/LocalVideoService.h"

namespace ht {

RewardVideoClip::RewardVideoClip() {
  Expose("Close", &RewardVideoClip::Close);
}

void RewardVideoClip::OnEnable() {
  ShowCountdown();
}

void RewardVideoClip::ShowCountdown() {
  const float left = seconds - elapsed;
  // Rounded up, so 5.2 seconds left reads 6 and 0 appears only when the time is up.
  if (GameObject* o = gameObject().Find(kCountdownPath))
    if (Text* text = o->GetComponent<Text>())
      text->text = std::to_string(static_cast<int>(std::ceil(left > 0 ? left : 0)));
  if (GameObject* o = gameObject().Find(kProgressPath))
    if (Image* bar = o->GetComponent<Image>())
      bar->fillAmount = seconds > 0 ? elapsed / seconds : 1;
}

void RewardVideoClip::Update() {
  if (ended_) return;
  // Real time: a video plays the same over a paused game.
  elapsed += Time::unscaledDeltaTime();
  ShowCountdown();
  if (elapsed >= seconds) End(VideoService::ShowResult::Finished, true);
}

void RewardVideoClip::Close() {
  if (!ended_) End(VideoService::ShowResult::Skipped, true);
}

void RewardVideoClip::End(VideoService::ShowResult result, bool removeObject) {
  // Set first, so that neither the destruction requested below nor a Close made from the callback
  // can report a second time.
  ended_ = true;
  // The slot is freed before the callback runs, so a callback that asks finds the service no
  // longer playing this clip.
  if (owner) owner->ClipGone(this);
  owner = nullptr;
  if (removeObject) Runtime::Current().Destroy(gameObject());
  VideoService::ResultCallback call = std::move(onResult);
  onResult = nullptr;
  if (call) call(result);
}

// Passes false because the object is already being destroyed and must not be asked to go again.
void RewardVideoClip::OnDestroy() {
  if (!ended_) End(VideoService::ShowResult::Skipped, false);
}

}  // namespace ht
