/*
 * Runs a small world driven by random draws and compares the positions it records: equal seeds
 * must give equal traces, different seeds different ones. Trace builds a fresh Runtime per run,
 * and all wanderers append to one shared vector, so update order shows in it too. A second test
 * checks the bounds of the random ranges.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"

namespace ht {
namespace {

// Wanders by random steps and spawns copies of itself at random moments, so any hidden
// source of variation (order, time, draws) shows up in the trace.
class Wanderer : public BehaviourOf<Wanderer> {
 public:
  std::vector<float>* trace = nullptr;
  void Start() override { StartCoroutine(Spawner()); }
  void Update() override {
    Vec3 p = transform().position();
    p.x += Random::Range(-1.0f, 1.0f) * Time::deltaTime();
    transform().SetPosition(p);
    trace->push_back(p.x);
  }
  Routine Spawner() {
    for (int i = 0; i < 3; ++i) {
      co_await WaitForSeconds(Random::Range(0.1f, 0.5f));
      // The integer range leaves out its upper end, so this draws 0 or 1 and spawns about half the
      // time.
      if (Random::Range(0, 2) == 0) {
        GameObject& o = Runtime::Current().CreateObject("child");
        o.AddComponent<Wanderer>().trace = trace;
      }
    }
  }
};

std::vector<float> Trace(uint64_t seed) {
  Log::SetEcho(false);
  // Declared before the runtime so that it is destroyed after it: the wanderers hold pointers to
  // this vector.
  std::vector<float> trace;
  Runtime rt;
  Random::Seed(seed);
  rt.CreateObject("root").AddComponent<Wanderer>().trace = &trace;
  rt.RunFrames(120);
  return trace;
}

TEST(Determinism, SameSeedSameFramesOtherSeedOtherFrames) {
  const std::vector<float> a = Trace(42);
  EXPECT_EQ(a, Trace(42));
  EXPECT_NE(a, Trace(43));
  // The root alone records one value per frame, 120 in all, so anything above that came from a
  // child.
  EXPECT_GT(a.size(), 120u) << "the run should have spawned wanderers";
}

TEST(Determinism, RandomRangesHoldTheirBounds) {
  Random::Seed(5);
  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 10000; ++i) {
    const int v = Random::Range(0, 6);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 6);
    sawLow |= v == 0;
    sawHigh |= v == 5;
    const float f = Random::Range(-4.5f, 4.5f);
    ASSERT_GE(f, -4.5f);
    ASSERT_LE(f, 4.5f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Random::Range(3, 3), 3) << "an empty range gives its start";
}

}  // namespace
}  // namespace ht
