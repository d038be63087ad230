#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/MemoryStore.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/services/NotificationService.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/menu/NotifficationsManager.h"
#include "platform/common/ButtonFinder.h"
#include "tests/game/RecordingNotificationService.h"

namespace ht::test {

// Answers an operation called by name and remembers when (game time) and with what.
class CallProbe : public BehaviourOf<CallProbe> {
 public:
  explicit CallProbe(std::string operation = "") : operation_(std::move(operation)) {
    if (!operation_.empty()) Expose(operation_, &CallProbe::Record);
  }
  void Record(const std::string& arg) {
    times.push_back(Time::time());
    args.push_back(arg);
  }
  int count() const { return static_cast<int>(times.size()); }
  std::vector<float> times;
  std::vector<std::string> args;

 private:
  std::string operation_;
};

// One headless game for a test: a runtime with a memory store, a recording reminder
// service, the registered components and the scene loader, the random source seeded and
// the game state as a fresh app start sees it.
//
//   Scenario game;
//   game.UseLevelFile("<Levels><L id=\"1\">...</L></Levels>");
//   game.Load("GameScene");
//   game.manager().LoadWavesInLevel();
//   game.RunUntil([&] { return game.manager().currentWave == 1; });
class Scenario {
 public:
  struct Options {
    uint64_t seed = 1;
    int screenWidth = 1080;
    int screenHeight = 1920;
    int world = 1;
    int level = 1;
  };

  Scenario() : Scenario(Options{}) {}
  explicit Scenario(const Options& options) {
    Log::SetEcho(false);
    Log::SetEnabled(true);
    Log::Clear();
    Random::Seed(options.seed);
    static const bool registered = [] {
      RegisterEngineComponents();
      RegisterGameComponents();
      return true;
    }();
    (void)registered;
    GlobalVariables::ResetForAppStart();
    SoundManager::ResetForAppStart();
    GlobalVariables::currentWorld = options.world;
    GlobalVariables::currentLevel = options.level;
    Player::playingActive = false;
    auto store = std::make_unique<MemoryStore>();
    store_ = store.get();
    runtime_.SetPrefs(std::move(store));
    runtime_.SetService<NotificationService>(&notifications_);
    runtime_.screenWidth = options.screenWidth;
    runtime_.screenHeight = options.screenHeight;
    runtime_.SetSceneBuilder(
        [](Runtime& r, const std::string& name) { return LoadScene(r, name); });
  }

  ~Scenario() {
    if (!assetDir_.empty()) {
      Assets::SetRoot(originalRoot_);
      std::error_code ignored;
      std::filesystem::remove_all(assetDir_, ignored);
    }
    Log::SetEnabled(true);
  }

  Scenario(const Scenario&) = delete;
  Scenario& operator=(const Scenario&) = delete;

  Runtime& runtime() { return runtime_; }
  MemoryStore& store() { return *store_; }
  RecordingNotificationService& notifications() { return notifications_; }

  // The game's assets, with this text as the level file. Call before loading a scene.
  void UseLevelFile(const std::string& xml) {
    namespace fs = std::filesystem;
    if (assetDir_.empty()) {
      static int counter = 0;
      originalRoot_ = Assets::Root();
      assetDir_ = fs::temp_directory_path() / ("hordetap-scenario-" + std::to_string(getpid()) +
                                               "-" + std::to_string(++counter));
      fs::remove_all(assetDir_);
      fs::create_directories(assetDir_ / "xml");
      for (const fs::directory_entry& entry : fs::directory_iterator(originalRoot_))
        if (entry.path().filename() != "xml")
          fs::create_directory_symlink(entry.path(), assetDir_ / entry.path().filename());
      Assets::SetRoot(assetDir_.string());
    }
    std::ofstream(assetDir_ / "xml" / "Levels.xml", std::ios::binary) << xml;
  }
  // One entry with id = the level being played, as the level file would hold it.
  void UseLevel(const std::string& wave1, const std::string& wave2, const std::string& wave3,
                const std::string& obstacles = "") {
    UseLevelFile("<Levels><Level id=\"" + std::to_string(GlobalVariables::TotalLevelIndex()) +
                 "\"><W>" + wave1 + "</W><W>" + wave2 + "</W><W>" + wave3 + "</W><O>" + obstacles +
                 "</O></Level></Levels>");
  }

