#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/LaunchRequest.h"
#include "platform/common/AppOptions.h"
#include "platform/common/FileEventService.h"
#include "platform/common/FileNotificationService.h"

namespace ht {

class Runtime;

enum class BootTarget { Headless, Window };

// The scenes in the asset folder's scenes/, by name, sorted; at most kMaxListedScenes.
inline constexpr size_t kMaxListedScenes = 100;
std::vector<std::string> ListScenes();

// The start-up shared by the headless runner and the window: components, the scene loader,
// the player's store, the random seed and the first scene. Keep the Boot alive as long as
// the runtime (it owns the launch request the runtime offers as a service).
class Boot {
 public:
  // The seed of headless runs without --seed, so they repeat exactly.
  static constexpr uint64_t kHeadlessSeed = 1;

  Boot(AppOptions options, BootTarget target);

  // Prepares `runtime` and loads the first scene. Set the runtime's screen size before:
  // the first scene's objects read it when they awaken. False when the run cannot start
  // (the reason is logged).
  bool Start(Runtime& runtime);

  uint64_t seed() const { return seed_; }
  const std::string& firstScene() const { return firstScene_; }
  // Where the store lives; empty when it is kept in memory.
  const std::string& storePath() const { return storePath_; }

 private:
  bool UseAssetFolder();
  bool HoldsGameData() const;
  void OpenStore(Runtime& runtime);
  void SeedRandom();
  bool ChooseFirstScene();

  AppOptions options_;
  BootTarget target_;
  LaunchRequest launch_;
  uint64_t seed_ = 0;
  std::string firstScene_;
  std::string storePath_;
  std::unique_ptr<FileNotificationService> reminders_;
  std::unique_ptr<FileEventService> events_;
};

}  // namespace ht
