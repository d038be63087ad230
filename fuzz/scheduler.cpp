// The wave scheduler as the game runs it: the real EnemyManager on a headless runtime, with
// fuzzed wave strings and zombies leaving play in a fuzzed order at fuzzed moments. Whatever
// the strings and the order: no counter goes negative, slain never passes spawned, every
// wave ends once its zombies are gone, and the level-completed screen is asked for exactly
// once, after the third wave, when every pooled zombie has come and gone.
//
// The input: three wave strings, each ended by a newline, then one byte per step: below
// 0x80 it lets 1..16 frames pass, from 0x80 on a zombie in play leaves (the byte picks
// which). The first step byte also sets the pace of game time.
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/time/DelayedCalls.h"
#include "engine/time/RoutineScheduler.h"
#include "fuzz/FuzzSupport.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"

using namespace ht;

namespace {

// Stands in for the level-completed screen on the Canvas and counts how often it is asked.
class CompletedProbe : public BehaviourOf<CompletedProbe> {
 public:
  CompletedProbe() { Expose("ShowLevelCompleted", &CompletedProbe::Show); }
  void Show() {
    ++calls;
    if (onShow) onShow();
  }
  int calls = 0;
  std::function<void()> onShow;
};

// After the steps every zombie in play leaves each frame; by then the level must end within
// this many frames at the fastest pace (300 mini-waves and their pauses take about 1 500).
constexpr int kDrainFrames = 20000;
constexpr std::array<float, 4> kPaces = {1, 10, 100, 1000};

// Templates without behaviours: what a wave spawns matters here, not how a zombie walks.
const std::vector<std::unique_ptr<GameObject>>& Templates() {
  static const std::vector<std::unique_ptr<GameObject>> templates = [] {
    std::vector<std::unique_ptr<GameObject>> out;
    for (int i = 0; i < 10; ++i) out.push_back(std::make_unique<GameObject>("Zombie"));
    return out;
  }();
  return templates;
}

void GiveTemplates(EnemyManager& manager) {
  const GameObject* EnemyManager::*fields[] = {
      &EnemyManager::regularEnemy,  &EnemyManager::runningEnemy,   &EnemyManager::zigZagEnemy,
      &EnemyManager::armorEnemy,    &EnemyManager::liquidEnemy,    &EnemyManager::driverEnemy,
      &EnemyManager::levitateEnemy, &EnemyManager::protectorEnemy, &EnemyManager::child,
      &EnemyManager::flyAroundEnemy};
  for (size_t i = 0; i < std::size(fields); ++i) manager.*fields[i] = Templates()[i].get();
}

class Level {
 public:
  explicit Level(const std::array<std::string, kWavesPerLevel>& waves) {
    GlobalVariables::ResetForAppStart();
    Player::playingActive = true;
    GameObject& canvas = runtime_.CreateObject("Canvas");
    probe_ = &canvas.AddComponent<CompletedProbe>();
    // The level file is not there: the manager loads no level of its own, and is then given
    // the fuzzed one as its loader would have.
    manager_ = &runtime_.CreateObject("EnemyManager").AddComponent<EnemyManager>();
    GiveTemplates(*manager_);
    manager_->waves = waves;
    manager_->spawnedEnemies.clear();
    manager_->InstantiateAllEnemies();
    probe_->onShow = [this] { CheckCompletion(); };
  }

  EnemyManager& manager() { return *manager_; }
  Runtime& runtime() { return runtime_; }
  int completions() const { return probe_->calls; }
  bool Idle() {
    return runtime_.routines().Count() == 0 && !runtime_.delayedCalls().Pending(manager_) &&
           InPlay().empty();
  }
  int left() const { return left_; }

  std::vector<GameObject*> InPlay() const {
    std::vector<GameObject*> out;
    for (GameObject* zombie : manager_->spawnedEnemies)
      if (zombie->activeSelf()) out.push_back(zombie);
    return out;
  }

  // A zombie killed or past the field: it goes, and tells the manager once.
  void Leave(GameObject& zombie) {
    zombie.SetActive(false);
    ++left_;
    manager_->CheckSlainEnemies();
    CheckCounters();
  }

