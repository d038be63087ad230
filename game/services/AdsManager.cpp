/*
 * Takes a rewarded video from request to payout. ShowVideoReward stores the purpose in
 * rewardVideoType and gives the service a callback; HandleShowResult receives the answer and, for
 * a finished video, VideoRewarded pays by that purpose and clears it. OnAdServiceEvent reaches the
 * same payout from a text event. The first instance to wake survives scene loads and, where no
 * RewardedVideoService is registered, registers an adapter to itself so that in-game screens go
 * through the same flow.
 */
#include "game/services/AdsManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "game/services/LocalVideoService.h"
#include "game/services/RewardVideoClip.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/game/CanvasButtons.h"
#include "game/ui/game/LevelServices.h"
#include "game/ui/menu/MainMenu.h"

namespace ht {

// What the in-game screens ask for, answered by this reward flow.
class AdsManager::InGameVideos final : public RewardedVideoService {
 public:
  explicit InGameVideos(AdsManager& ads) : ads_(ads) {}
  bool IsAvailable() override { return ads_.isVideoAvaiable(); }
  // The cast carries the number over unchanged, so Type and RewardVideoType must give the same
  // purpose the same value.
  void Show(Type type) override { ads_.ShowVideoReward(static_cast<RewardVideoType>(type)); }

