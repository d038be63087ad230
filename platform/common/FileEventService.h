#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "engine/services/AttributionService.h"
#include "game/ui/game/LevelServices.h"

namespace ht {

// App events on a desktop, where no analytics network is reached: each event is appended as
// one line to a file in the player's profile folder ("<time> <name> Key=value ..."), and the
// attribution service's start writes a "launch" line. The file stays under kMaxBytes: when it
// would grow past that it becomes events.log.1 (replacing the one before) and a new one starts.
// A link or anything but a regular file at that name is never written through; each problem
// is logged once a run.
class FileEventService final : public AnalyticsService, public AttributionService {
 public:
  static constexpr uintmax_t kMaxBytes = 1 << 20;
  using WallClockText = std::function<std::string()>;

  explicit FileEventService(std::string profileDir, WallClockText now = {});

  bool IsInitialized() const override { return initialized_; }
  void Initialize() override { initialized_ = true; }
  void LogEvent(const std::string& name, const Parameters& parameters) override;

  void SetDeveloperKey(const std::string& key) override { hasKey_ = !key.empty(); }
  void SetAppId(const std::string& appId) override { appId_ = appId; }
  void Init(const std::string& callbackObject) override;

  const std::string& path() const { return path_; }
  static std::string FilePath(const std::string& profileDir);

 private:
  void Append(const std::string& line);
  void WarnOnce(const std::string& line);

  std::string path_;
  WallClockText now_;
  bool initialized_ = false;
  bool hasKey_ = false;
  std::string appId_;
  std::set<std::string> warned_;
};

}  // namespace ht
