/*
 * Drives coroutines and delayed calls through a Runtime frame by frame and compares the frame
 * numbers at which they ran with fixed lists. A Timer component does the recording: its routines
 * push Time::frameCount() into frames, and its by-name callbacks push into fired. A test starts
 * the work, calls Frame() or RunFrames(), then reads those vectors. The expected numbers rest on
 * 60 frames to a second, so 0.5 s is 30 frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"

namespace ht {
namespace {

class Timer : public BehaviourOf<Timer> {
 public:
  // Invoke, IsInvoking and CancelInvoke take a method by name, and these two names are the ones
  // the tests pass.
  Timer() {
    Expose("Fire", &Timer::Fire);
    Expose("Again", &Timer::Again);
  }
  std::vector<int64_t> frames;  // frame at which each step ran
  std::vector<int64_t> fired;

  Routine Wait(float seconds, bool real) {
    frames.push_back(Time::frameCount());
    if (real)
      co_await WaitForSecondsRealtime(seconds);
    else
      co_await WaitForSeconds(seconds);
    frames.push_back(Time::frameCount());
  }
  // Has no end of its own, so a test that starts it has to stop it, deactivate the object or
  // destroy it.
  Routine Steps() {
    for (;;) {
      frames.push_back(Time::frameCount());
      co_await NextFrame();
    }
  }
  Routine Inner() {
    co_await WaitForSeconds(0.5f);
    frames.push_back(Time::frameCount());
  }
  Routine Outer() {
    co_await Inner();
    co_await Inner();
    frames.push_back(-1);
  }
  Routine Instant() {
    frames.push_back(Time::frameCount());
    co_return;
  }
  Routine HandOvers() {
    co_await Instant();
    frames.push_back(Time::frameCount());
    co_await Inner();
    frames.push_back(Time::frameCount());
  }
  Routine Nest(int depth) {
    if (depth > 0)
      co_await Nest(depth - 1);
    else
      co_await NextFrame();
    ++unwound;
  }
  Routine StopsItself() {
    StopCoroutine("self");
    frames.push_back(Time::frameCount());
    co_return;
  }
  Routine Stopped() {
    co_await StopsItself();
    frames.push_back(-1);
  }
  // Counts the Nest levels that have finished; depth 0 counts too, so Nest(n) adds n + 1.
  int unwound = 0;
  void Fire() { fired.push_back(Time::frameCount()); }
  void Again() {
    fired.push_back(Time::frameCount());
    Invoke("Fire", 0.5f);
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
  Timer& Make() {
    GameObject& o = rt.CreateObject("T");
    return o.AddComponent<Timer>();
  }
  Runtime rt;
};

struct WaitCase {
  float timeScale;
  bool realTime;
  float seconds;
  int64_t expectedFrame;  // -1: never within the run
};

TEST_F(RoutineTest, WaitsLandOnTheRightFrame) {
  const WaitCase cases[] = {
      {1.0f, false, 1.0f, 60}, {0.25f, false, 1.0f, 240}, {0.0f, false, 1.0f, -1},
      {0.0f, true, 1.0f, 60},  {0.25f, true, 0.5f, 30},   {1.0f, false, 0.0f, 1},
      {1.0f, false, 0.1f, 6},
  };
  for (const WaitCase& c : cases) {
    // A Runtime per case gives each one its own clock: the time scale set for one case does not
    // carry over, and the first step is expected at frame 0.
    Runtime local;
    GameObject& o = local.CreateObject("T");
    Timer& t = o.AddComponent<Timer>();
    local.clock().SetTimeScale(c.timeScale);
    t.StartCoroutine(t.Wait(c.seconds, c.realTime));
    // The slowest case that ends needs 240 frames (1 s at scale 0.25), so 300 leaves room. At
    // scale 0 a game-time wait leaves just the first entry.
    local.RunFrames(300);
    SCOPED_TRACE(testing::Message()
                 << "scale " << c.timeScale << " real " << c.realTime << " seconds " << c.seconds);
    if (c.expectedFrame < 0) {
      EXPECT_EQ(t.frames.size(), 1u);
    } else {
      ASSERT_EQ(t.frames.size(), 2u);
      EXPECT_EQ(t.frames[0], 0) << "a routine runs at once up to its first wait";
      EXPECT_EQ(t.frames[1], c.expectedFrame);
    }
  }
}

TEST_F(RoutineTest, StopsWhenObjectGoesInactiveOrByNameOrHandle) {
  Timer& t = Make();
  RoutineHandle h = t.StartCoroutine(t.Steps());
  rt.RunFrames(3);
  EXPECT_EQ(t.frames.size(), 4u);
  t.gameObject().SetActive(false);
  rt.RunFrames(3);
  EXPECT_EQ(t.frames.size(), 4u);
  EXPECT_FALSE(rt.routines().IsRunning(h));
  t.gameObject().SetActive(true);
  rt.RunFrames(3);
  EXPECT_EQ(t.frames.size(), 4u) << "reactivation does not restart a stopped routine";

  t.StartCoroutine("steps", t.Steps());
  RoutineHandle other = t.StartCoroutine(t.Steps());
  rt.Frame();
  t.StopCoroutine("steps");
  t.StopCoroutine(other);
  const size_t before = t.frames.size();
  rt.RunFrames(3);
  EXPECT_EQ(t.frames.size(), before);
  EXPECT_EQ(rt.routines().Count(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunInsideTheirParent) {
  Timer& t = Make();
  t.StartCoroutine(t.Outer());
  rt.RunFrames(100);
  EXPECT_EQ(t.frames, (std::vector<int64_t>{30, 60, -1}));
}

TEST_F(RoutineTest, AwaitedRoutinesHandOverWithinTheSameStep) {
  Timer& t = Make();
  t.StartCoroutine(t.HandOvers());
  EXPECT_EQ(t.frames, (std::vector<int64_t>{0, 0})) << "an instant child: the parent goes on";
  rt.RunFrames(40);
  EXPECT_EQ(t.frames, (std::vector<int64_t>{0, 0, 30, 30}))
      << "the parent goes on in the frame its child ends";

  // Each hand-over returns to the scheduler, so nesting depth costs no stack.
  constexpr int kDepth = 100000;
  t.StartCoroutine(t.Nest(kDepth));
  // The innermost level waits for the next frame, so no level has finished yet; the single Frame()
  // that follows must unwind all 100001 of them.
  EXPECT_EQ(t.unwound, 0);
  rt.Frame();
  EXPECT_EQ(t.unwound, kDepth + 1);

  t.frames.clear();
  // StopCoroutine runs inside the routine's first step here, so the name must be known before that
  // step starts. The step itself still runs on to its push: 40 frames plus one make 41.
  t.StartCoroutine("self", t.Stopped());
  rt.RunFrames(2);
  EXPECT_EQ(t.frames, (std::vector<int64_t>{41})) << "stopped: the parent does not go on";
  EXPECT_EQ(rt.routines().Count(), 0u);
}

TEST_F(RoutineTest, DestroyingTheOwnerEndsItsRoutinesAndCalls) {
  Timer& t = Make();
  t.StartCoroutine(t.Steps());
  t.Invoke("Fire", 0.1f);
  rt.Destroy(t.gameObject());
  // t is not touched from here on, since its object was destroyed; the runtime's own counts are
  // read instead.
  rt.RunFrames(10);
  EXPECT_EQ(rt.routines().Count(), 0u);
  EXPECT_TRUE(rt.roots().empty());
}

TEST_F(RoutineTest, InvokeAndCancelInvoke) {
  Timer& t = Make();
  t.Invoke("Fire", 0.5f);
  t.Invoke("Again", 0.25f);
  EXPECT_TRUE(t.IsInvoking("Fire"));
  rt.RunFrames(60);
  // Again at 15; Fire at 30; the Fire that Again scheduled at 15 + 30.
  EXPECT_EQ(t.fired, (std::vector<int64_t>{15, 30, 45}));
  EXPECT_FALSE(t.IsInvoking());

  t.fired.clear();
  t.Invoke("Fire", 0.1f);
  t.Invoke("Again", 0.1f);
  t.CancelInvoke("Fire");
  EXPECT_FALSE(t.IsInvoking("Fire"));
  EXPECT_TRUE(t.IsInvoking("Again"));
  // 0.1 s is 6 frames, so after 5 the call to Again is still pending and CancelInvoke() without a
  // name has something to drop.
  rt.RunFrames(5);
  t.CancelInvoke();
  rt.RunFrames(60);
  EXPECT_TRUE(t.fired.empty());

  rt.clock().SetTimeScale(0);
  t.Invoke("Fire", 0.1f);
  rt.RunFrames(60);
  EXPECT_TRUE(t.fired.empty()) << "delayed calls run on the game clock";
}

TEST_F(RoutineTest, RepeatingInvoke) {
  Timer& t = Make();
  t.InvokeRepeating("Fire", 0.5f, 0.25f);
  // First call at 30, then one every 15 frames; frame 61 is past the third call and short of the
  // fourth at 75.
  rt.RunFrames(61);
  EXPECT_EQ(t.fired, (std::vector<int64_t>{30, 45, 60}));
}

}  // namespace
}  // namespace ht
