#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ht {

// What the in-game screens ask of the rewarded videos. The platform registers one with
// Runtime::SetService<RewardedVideoService>; without one no video is ever available.
class RewardedVideoService {
 public:
  // Same numbers as the reward flow's video types.
  enum class Type { Nothing = 0, FreeCoins = 1, PowerUp = 2, LevelFailed = 3, LevelCompleted = 4 };
  virtual ~RewardedVideoService() = default;
  virtual bool IsAvailable() = 0;
  // Shows a video; a watched LevelCompleted video ends in CanvasButtons::GiveRewardDoubleCoins.
  virtual void Show(Type type) = 0;
};

// The app-event service that carries "Level Achieved".
class AnalyticsService {
 public:
  using Parameters = std::vector<std::pair<std::string, int>>;
  virtual ~AnalyticsService() = default;
  virtual bool IsInitialized() const = 0;
  virtual void Initialize() = 0;
  virtual void LogEvent(const std::string& name, const Parameters& parameters) = 0;
};

// Stands in while the platform has no event service: keeps the events of the run (the
// latest kKept) so that tests and the report can see what would have been sent.
class RecordingAnalytics final : public AnalyticsService {
 public:
  static constexpr size_t kKept = 64;
  struct Event {
    std::string name;
    Parameters parameters;
  };

  bool IsInitialized() const override { return initialized; }
  void Initialize() override { initialized = true; }
  void LogEvent(const std::string& name, const Parameters& parameters) override {
    if (events.size() >= kKept) events.erase(events.begin());
    events.push_back({name, parameters});
  }

  bool initialized = false;
  std::vector<Event> events;
};

}  // namespace ht