  // The manager's Start() (which zeroes its counters, as in the game) needs one whole frame;
  // after it only the clock and the routines move the waves on. The interface, contacts and
  // animators have nothing here to step, and walking the pool for them every frame made a
  // run of this target a hundred times slower.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      if (runtime_.clock().frameCount() == 0) {
        runtime_.Frame();
      } else {
        runtime_.clock().Advance();
        runtime_.routines().ResumeDue();
        runtime_.delayedCalls().RunDue();
        runtime_.routines().ResumeEndOfFrame();
      }
      CheckCounters();
    }
  }

  void CheckCounters() const {
    const EnemyManager& m = *manager_;
    HT_FUZZ_CHECK(
        m.numberOfSpawnedEnemies >= 0 && m.numberOfSlainEnemies >= 0 && m.spawnEnemyIndex >= 0,
        "spawned " + std::to_string(m.numberOfSpawnedEnemies) + ", slain " +
            std::to_string(m.numberOfSlainEnemies) + ", index " +
            std::to_string(m.spawnEnemyIndex));
    HT_FUZZ_CHECK(m.numberOfSlainEnemies <= m.numberOfSpawnedEnemies,
                  "slain " + std::to_string(m.numberOfSlainEnemies) + " of " +
                      std::to_string(m.numberOfSpawnedEnemies) + " spawned in wave " +
                      std::to_string(m.currentWave));
    HT_FUZZ_CHECK(m.currentWave >= 0 && m.currentWave <= kWavesPerLevel,
                  "wave " + std::to_string(m.currentWave));
    HT_FUZZ_CHECK(static_cast<size_t>(m.spawnEnemyIndex) <= m.spawnedEnemies.size(),
                  "spawned past the pool");
    HT_FUZZ_CHECK(left_ <= m.spawnEnemyIndex, "more zombies left than came");
  }

 private:
  // The screen is asked for only once the third wave has begun and everything that came
  // has gone; every pooled zombie has come by then.
  void CheckCompletion() const {
    const EnemyManager& m = *manager_;
    HT_FUZZ_CHECK(m.currentWave == kWavesPerLevel,
                  "completed in wave " + std::to_string(m.currentWave));
    HT_FUZZ_CHECK(InPlay().empty(), "completed with zombies in play");
    HT_FUZZ_CHECK(static_cast<size_t>(m.spawnEnemyIndex) == m.spawnedEnemies.size(),
                  "completed with " + std::to_string(m.spawnedEnemies.size() - m.spawnEnemyIndex) +
                      " pooled zombies that never came");
  }

  Runtime runtime_;
  EnemyManager* manager_ = nullptr;
  CompletedProbe* probe_ = nullptr;
  int left_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  // No level file: the fuzzed waves are the only ones.
  static const std::string empty =
      (std::filesystem::temp_directory_path() / "hordetap-fuzz-no-assets").string();
  Assets::SetRoot(empty);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  std::array<std::string, kWavesPerLevel> waves;
  size_t at = 0;
  for (std::string& wave : waves) {
    const size_t end = std::min(text.find('\n', at), text.size());
    wave = std::string(text.substr(at, end - at));
    at = std::min(end + 1, text.size());
  }
  const std::string_view steps = text.substr(at);

  Random::Seed(size);
  Level level(waves);
  EnemyManager& manager = level.manager();
  const size_t pool = manager.spawnedEnemies.size();
  HT_FUZZ_CHECK(pool == static_cast<size_t>(ParseWave(waves[0]).CountEnemiesFrom(0) +
                                            ParseWave(waves[1]).CountEnemiesFrom(0) +
                                            ParseWave(waves[2]).CountEnemiesFrom(0)),
                "the pool is not the waves' zombies");

  level.runtime().clock().SetTimeScale(steps.empty() ? 1000 : kPaces[steps[0] & 3]);
  manager.LoadWavesInLevel();
  for (const char c : steps) {
    const auto step = static_cast<uint8_t>(c);
    if (step < 0x80) {
      level.Frames(1 + step % 16);
      continue;
    }
    const std::vector<GameObject*> inPlay = level.InPlay();
    if (!inPlay.empty()) level.Leave(*inPlay[(step - 0x80) % inPlay.size()]);
  }

  level.runtime().clock().SetTimeScale(1000);
  int frames = 0;
  for (; frames < kDrainFrames && level.completions() == 0; ++frames) {
    for (GameObject* zombie : level.InPlay()) level.Leave(*zombie);
    // With no routine or delayed call left and no zombie in play nothing can ever happen
    // again: the verdict is the same as after the last drain frame, only sooner.
    if (level.Idle()) break;
    level.Frames(1);
  }
  if (pool == 0) {
    HT_FUZZ_CHECK(level.completions() == 0, "a level without zombies was completed");
  } else {
    HT_FUZZ_CHECK(level.completions() == 1,
                  "the level did not end: wave " + std::to_string(manager.currentWave) +
                      ", spawned " + std::to_string(manager.numberOfSpawnedEnemies) + ", slain " +
                      std::to_string(manager.numberOfSlainEnemies) + ", " +
                      std::to_string(manager.spawnEnemyIndex) + " of " + std::to_string(pool) +
                      " came, after " + std::to_string(frames) + " frames");
    HT_FUZZ_CHECK(manager.levelCompletedCalled, "completed without saying so");
    // Nothing more happens after the end (and once idle, nothing can).
    for (int i = 0; i < 120 && !level.Idle(); ++i) level.Frames(1);
    HT_FUZZ_CHECK(level.completions() == 1, "the level was completed twice");
    HT_FUZZ_CHECK(level.left() == static_cast<int>(pool), "not every zombie came and went");
  }
  fuzz::CheckLogAndClear(size);
  return 0;
}
