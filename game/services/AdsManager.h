#pragma once

#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"
#include "engine/services/VideoService.h"
#include "engine/time/Routine.h"

namespace ht {

class LocalVideoService;

// Between the game and the rewarded-video service: says whether a video can be shown, shows
// one, remembers what it is for and, when the service confirms it was watched to the end,
// hands out the reward. A skipped or failed video grants nothing; a second confirmation of
// the same video grants nothing either (the purpose is reset on the first).
//
// The service is the platform's VideoService when one is registered, else our own local
// player (a short full-screen clip in the game), unless `localVideos` is off: then no
// video is ever available.
class AdsManager : public BehaviourOf<AdsManager>, public Singleton<AdsManager> {
 public:
  enum class RewardVideoType {
    Nothing = 0,
    FreeCoins = 1,
    PowerUp = 2,
    LevelFailed = 3,
    LevelCompleted = 4
  };
  static constexpr const char* kObjectName = "AdsManager";
  static constexpr const char* kRewardApproved = "REWARDAPPROVED";

  RewardVideoType rewardVideoType = RewardVideoType::Nothing;
  static inline bool rewardPlayer = false;
  std::string videoServiceGameId = "hordetap-local";
  std::string videoPlacementId = "rewardedVideo";
  bool localVideos = true;  // = true // our own clip stands in for a video network
  float videoSeconds = 6;   // = 6 // length of our own clip

  AdsManager();
  // Copies the settings; a copy makes its own services when it wakes.
  AdsManager(const AdsManager& other);
  ~AdsManager() override;
  // videoServiceGameId, videoPlacementId, localVideos, videoSeconds, videoTemplate.
  void Configure(const Properties& p) override;
  // When created: named for the service's messages, kept across scene loads.
  void Awake() override;
  // Before the first frame: the service start-up.
  void Start() override;
  void OnDestroy() override;

  bool IsVideoRewardAvailable();
  bool isVideoAvaiable();
  void ShowVideoReward(RewardVideoType videoType);
  void Initialize();
  Routine StartUp();

  void HandleShowResult(VideoService::ShowResult result);
  // The service's text events (also reachable by name on the "AdsManager" object).
  void OnAdServiceEvent(const std::string& ev);
  void VideoRewarded();
  void VideoRewardCanceled();
  void VideoRewardNotReady() {}
  void VideoRewardIsReady() {}

  // The service in use; null when videos are off.
  VideoService* Service();
  // The back key while a video shows belongs to the video: our own clip closes as skipped, a
  // platform's video keeps it. True when it was taken, so no screen under the video acts on it.
  bool TakeBackKey();
  // Drops the class-wide state (tests, a fresh app start).
  static void ResetForAppStart() { rewardPlayer = false; }

 private:
  class InGameVideos;
  std::unique_ptr<LocalVideoService> local_;
  std::unique_ptr<InGameVideos> inGame_;
  std::string videoTemplate_ = "RewardVideo";
  bool duplicate_ = false;
  bool showing_ = false;  // a video is on screen: from the show request to its answer
};

}  // namespace ht
