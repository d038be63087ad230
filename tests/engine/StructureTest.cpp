// Structural changes made from inside hooks: destruction, reparenting, scene loads,
// teardown. Each case once freed memory that was still in use or skipped a hook.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Singleton.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace ht {
namespace {

struct Nop : BehaviourOf<Nop> {};

// Asks for a second destruction while its own is still under way. A null other makes the hook do
// nothing.
struct DestroyOnDestroy : BehaviourOf<DestroyOnDestroy> {
  GameObject* other = nullptr;
  void OnDestroy() override {
    if (other) Runtime::Current().Destroy(*other);
  }
};

struct CreateOnDestroy : BehaviourOf<CreateOnDestroy> {
  void OnDestroy() override { Runtime::Current().CreateObject("effect"); }
};

// The done flag limits this to one spawn. "brief" is created and destroyed within a single Update
// call, so its Nop is gone or marked before it has had a frame of its own.
struct SpawnAndDestroyInUpdate : BehaviourOf<SpawnAndDestroyInUpdate> {
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    GameObject& o = Runtime::Current().CreateObject("brief");
    o.AddComponent<Nop>();
    Runtime::Current().Destroy(o);
  }
};

// Passing nullptr makes the object a root, which changes the old parent's child list while
// activation may still be walking it.
struct LeaveParentOnAwake : BehaviourOf<LeaveParentOnAwake> {
  void Awake() override { transform().SetParent(nullptr); }
};

struct Manager : BehaviourOf<Manager>, Singleton<Manager> {};

struct ContactCounter : BehaviourOf<ContactCounter> {
  int enters = 0, exits = 0;
  void OnTriggerEnter2D(Collider2D&) override { ++enters; }
  void OnTriggerExit2D(Collider2D&) override { ++exits; }
};

struct DestroyInUpdate : BehaviourOf<DestroyInUpdate> {
  GameObject* target = nullptr;
  void Update() override {
    if (target) Runtime::Current().Destroy(*target);
    // Cleared after the first request, so later frames never dereference a pointer to an object
    // that is gone.
    target = nullptr;
  }
};

// The throw comes after a one-frame wait, so it surfaces when the routine is resumed and not
// inside StartCoroutine. The thrown value is an int, so a handler for std::exception alone would
// miss it.
struct Thrower : BehaviourOf<Thrower> {
  std::vector<std::string> steps;
  Routine Throws() {
    co_await NextFrame();
    throw 1;
  }
  Routine Parent() {
    co_await Throws();
    // Reached only if the awaited routine finishes normally, so an empty steps proves that Parent
    // did not resume past the await.
    steps.push_back("parent went on");
  }
};

class StructureTest : public ::testing::Test {
 protected:
  void SetUp() override { Log::SetEcho(false); }
};

TEST_F(StructureTest, ParentAndChildDestroyedTogether) {
  Runtime rt;
  GameObject& p = rt.CreateObject("P");
  GameObject& c = rt.CreateObject("C", &p.transform());
  rt.Destroy(p);
  // C is already covered by its parent's destruction, so this second request must not free it
  // twice.
  rt.Destroy(c);
  rt.Frame();
  EXPECT_TRUE(rt.roots().empty());

  GameObject& p2 = rt.CreateObject("P2");
  GameObject& c2 = rt.CreateObject("C2", &p2.transform());
  // Same pair, but now the request for the child comes from the parent's OnDestroy, in the middle
  // of the parent's own destruction.
  p2.AddComponent<DestroyOnDestroy>().other = &c2;
  rt.Destroy(p2);
  rt.Frame();
  EXPECT_TRUE(rt.roots().empty());
}

TEST_F(StructureTest, BehavioursDestroyedBeforeTheirFirstFrame) {
  Runtime rt;
  rt.CreateObject("S").AddComponent<SpawnAndDestroyInUpdate>();
  GameObject& o = rt.CreateObject("O");
  o.AddComponent<Nop>().SetEnabled(false);  // waits in the start queue
  rt.Frame();
  rt.Destroy(o);
  rt.RunFrames(3);
  // Only "S" is left: "brief" was destroyed by its creator and "O" by the test.
  EXPECT_EQ(rt.roots().size(), 1u);
}

TEST_F(StructureTest, TeardownWhileOnDestroyCreatesObjects) {
  auto rt = std::make_unique<Runtime>();
  // Each of the eight hooks adds an "effect" while the runtime is being torn down. The effects
  // carry no such hook, so the creation does not feed itself.
  for (int i = 0; i < 8; ++i) rt->CreateObject("a").AddComponent<CreateOnDestroy>();
  rt.reset();
  SUCCEED() << "no use after free under the sanitizers";
}

TEST_F(StructureTest, ChildLeavingItsParentDuringActivationSkipsNoSibling) {
  Runtime rt;
  auto root = std::make_unique<GameObject>("R");
  auto a = std::make_unique<GameObject>("A");
  a->AddComponent<LeaveParentOnAwake>();
  // A goes in before B on purpose. When A leaves during its Awake, B moves from index 1 to 0, and
  // a plain index walk going on to 1 would miss it.
  root->AddChild(std::move(a));
  root->AddChild(std::make_unique<GameObject>("B"));
  GameObject& r = rt.AddRoot(std::move(root));
  ASSERT_NE(r.Find("B"), nullptr);
  EXPECT_TRUE(r.Find("B")->activeInHierarchy());
  // Searched through the runtime because A is no longer under R; it must have become a root and
  // not been lost.
  EXPECT_NE(rt.Find("A"), nullptr);
}