 private:
  // The adapter is owned by this manager through inGame_, so the reference holds for as long as
  // the adapter exists.
  AdsManager& ads_;
};

AdsManager::AdsManager() {
  Expose("OnAdServiceEvent", &AdsManager::OnAdServiceEvent);
  Expose("VideoRewarded", &AdsManager::VideoRewarded);
  Expose("VideoRewardCanceled", &AdsManager::VideoRewardCanceled);
  Expose("VideoRewardNotReady", &AdsManager::VideoRewardNotReady);
  Expose("VideoRewardIsReady", &AdsManager::VideoRewardIsReady);
  Expose("Initialize", &AdsManager::Initialize);
}

// Written out because the unique_ptr members rule out a default copy. The state of a running video
// is left out on purpose of the list: rewardVideoType, duplicate_ and showing_ start at their
// defaults.
AdsManager::AdsManager(const AdsManager& other)
    : BehaviourOf<AdsManager>(other),
      Singleton<AdsManager>(other),
      videoServiceGameId(other.videoServiceGameId),
      videoPlacementId(other.videoPlacementId),
      localVideos(other.localVideos),
      videoSeconds(other.videoSeconds),
      videoTemplate_(other.videoTemplate_) {}

// Defined here because unique_ptr needs the full types of LocalVideoService and InGameVideos to
// delete them, and the header only declares them.
AdsManager::~AdsManager() = default;

void AdsManager::Configure(const Properties& p) {
  videoServiceGameId = p.GetString("videoServiceGameId", videoServiceGameId);
  videoPlacementId = p.GetString("videoPlacementId", videoPlacementId);
  localVideos = p.GetBool("localVideos", localVideos);
  // A clip of a minute or more would feel like being held hostage.
  videoSeconds = std::clamp(p.GetFloat("videoSeconds", videoSeconds), 1.0f, 30.0f);
  videoTemplate_ = p.GetString("videoTemplate", videoTemplate_);
}

void AdsManager::Awake() {
  AdsManager* first = Instance();
  if (first && first != this) {
    // Start checks this flag, so a duplicate on its way out does not launch the service start-up a
    // second time.
    duplicate_ = true;
    Runtime::Current().Destroy(gameObject());
    return;
  }
  gameObject().name = kObjectName;
  Runtime& rt = Runtime::Current();
  rt.DontDestroyOnLoad(gameObject());
  if (localVideos && !rt.GetService<VideoService>())
    local_ = std::make_unique<LocalVideoService>(videoTemplate_, videoSeconds);
  if (!rt.GetService<RewardedVideoService>()) {
    inGame_ = std::make_unique<InGameVideos>(*this);
    rt.SetService<RewardedVideoService>(inGame_.get());
  }
}

// The runtime was given a bare pointer to inGame_, which dies with this object, so it is taken
// back here. It is cleared only while it is still ours: a duplicate has no inGame_ and so cannot
// unregister the survivor's adapter.
void AdsManager::OnDestroy() {
  if (Runtime* rt = Runtime::CurrentOrNull();
      rt && inGame_ && rt->GetService<RewardedVideoService>() == inGame_.get())
    rt->SetService<RewardedVideoService>(nullptr);
}

void AdsManager::Start() {
  if (duplicate_) return;
  StartCoroutine("StartUp", StartUp());
}

VideoService* AdsManager::Service() {
  if (!localVideos) return nullptr;
  // Asked anew on each call, so a platform service registered after Awake takes over from the
  // local player.
  if (Runtime* rt = Runtime::CurrentOrNull())
    if (VideoService* platform = rt->GetService<VideoService>()) return platform;
  return local_.get();
}

Routine AdsManager::StartUp() {
  if (VideoService* service = Service()) service->Initialize(videoServiceGameId);
  co_await EndOfFrame();
}

void AdsManager::Initialize() {
  StartCoroutine("StartUp", StartUp());
}

bool AdsManager::IsVideoRewardAvailable() {
  return isVideoAvaiable();
}

bool AdsManager::isVideoAvaiable() {
  Log::Info("isVideoAvailable");
  VideoService* service = Service();
  if (service && service->IsReady(videoPlacementId)) return true;
  // Asking has a side effect: a service that is not ready is initialized again, so that a later
  // question may get a yes.
  if (service) service->Initialize(videoServiceGameId);
  return false;
}

void AdsManager::ShowVideoReward(RewardVideoType videoType) {
  rewardVideoType = videoType;
  rewardPlayer = false;
  VideoService* service = Service();
  if (service && service->IsReady(videoPlacementId)) {
    // Set before Show, because the service may answer from inside the call, as LocalVideoService
    // does when it fails. Set afterwards, it would stay true with no video on screen, and
    // TakeBackKey would keep swallowing the back key.
    showing_ = true;
    service->Show(videoPlacementId, [](VideoService::ShowResult result) {
      // Looked up when the answer comes: the video may outlive the scene that asked.
      if (AdsManager* ads = AdsManager::Instance()) ads->HandleShowResult(result);
    });
    return;
  }
  if (service) service->Initialize(videoServiceGameId);
}

void AdsManager::HandleShowResult(VideoService::ShowResult result) {
  showing_ = false;
  switch (result) {
    case VideoService::ShowResult::Failed:
      Log::Error("Video failed to show");
      break;
    case VideoService::ShowResult::Skipped:
      Log::Warn("Video was skipped - Do NOT reward the player");
      if (!rewardPlayer) VideoRewardCanceled();
      break;
    case VideoService::ShowResult::Finished:
      Log::Info("Video completed - Offer a reward to the player");
      rewardPlayer = true;
      VideoRewarded();
      if (VideoService* service = Service()) service->Initialize(videoServiceGameId);
      break;
  }
}

void AdsManager::OnAdServiceEvent(const std::string& ev) {
  Log::Info(QuotedText(ev));
  if (ev != kRewardApproved) return;
  rewardPlayer = true;
  // Pays through the instance, since that is the object whose rewardVideoType the video callback
  // also works with.
  if (AdsManager* ads = Instance()) ads->VideoRewarded();
}

void AdsManager::VideoRewarded() {
  switch (rewardVideoType) {
    case RewardVideoType::FreeCoins:
      if (MainMenu* menu = MainMenu::Instance()) {
        menu->GiveReward();
      } else {
        // Watched to the end: the coins are owed even with no menu to show them.
        Log::Warn("free-coins video watched away from the main menu; paid without its counter");
        // UpdateMoney saves the balance itself; with a reward of 60, 40 coins become 100. The
        // false leaves the money label alone.
        GlobalVariables::UpdateMoney(GlobalVariables::freeCoinsReward, false);
      }
      break;
    case RewardVideoType::LevelCompleted:
      if (CanvasButtons* canvas = CanvasButtons::Instance())
        canvas->GiveRewardDoubleCoins();
      else
        Log::Warn("double-coins video watched away from the level; nothing to pay it");
      break;
    // No grant is made for these: the game-over screen offers no video for a reward.
    case RewardVideoType::PowerUp:
    case RewardVideoType::LevelFailed:
    case RewardVideoType::Nothing:
      break;
  }
  rewardVideoType = RewardVideoType::Nothing;
  rewardPlayer = false;
}

void AdsManager::VideoRewardCanceled() {}

bool AdsManager::TakeBackKey() {
  if (!showing_) return false;
  // Close reports Skipped through the callback to HandleShowResult, which clears showing_, so the
  // next back key goes to the screens again. For a platform's video clip is null and the key is
  // taken without further effect.
  if (RewardVideoClip* clip = local_ && local_->playing() ? local_->clip() : nullptr) clip->Close();
  return true;
}

}  // namespace ht
