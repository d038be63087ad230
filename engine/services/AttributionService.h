#pragma once

#include <string>
#include <vector>

namespace ht {

// The install-attribution service: given its keys once at start-up, it reports launches on
// its own. The platform registers one with Runtime::SetService<AttributionService>.
class AttributionService {
 public:
  virtual ~AttributionService() = default;
  virtual void SetDeveloperKey(const std::string& key) = 0;
  virtual void SetAppId(const std::string& appId) = 0;
  // `callbackObject` names the scene object that receives the service's answers.
  virtual void Init(const std::string& callbackObject) = 0;
};

// Keeps what it was told (tests); the key itself is only counted, never kept.
class RecordingAttribution final : public AttributionService {
 public:
  void SetDeveloperKey(const std::string& key) override { hasDeveloperKey = !key.empty(); }
  void SetAppId(const std::string& id) override { appId = id; }
  void Init(const std::string& object) override { initializedWith.push_back(object); }

  bool hasDeveloperKey = false;
  std::string appId;
  std::vector<std::string> initializedWith;
};

}  // namespace ht
