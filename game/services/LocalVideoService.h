#pragma once

#include <string>

#include "engine/services/VideoService.h"

namespace ht {

class RewardVideoClip;

// Our own rewarded "video": no video network is reachable from the game, so a short
// full-screen clip made in the game (a tips trailer with a countdown) stands in. Watched to
// its end it reports Finished; closed early, Skipped. One plays at a time.
class LocalVideoService final : public VideoService {
 public:
  // `clipTemplate` names the clip's template; `seconds` is how long it plays.
  LocalVideoService(std::string clipTemplate, float seconds);
  ~LocalVideoService() override;

  void Initialize(const std::string& gameId) override;
  // Ready when the clip's template exists and no clip is playing.
  bool IsReady(const std::string& placementId) override;
  void Show(const std::string& placementId, ResultCallback onResult) override;

  bool playing() const { return clip_ != nullptr; }
  RewardVideoClip* clip() const { return clip_; }

 private:
  friend class RewardVideoClip;
  void ClipGone(RewardVideoClip* clip);

  std::string template_;
  float seconds_;
  RewardVideoClip* clip_ = nullptr;
};

}  // namespace ht