TEST_F(StructureTest, DestroyedBehaviourIsNoLongerTheInstance) {
  Runtime rt;
  GameObject& o = rt.CreateObject("m");
  Manager& m = o.AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &m);
  // Destroys the component, not its object, so o stays usable below. No frame runs before the
  // checks: both lookups must stop finding it at once.
  rt.Destroy(m);
  EXPECT_EQ(Manager::Instance(), nullptr);
  EXPECT_EQ(o.GetComponent<Manager>(), nullptr);
}

TEST_F(StructureTest, RuntimesEndingOutOfOrderLeaveTheLiveOneCurrent) {
  auto a = std::make_unique<Runtime>();
  auto b = std::make_unique<Runtime>();
  // The older runtime ends first. Its teardown must not clear or replace the current pointer,
  // which belongs to b by then.
  a.reset();
  EXPECT_EQ(Runtime::CurrentOrNull(), b.get());
  b.reset();
  EXPECT_EQ(Runtime::CurrentOrNull(), nullptr);
}

TEST_F(StructureTest, ARoutineEndsWhenAnAwaitedOneThrows) {
  Runtime rt;
  Thrower& t = rt.CreateObject("t").AddComponent<Thrower>();
  t.StartCoroutine(t.Parent());
  rt.RunFrames(4);
  EXPECT_TRUE(t.steps.empty());
  // Zero means that both the thrower and the routine awaiting it were removed.
  EXPECT_EQ(rt.routines().Count(), 0u);
  EXPECT_TRUE(Log::Contains("threw"));
}

TEST_F(StructureTest, ContactsAcrossASceneLoad) {
  Runtime rt;
  rt.SetSceneBuilder([](Runtime& r, const std::string&) {
    r.CreateObject("scene");
    return true;
  });
  GameObject& kept = rt.CreateObject("kept");
  kept.AddComponent<BoxCollider2D>();
  ContactCounter& counter = kept.AddComponent<ContactCounter>();
  GameObject& keptToo = rt.CreateObject("keptToo");
  keptToo.AddComponent<BoxCollider2D>();
  GameObject& leaving = rt.CreateObject("leaving");
  leaving.AddComponent<BoxCollider2D>();
  rt.DontDestroyOnLoad(kept);
  rt.DontDestroyOnLoad(keptToo);
  rt.Frame();
  // One enter for each of the other two colliders, keptToo and leaving. After the load only the
  // pair with leaving ends, giving one exit, and enters stays at 2.
  EXPECT_EQ(counter.enters, 2);
  rt.LoadScene("next");
  rt.RunFrames(2);
  EXPECT_EQ(counter.exits, 1) << "the contact with the object that left ends";
  EXPECT_EQ(counter.enters, 2) << "the kept pair's contact goes on, not begins again";
}

TEST_F(StructureTest, ASelectedButtonThatIsDestroyedIsForgotten) {
  Runtime rt;
  GameObject& canvas = rt.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& button = rt.CreateObject("B", &canvas.transform());
  button.AddComponent<UiRect>().sizeDelta = {200, 100};
  button.AddComponent<Image>();
  button.AddComponent<Button>();
  rt.input().Push({InputEvent::Type::PointerDown, {540, 960}});
  rt.Frame();
  // Released at the point of the press, one frame later, so both events land on the button and
  // select it.
  rt.input().Push({InputEvent::Type::PointerUp, {540, 960}});
  rt.Frame();
  ASSERT_EQ(rt.ui().currentSelectedGameObject(), &button);
  // The button is destroyed from an Update, so the selection has to be dropped within that same
  // frame.
  rt.CreateObject("k").AddComponent<DestroyInUpdate>().target = &button;
  rt.Frame();
  EXPECT_EQ(rt.ui().currentSelectedGameObject(), nullptr);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

struct CountDestroy : BehaviourOf<CountDestroy> {
  // Static, so it outlives the objects it counts and can be read once they are gone. It also
  // carries over between runs, so a test must reset it first.
  static inline int destroyed = 0;
  void OnDestroy() override { ++destroyed; }
};

struct CreateCountedOnDestroy : BehaviourOf<CreateCountedOnDestroy> {
  void OnDestroy() override {
    // The new object only counts its destruction and creates nothing, so unloading it too comes to
    // an end.
    Runtime::Current().CreateObject("effect").AddComponent<CountDestroy>();
  }
};

TEST_F(StructureTest, ObjectsCreatedWhileASceneUnloadsLeaveWithIt) {
  Runtime rt;
  rt.SetSceneBuilder([](Runtime& r, const std::string& name) {
    // "two" builds an empty scene, so any root found after the second load must be left over from
    // the first.
    if (name == "one") r.CreateObject("a").AddComponent<CreateCountedOnDestroy>();
    return true;
  });
  ASSERT_TRUE(rt.LoadSceneNow("one"));
  CountDestroy::destroyed = 0;
  ASSERT_TRUE(rt.LoadSceneNow("two"));
  // The single "a" creates one effect as it unloads, and that effect must be destroyed in the same
  // load: 0 would mean it leaked into "two".
  EXPECT_EQ(CountDestroy::destroyed, 1);
  EXPECT_TRUE(rt.roots().empty());
}

}  // namespace
}  // namespace ht
