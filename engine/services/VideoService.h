#pragma once

#include <functional>
#include <string>
#include <vector>

namespace ht {

// A rewarded-video network as the reward flow sees it: get ready, say whether a video is
// ready for a placement, show it and answer once with how it ended. The platform (or the
// game's own local player) registers one with Runtime::SetService<VideoService>.
class VideoService {
 public:
  enum class ShowResult { Failed, Skipped, Finished };
  using ResultCallback = std::function<void(ShowResult)>;

  virtual ~VideoService() = default;
  virtual void Initialize(const std::string& gameId) = 0;
  virtual bool IsReady(const std::string& placementId) = 0;
  // `onResult` is called once, between frames, when the video has ended (or at once when it
  // cannot be shown).
  virtual void Show(const std::string& placementId, ResultCallback onResult) = 0;
};

// For tests: ready when told, keeps the shows it was asked for and ends them on request.
class RecordingVideoService final : public VideoService {
 public:
  void Initialize(const std::string& gameId) override { initializedWith.push_back(gameId); }
  bool IsReady(const std::string&) override { return ready; }
  void Show(const std::string& placementId, ResultCallback onResult) override {
    shownPlacements.push_back(placementId);
    pending = std::move(onResult);
  }
  // Ends the video being shown; false when none is.
  bool End(ShowResult result) {
    if (!pending) return false;
    ResultCallback call = std::move(pending);
    pending = nullptr;
    call(result);
    return true;
  }

  bool ready = true;
  std::vector<std::string> initializedWith;
  std::vector<std::string> shownPlacements;
  ResultCallback pending;
};

}  // namespace ht
