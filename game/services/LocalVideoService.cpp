/*
 * Plays a clip built from an asset template as the rewarded video. Show creates the object, gives
 * its clip a length, the callback and an owner, and keeps it in clip_; the clip later calls
 * ClipGone, which frees the slot, and answers the callback itself. Game and placement ids are
 * ignored.
 */
#include "game/services/LocalVideoService.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "game/services/RewardVideoClip.h"

namespace ht {

LocalVideoService::LocalVideoService(std::string clipTemplate, float seconds)
    : template_(std::move(clipTemplate)), seconds_(seconds) {}

LocalVideoService::~LocalVideoService() {
  // The clip can outlive this service; with owner left set, its end would call ClipGone on a
  // destroyed object.
  if (clip_) clip_->owner = nullptr;
}

void LocalVideoService::Initialize(const std::string&) {}

bool LocalVideoService::IsReady(const std::string&) {
  return !clip_ && Assets::Template(template_) != nullptr;
}

void LocalVideoService::Show(const std::string&, ResultCallback onResult) {
  const GameObject* original = clip_ ? nullptr : Assets::Template(template_);
  Runtime* runtime = Runtime::CurrentOrNull();
  if (!original || !runtime) {
    Log::Warn("local video: " + std::string(clip_ ? "one is already playing"
                                                  : "no clip template " + QuotedText(template_)));
    // The failure is answered before Show returns, so callers must have their own state ready
    // first.
    if (onResult) onResult(ShowResult::Failed);
    return;
  }
  GameObject& object = runtime->Instantiate(*original);
  runtime->DontDestroyOnLoad(object);
  RewardVideoClip* clip = object.GetComponent<RewardVideoClip>();
  if (!clip) clip = &object.AddComponent<RewardVideoClip>();
  clip->seconds = seconds_;
  clip->onResult = std::move(onResult);
  clip->owner = this;
  clip_ = clip;
}

void LocalVideoService::ClipGone(RewardVideoClip* clip) {
  if (clip_ == clip) clip_ = nullptr;
}

}  // namespace ht
