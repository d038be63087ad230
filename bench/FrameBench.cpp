// One logic frame of a busy level: 500 objects moving, 200 of them with trigger colliders
// (boxes, circles and a few edge chains, many overlapping), 100 routines waiting in loops.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"
#include "engine/time/Time.h"

namespace ht {
namespace {

constexpr int kObjects = 500;
constexpr int kColliders = 200;
constexpr int kRoutines = 100;
// A portrait field about the size of the game's.
constexpr float kHalfWidth = 3.0f;
constexpr float kHalfHeight = 5.0f;

// Walks down the field, bouncing off its sides, and comes back in at the top.
class Drifter : public BehaviourOf<Drifter> {
 public:
  Vec2 velocity;
  void Update() override {
    Vec3 p = transform().position();
    p.x += velocity.x * Time::deltaTime();
    p.y += velocity.y * Time::deltaTime();
    if (p.x < -kHalfWidth) velocity.x = std::fabs(velocity.x);
    if (p.x > kHalfWidth) velocity.x = -std::fabs(velocity.x);
    if (p.y < -kHalfHeight) p.y += 2 * kHalfHeight;
    transform().SetPosition(p);
  }
};

// Counts its contacts, as a zombie's hit rules would look at each one.
class Toucher : public BehaviourOf<Toucher> {
 public:
  int touches = 0;
  void OnTriggerEnter2D(Collider2D& c) override { touches += c.gameObject().CompareTag("Enemy"); }
  void OnTriggerStay2D(Collider2D&) override { ++touches; }
  void OnTriggerExit2D(Collider2D&) override { --touches; }
};

// A routine that waits a short time in a loop, like a zombie's step timer.
class Ticker : public BehaviourOf<Ticker> {
 public:
  int ticks = 0;
  void Start() override { StartCoroutine(Loop()); }

 private:
  Routine Loop() {
    for (;;) {
      co_await WaitForSeconds(0.05f + 0.01f * static_cast<float>(ticks % 3));
      ++ticks;
    }
  }
};

void BuildLevel(Runtime& rt) {
  Random::Seed(7);
  for (int i = 0; i < kObjects; ++i) {
    GameObject& o = rt.CreateObject("Zombie" + std::to_string(i));
    o.tag = "Enemy";
    o.transform().SetPosition({Random::Range(-kHalfWidth, kHalfWidth),
                               Random::Range(-kHalfHeight, kHalfHeight),
                               Random::Range(-1.0f, 1.0f)});
    o.AddComponent<Drifter>().velocity = {Random::Range(-1.0f, 1.0f), Random::Range(-2.0f, -0.2f)};
    if (i < kColliders) {
      o.AddComponent<Toucher>();
      if (i % 10 == 0) {
        // A short trail, like a Fire Touch chain.
        std::vector<Vec2> chain;
        for (int k = 0; k < 8; ++k) chain.push_back({0.5f * k, 0.3f * (k % 2)});
        o.AddComponent<EdgeCollider2D>().SetPoints(std::move(chain));
      } else if (i % 2 == 0) {
        o.AddComponent<BoxCollider2D>().size = {0.5f, 0.7f};
      } else {
        o.AddComponent<CircleCollider2D>().radius = 0.3f;
      }
    }
    if (i >= kObjects - kRoutines) o.AddComponent<Ticker>();
  }
  rt.RunFrames(3);  // past every Start
}

void BM_Frame(benchmark::State& state) {
  Log::SetEcho(false);
  Runtime rt;
  BuildLevel(rt);
  for (auto _ : state) rt.Frame();
  state.counters["contacts"] = static_cast<double>(rt.physics().contactCount());
  state.counters["routines"] = static_cast<double>(rt.routines().Count());
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

// The contacts phase alone, everything else standing still.
void BM_ContactsPhase(benchmark::State& state) {
  Log::SetEcho(false);
  Runtime rt;
  BuildLevel(rt);
  for (auto _ : state) rt.physics().Step();
  state.counters["contacts"] = static_cast<double>(rt.physics().contactCount());
}
BENCHMARK(BM_ContactsPhase)->Unit(benchmark::kMicrosecond);

// A tap: the collider under a point.
void BM_PointQuery(benchmark::State& state) {
  Log::SetEcho(false);
  Runtime rt;
  BuildLevel(rt);
  float x = -kHalfWidth;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rt.physics().OverlapPoint({x, 0}));
    x = x > kHalfWidth ? -kHalfWidth : x + 0.01f;
  }
}
BENCHMARK(BM_PointQuery)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ht

BENCHMARK_MAIN();
