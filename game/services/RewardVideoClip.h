#pragma once

#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/services/VideoService.h"

namespace ht {

class LocalVideoService;

// The running local video: counts its seconds down in real time on its "Countdown" text
// and "Progress" bar, then reports Finished; its close button (Close) reports Skipped. The
// object removes itself either way, and one that goes away unfinished counts as skipped.
class RewardVideoClip : public BehaviourOf<RewardVideoClip> {
 public:
  static constexpr const char* kCountdownPath = "Frame/Countdown";
  static constexpr const char* kProgressPath = "Frame/Progress/Fill";

  float seconds = 6;
  float elapsed = 0;
  VideoService::ResultCallback onResult;
  LocalVideoService* owner = nullptr;

  RewardVideoClip();
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;
  // The clip's close button.
  void Close();
  bool ended() const { return ended_; }

 private:
  void End(VideoService::ShowResult result, bool removeObject);
  void ShowCountdown();

  bool ended_ = false;
};

}  // namespace ht
