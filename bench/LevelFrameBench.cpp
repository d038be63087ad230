// One logic frame of the game scene at its busiest: the densest wave of the shipped
// campaign all on the field at once, with a finger sliding back and forth across it.
// Reports the frame's median and 99th percentile; the field is topped up between frames
// (outside the timing) so that the slide keeps meeting zombies. The argument caps the
// zombies on the field (the wave's own count when larger), to show the cost per zombie.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneLoader.h"
#include "engine/store/MemoryStore.h"
#include "engine/time/Time.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/levels/LevelFile.h"
#include "game/levels/WaveGrammar.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"

namespace ht {
namespace {

struct DensestWave {
  int totalLevel = 1;
  int wave = 0;
  int enemies = 0;
  std::vector<std::string_view> codes;
};

DensestWave FindDensestWave() {
  DensestWave best;
  const std::optional<std::string> xml = Assets::LoadText("XML/Levels");
  if (!xml) return best;
  const LevelDocument document = LoadLevelFile(*xml);
  for (const LevelEntry& entry : document.entries)
    for (int w = 0; w < kWavesPerLevel; ++w) {
      const ParsedWave parsed = ParseWave(entry.waves[static_cast<size_t>(w)]);
      const int n = parsed.CountEnemiesFrom(0);
      if (n > best.enemies) best = {entry.id, w, n, parsed.PoolOrder()};
    }
  return best;
}

const GameObject* TemplateFor(const EnemyManager& m, std::string_view code) {
  switch (EnemyTypeForCode(code).value_or(EnemyType::Regular)) {
    case EnemyType::Running:
      return m.runningEnemy;
    case EnemyType::ZigZag:
      return m.zigZagEnemy;
    case EnemyType::Armor:
      return m.armorEnemy;
    case EnemyType::Liquid:
      return m.liquidEnemy;
    case EnemyType::Levitate:
      return m.levitateEnemy;
    case EnemyType::Driver:
      return m.driverEnemy;
    case EnemyType::Protector:
      return m.protectorEnemy;
    case EnemyType::Child:
      return m.child;
    case EnemyType::FlyAround:
      return m.flyAroundEnemy;
    default:
      return m.regularEnemy;
  }
}

void BM_LevelFrame(benchmark::State& state) {
  Log::SetEcho(false);
  static const bool registered = [] {
    RegisterEngineComponents();
    RegisterGameComponents();
    return true;
  }();
  (void)registered;
  DensestWave densest = FindDensestWave();
  const auto cap = static_cast<size_t>(state.range(0));
  if (densest.codes.size() > cap) densest.codes.resize(cap);
  Random::Seed(1);
  GlobalVariables::ResetForAppStart();
  GlobalVariables::currentWorld = (densest.totalLevel - 1) / 20 + 1;
  GlobalVariables::currentLevel = (densest.totalLevel - 1) % 20 + 1;

  Runtime runtime;
  runtime.SetPrefs(std::make_unique<MemoryStore>());
  runtime.SetSceneBuilder([](Runtime& r, const std::string& name) { return LoadScene(r, name); });
  if (!runtime.LoadSceneNow("GameScene")) {
    state.SkipWithError("no game scene");
    return;
  }
  // The power-ups popup (or a stand-in) keeps the waves from starting: the field is filled
  // by hand below.
  GameObject* canvas = runtime.Find("Canvas");
  if (canvas && !canvas->Find("Popups/PowerUpsPopup"))
    canvas->AddChild(std::make_unique<GameObject>("Popups"))
        .AddChild(std::make_unique<GameObject>("PowerUpsPopup"));
  runtime.Frame();
  Player::playingActive = true;
  EnemyManager& manager = *EnemyManager::Instance();
  Player& player = *Player::Instance();
  // As if play had been pressed: the power-ups popup stays shut and the header shows.
  player.playPressed_gameStarted = true;
  // The finger itself kills: Fire Touch, which late levels apply by themselves, would leave
  // the killing to its trail.
  GlobalVariables::fireTouchBought = false;
  if (GameObject* header = canvas ? canvas->Find("Header") : nullptr) header->SetActive(true);
  const Camera& camera = *Camera::main();

  std::vector<GameObject*> onField;
  size_t next = 0;
  auto topUp = [&] {
    std::erase_if(onField, [](GameObject* z) { return !z->activeSelf(); });
    while (onField.size() < densest.codes.size()) {
      const std::string_view code = densest.codes[next % densest.codes.size()];
      const size_t column = next % manager.grid.spawnPositionsForEnemiesX.size();
      const float row = 8.0f - static_cast<float>((next / 6) % 8) * 2.0f;
      ++next;
      if (const GameObject* source = TemplateFor(manager, code))
        onField.push_back(&runtime.Instantiate(
            *source, Vec3(manager.grid.spawnPositionsForEnemiesX[column], row, 0)));
    }
    player.lives = 1000;  // the line takes lives, never the level
    // Sliding over a child ends the level; the measurement plays on.
    Time::SetTimeScale(1);
    Player::playingActive = true;
  };
  auto push = [&](InputEvent::Type type, Vec2 world) {
    runtime.input().Push({type, camera.WorldToScreenPoint(Vec3(world, 0)).xy()});
  };

  std::vector<double> samples;
  samples.reserve(1 << 16);
  int frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    topUp();
    // A slide of a second across the field and back, a little lower each time.
    const int phase = frame % 64;
    const float x = -4.8f + 9.6f * std::fabs(static_cast<float>(phase - 32) / 32.0f);
    const float y = 6.0f - static_cast<float>((frame / 64) % 12);
    if (phase == 0)
      push(InputEvent::Type::PointerDown, {x, y});
    else if (phase == 63)
      push(InputEvent::Type::PointerUp, {x, y});
    else
      push(InputEvent::Type::PointerMove, {x, y});
    ++frame;
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    runtime.Frame();
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(samples.begin(), samples.end());
  auto at = [&](double q) {
    return samples.empty() ? 0.0 : samples[static_cast<size_t>(q * (samples.size() - 1))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["zombies"] = static_cast<double>(densest.codes.size());
  state.counters["kills"] = player.kills;
  state.SetLabel("level " + std::to_string(densest.totalLevel) + " wave " +
                 std::to_string(densest.wave + 1));
}
BENCHMARK(BM_LevelFrame)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(6000)
    ->Arg(12)
    ->Arg(24)
    ->Arg(48)
    ->Arg(1000);

}  // namespace
}  // namespace ht

BENCHMARK_MAIN();