  bool Load(const std::string& scene) { return runtime_.LoadSceneNow(scene); }
  // The state object the first scene creates.
  GlobalVariables& CreateGameState() {
    GameObject& o = runtime_.CreateObject("GlobalVariables");
    o.AddComponent<NotifficationsManager>();
    return o.AddComponent<GlobalVariables>();
  }

  void Frames(int count) { runtime_.RunFrames(count); }
  void Seconds(double seconds) { runtime_.RunSeconds(seconds); }
  // Steps frames until `condition` holds; false if it did not within `maxSeconds`.
  bool RunUntil(const std::function<bool()>& condition, double maxSeconds = 60) {
    const double end = runtime_.clock().time() + maxSeconds;
    while (!condition()) {
      if (runtime_.clock().time() > end) return false;
      runtime_.Frame();
    }
    return true;
  }
  double now() const { return runtime_.clock().time(); }

  // One pointer event at a world point, in a frame of its own, as a finger moving at the
  // frame rate would.
  void PushAt(InputEvent::Type type, Vec2 world) {
    const Camera* camera = Camera::main();
    const Vec3 screen = camera ? camera->WorldToScreenPoint(Vec3(world, 0)) : Vec3(world, 0);
    runtime_.input().Push({type, screen.xy()});
    Frames(1);
  }
  // A finger press and release on the button at `path`; false (and nothing pressed) when a
  // finger could not reach it.
  bool PressButton(const std::string& path) {
    const ButtonPoint at = FindButtonPoint(runtime_, path);
    if (!at.ok) return false;
    runtime_.input().Push({InputEvent::Type::PointerDown, at.screen});
    Frames(1);
    runtime_.input().Push({InputEvent::Type::PointerUp, at.screen});
    Frames(2);
    return true;
  }

  void Pause() { runtime_.SendAppPause(true); }
  void Resume() { runtime_.SendAppPause(false); }
  void Quit() { runtime_.SendAppQuit(); }

  GameObject* Find(std::string_view path) const { return FindObjectPath(runtime_, path); }
  template <class T>
  T* Get(std::string_view path) const {
    GameObject* o = Find(path);
    return o ? o->GetComponent<T>() : nullptr;
  }
  // Adds a probe answering `operation` on the object at `path`.
  CallProbe& Probe(std::string_view path, const std::string& operation) {
    GameObject* o = Find(path);
    if (!o) throw std::runtime_error("no object at " + std::string(path));
    return o->AddComponent<CallProbe>(operation);
  }

  EnemyManager& manager() { return *EnemyManager::Instance(); }
  // Pool entries in play now, in pool order.
  std::vector<GameObject*> ActiveZombies() {
    std::vector<GameObject*> out;
    for (GameObject* z : manager().spawnedEnemies)
      if (z->activeSelf()) out.push_back(z);
    return out;
  }
  // A zombie leaves play (killed, or past the field): it is gone and reports once.
  void RemoveFromPlay(GameObject& zombie) {
    zombie.SetActive(false);
    manager().CheckSlainEnemies();
  }
  void RemoveAllInPlay() {
    for (GameObject* z : ActiveZombies()) RemoveFromPlay(*z);
  }

 private:
  RecordingNotificationService notifications_;  // outlives the runtime's objects
  Runtime runtime_;
  MemoryStore* store_ = nullptr;
  std::filesystem::path assetDir_;
  std::string originalRoot_;
};

}  // namespace ht::test
