#include "platform/common/Boot.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Utf8.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/MemoryStore.h"
#include "engine/store/ProfilePath.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/BrowserStorage.h"
#else
#include "engine/store/SqliteStore.h"
#endif

namespace ht {
namespace {

constexpr const char* kSplashScene = "_Splash";
constexpr const char* kGameScene = "GameScene";
// Stands in for the start scene while the game's own scenes are still being written.
constexpr const char* kEmptyScene = "Empty";

}  // namespace

std::vector<std::string> ListScenes() {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  fs::directory_iterator it(fs::path(Assets::Root()) / "scenes", ec);
  // Bounded by what is looked at, not only what is kept: the folder may be huge.
  for (size_t looked = 0; !ec && it != fs::directory_iterator() && looked < 10 * kMaxListedScenes;
       it.increment(ec), ++looked) {
    const fs::path& path = it->path();
    const std::string stem = path.stem().string();
    if (path.extension() == ".xml" && it->is_regular_file(ec) && Assets::IsSafeName(stem))
      names.push_back(stem);
  }
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxListedScenes) names.resize(kMaxListedScenes);
  return names;
}

Boot::Boot(AppOptions options, BootTarget target) : options_(std::move(options)), target_(target) {}

bool Boot::Start(Runtime& runtime) {
  if (!UseAssetFolder() || !HoldsGameData()) return false;
  RegisterEngineComponents();
  RegisterGameComponents();
  runtime.SetSceneBuilder([](Runtime& r, const std::string& name) { return LoadScene(r, name); });
  OpenStore(runtime);
  SeedRandom();
  if (options_.level > 0) {
    launch_ = {options_.world, options_.level, options_.quickStart};
    runtime.SetService<LaunchRequest>(&launch_);
  }
  if (!ChooseFirstScene()) return false;
  return runtime.LoadSceneNow(firstScene_);
}

bool Boot::UseAssetFolder() {
  if (options_.assetsDir.empty()) return true;
  std::error_code ec;
  if (!std::filesystem::is_directory(options_.assetsDir, ec)) {
    Log::Error("--assets " + PrintableText(options_.assetsDir) + ": no such folder");
    return false;
  }
  Assets::SetRoot(options_.assetsDir);
  return true;
}

// A folder without scenes is the wrong folder, not a game that lacks its start scene.
bool Boot::HoldsGameData() const {
  if (!ListScenes().empty()) return true;
  const std::string root = PrintableText(Assets::Root());
  if (options_.assetsDir.empty())
    Log::Error("the game's data folder " + root + " holds no game data (no scenes/*.xml)");
  else
    Log::Error("--assets " + root + ": the folder holds no game data (no scenes/*.xml)");
  return false;
}

void Boot::OpenStore(Runtime& runtime) {
  // Headless runs are tests and tools: they touch no real save unless asked to.
  std::string dir = options_.profileDir;
  if (dir.empty() && target_ == BootTarget::Window) dir = DefaultProfileDir();
  if (dir.empty()) {
    runtime.SetPrefs(std::make_unique<MemoryStore>());
    storePath_.clear();
    return;
  }
#ifdef __EMSCRIPTEN__
  // A page's files end with it: the browser's own storage keeps the save and the reminders.
  static BrowserNotificationService browserReminders;
  storePath_ = kBrowserSaveName;
  runtime.SetPrefs(std::make_unique<TextStore>(OpenLocalStorageSlot(kBrowserSaveName)));
  runtime.SetService<NotificationService>(&browserReminders);
#else
  storePath_ = StoreFilePath(dir);
  runtime.SetPrefs(std::make_unique<SqliteStore>(storePath_));
  // The desktop has no phone scheduler: pending reminders are kept beside the save.
  reminders_ = std::make_unique<FileNotificationService>(dir);
  runtime.SetService<NotificationService>(reminders_.get());
#endif
  // Nor an analytics network: app events are kept beside it too.
  events_ = std::make_unique<FileEventService>(dir);
  runtime.SetService<AnalyticsService>(events_.get());
  runtime.SetService<AttributionService>(events_.get());
}

void Boot::SeedRandom() {
  if (options_.seed) {
    seed_ = *options_.seed;
  } else if (target_ == BootTarget::Window) {
    seed_ = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count() ^
                                  std::chrono::steady_clock::now().time_since_epoch().count());
  } else {
    seed_ = kHeadlessSeed;
  }
  Random::Seed(seed_);
}

bool Boot::ChooseFirstScene() {
  if (!options_.scene.empty()) {
    if (!Assets::HasScene(options_.scene)) {
      const std::string path = Assets::ScenePath(options_.scene);  // logs a refused name
      Log::Error("--scene " + PrintableText(options_.scene, kQuotedBytes) + ": no such scene" +
                 (path.empty() ? "" : " at " + PrintableText(path)) +
                 "; the scenes: " + SceneListText(ListScenes()));
      return false;
    }
    firstScene_ = options_.scene;
    return true;
  }
  firstScene_ = options_.level > 0 ? kGameScene : kSplashScene;
  if (!Assets::HasScene(firstScene_)) {
    Log::Warn("scene " + firstScene_ + " is not there yet; starting the " + kEmptyScene + " scene");
    firstScene_ = kEmptyScene;
  }
  return true;
}

}  // namespace ht
