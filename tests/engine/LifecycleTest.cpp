/*
 * Pins down when the runtime calls a behaviour's hooks: on creation, activation, each frame,
 * messages, scene loads, app pause and destruction. Recorder behaviours append a line per hook to
 * one shared list, and each test compares that list with the exact expected order. The fixture
 * empties the list before every test, and tests often empty it again after their setup so that
 * only the step under study remains.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Singleton.h"
#include "engine/physics/BoxCollider2D.h"

namespace ht {
namespace {

std::vector<std::string> g_events;

class Recorder : public BehaviourOf<Recorder> {
 public:
  // The id goes in front of every recorded line, so several recorders can share the list and still
  // be told apart. Ping and Take are exposed so that SendMessage can reach them by name.
  explicit Recorder(std::string id = "r") : id(std::move(id)) {
    Expose("Ping", &Recorder::Ping);
    Expose("Take", &Recorder::Take);
  }
  std::string id;
  void Awake() override { g_events.push_back(id + ".Awake"); }
  void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
  void Start() override { g_events.push_back(id + ".Start"); }
  void Update() override { g_events.push_back(id + ".Update"); }
  void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
  void OnApplicationPause(bool p) override { g_events.push_back(id + (p ? ".Pause" : ".Resume")); }
  void OnTriggerEnter2D(Collider2D&) override { g_events.push_back(id + ".Enter"); }
  void Ping() { g_events.push_back(id + ".Ping"); }
  void Take(int v) { g_events.push_back(id + ".Take" + std::to_string(v)); }
};

// Exposes no operations, which also makes it the behaviour that messages must pass over.
class Manager : public BehaviourOf<Manager>, public Singleton<Manager> {};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    Log::SetEcho(false);
  }
  Runtime rt;
};

TEST_F(LifecycleTest, HooksRunInOrderAcrossFramesAndDestruction) {
  GameObject& o = rt.CreateObject("A");
  o.AddComponent<Recorder>("a");
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
  rt.Frame();
  rt.Frame();
  // Both hooks run inside these calls, without waiting for a frame. Start does not run a second
  // time after the object comes back.
  o.SetActive(false);
  o.SetActive(true);
  // The object is still live for the coming frame: it gets one more Update before OnDisable and
  // OnDestroy.
  rt.Destroy(o);
  EXPECT_EQ(rt.roots().size(), 1u) << "destruction waits for the end of the frame";
  rt.Frame();
  EXPECT_TRUE(rt.roots().empty());
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update",
                                                "a.Update", "a.OnDisable", "a.OnEnable", "a.Update",
                                                "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakensWhenFirstActivated) {
  // Made outside the runtime, so adding the recorder runs no hook. The copy takes over the
  // inactive state along with the id.
  auto tmpl = std::make_unique<GameObject>("T");
  tmpl->AddComponent<Recorder>("t");
  tmpl->SetActive(false);
  GameObject& copy = rt.Instantiate(*tmpl);
  rt.Frame();
  EXPECT_TRUE(g_events.empty()) << "a template and an inactive copy get no hooks";
  // Awake and OnEnable run here at once; Start waits for the next frame, just ahead of the first
  // Update.
  copy.SetActive(true);
  rt.Frame();
  EXPECT_EQ(g_events, (std::vector<std::string>{"t.Awake", "t.OnEnable", "t.Start", "t.Update"}));
}

TEST_F(LifecycleTest, CopiesKeepChildrenAndSettings) {
  auto tmpl = std::make_unique<GameObject>("Zombie");
  tmpl->tag = "Enemy";
  tmpl->AddComponent<Recorder>("z");
  auto child = std::make_unique<GameObject>("Body");
  child->transform().SetLocalPosition({0, 1, 0});
  auto grandchild = std::make_unique<GameObject>("Text");
  child->AddChild(std::move(grandchild));
  tmpl->AddChild(std::move(child));

  GameObject& copy = rt.Instantiate(*tmpl, Vec3{2, 3, 0});
  EXPECT_EQ(copy.tag, "Enemy");
  ASSERT_NE(copy.Find("Body/Text"), nullptr);
  // The given position goes to the copy's root and the child keeps its local offset: (2, 3) + (0,
  // 1) = (2, 4).
  EXPECT_EQ(copy.Find("Body")->transform().position(), (Vec3{2, 4, 0}));
  EXPECT_EQ(copy.GetComponent<Recorder>()->id, "z");
  EXPECT_NE(copy.GetComponent<Recorder>(), tmpl->GetComponent<Recorder>());
}

TEST_F(LifecycleTest, MessagesReachOnlyBehavioursWithTheOperation) {
  GameObject& o = rt.CreateObject("A");
  o.AddComponent<Recorder>("a");
  o.AddComponent<Manager>();
  g_events.clear();
  EXPECT_TRUE(o.SendMessage("Ping"));
  EXPECT_TRUE(o.SendMessage("Take", 7));
  EXPECT_FALSE(o.SendMessage("NoSuchOperation"));
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Ping", "a.Take7"}));
}

TEST_F(LifecycleTest, SingletonFindsCachesAndForgets) {
  // Looked up before any Manager exists: this null must not be remembered, or the next lookup
  // would miss the new one.
  EXPECT_EQ(Manager::Instance(), nullptr);
  GameObject& o = rt.CreateObject("M");
  Manager& m = o.AddComponent<Manager>();
  EXPECT_EQ(Manager::Instance(), &m);
  rt.Destroy(o);
  rt.Frame();
  // The cached pointer has to be dropped with the object; otherwise it would dangle here.
  EXPECT_EQ(Manager::Instance(), nullptr);
}

TEST_F(LifecycleTest, TransformsComposeAndReparentKeepsWorldPosition) {
  GameObject& parent = rt.CreateObject("P");
  parent.transform().SetLocalPosition({1, 0, 0});
  parent.transform().SetLocalRotation(90);
  parent.transform().SetLocalScale({2, 2, 1});
  GameObject& child = rt.CreateObject("C", &parent.transform());
  child.transform().SetLocalPosition({1, 0, 0});
  // Scale first, then rotation, then position: (1, 0) doubles to (2, 0), turns by 90 degrees to
  // (0, 2) and moves by (1, 0) to (1, 2).
  const Vec3 w = child.transform().position();
  EXPECT_NEAR(w.x, 1, 1e-5);
  EXPECT_NEAR(w.y, 2, 1e-5);
  child.transform().SetParent(nullptr);
  // Without a parent, local and world position are the same, so the local y takes on the world
  // value 2.
  EXPECT_NEAR(child.transform().localPosition().y, 2, 1e-5);
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_EQ(rt.Find("C"), &child);
}

TEST_F(LifecycleTest, SceneLoadKeepsPersistentObjectsOnly) {
  rt.SetSceneBuilder([](Runtime& r, const std::string& name) {
    // The object is named after the scene, so "One" yields OneRoot with a recorder called "One".
    r.CreateObject(name + "Root").AddComponent<Recorder>(name);
    return true;
  });
  ASSERT_TRUE(rt.LoadSceneNow("One"));
  GameObject& keep = rt.CreateObject("Keep");
  keep.AddComponent<Recorder>("keep");
  rt.DontDestroyOnLoad(keep);
  rt.Frame();
  g_events.clear();
  rt.LoadScene("Two");
  EXPECT_NE(rt.Find("OneRoot"), nullptr) << "the load waits for the end of the frame";
  rt.Frame();
  EXPECT_EQ(rt.sceneName(), "Two");
  EXPECT_EQ(rt.Find("OneRoot"), nullptr);
  EXPECT_NE(rt.Find("Keep"), nullptr);
  EXPECT_NE(rt.Find("TwoRoot"), nullptr);
  // The old scene gets its last Update, is torn down, and only then is the new one built. Two has
  // no Start yet because the load came at the end of the frame.
  EXPECT_EQ(g_events, (std::vector<std::string>{"One.Update", "keep.Update", "One.OnDisable",
                                                "One.OnDestroy", "Two.Awake", "Two.OnEnable"}));
}

TEST_F(LifecycleTest, AppPauseReachesLiveBehaviours) {
  rt.CreateObject("A").AddComponent<Recorder>("a");
  GameObject& off = rt.CreateObject("B");
  off.AddComponent<Recorder>("b");
  off.SetActive(false);
  GameObject& disabled = rt.CreateObject("C");
  disabled.AddComponent<Recorder>("c").SetEnabled(false);
  g_events.clear();
  rt.SendAppPause(true);
  rt.SendAppPause(false);
  // No frame has run: "a" starts before it hears the pause; "c" cannot start, so it
  // hears nothing.
  EXPECT_EQ(g_events, (std::vector<std::string>{"a.Start", "a.Pause", "a.Resume"}));
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

TEST_F(LifecycleTest, BackToBackSceneLoadsWithUnstartedBehaviours) {
  rt.SetSceneBuilder([](Runtime& r, const std::string& name) {
    r.CreateObject(name).AddComponent<Recorder>(name);
    return true;
  });
  GameObject& keep = rt.CreateObject("Keep");
  keep.AddComponent<Recorder>("keep");
  rt.DontDestroyOnLoad(keep);
  // The request is still pending when both loads run, and neither load may lose it or carry it out
  // early: keep starts and updates once more before it goes.
  rt.Destroy(keep);  // asked for before the loads: still honoured after them
  ASSERT_TRUE(rt.LoadSceneNow("One"));
  ASSERT_TRUE(rt.LoadSceneNow("Two"));
  g_events.clear();
  rt.Frame();
  // One was destroyed before any frame could start it, so it must also leave the list of
  // behaviours waiting for Start; no line of it appears.
  EXPECT_EQ(g_events, (std::vector<std::string>{"keep.Start", "Two.Start", "keep.Update",
                                                "Two.Update", "keep.OnDisable", "keep.OnDestroy"}));
  EXPECT_EQ(rt.Find("One"), nullptr);
}

}  // namespace
}  // namespace ht

namespace ht {
namespace {

// Sends a message from its Awake, before the behaviours after it on the object awoke.
class EarlySender : public BehaviourOf<EarlySender> {
 public:
  void Awake() override { gameObject().SendMessage("Ping"); }
};

// Answers a message by switching its own object off.
class SwitchOff : public BehaviourOf<SwitchOff> {
 public:
  SwitchOff() { Expose("Ping", &SwitchOff::Ping); }
  void Ping() {
    g_events.push_back("off.Ping");
    gameObject().SetActive(false);
  }
};

TEST_F(LifecycleTest, MessagesReachOnlyActiveAwakeBehaviours) {
  auto inactive = std::make_unique<GameObject>("Inactive");
  inactive->AddComponent<Recorder>("never");
  inactive->SetActive(false);
  GameObject& neverAwoken = rt.AddRoot(std::move(inactive));

  GameObject& wentOff = rt.CreateObject("WentOff");
  wentOff.AddComponent<Recorder>("wentOff");
  wentOff.SetActive(false);

  GameObject& destroyed = rt.CreateObject("Destroyed");
  // Destroys the component, not the object. No frame has run since, yet it must already refuse
  // messages.
  rt.Destroy(destroyed.AddComponent<Recorder>("destroyed"));

  GameObject& order = rt.CreateObject("Order");
  // Added before the recorder, so it gets the message first and switches the object off while
  // delivery is under way. SendMessage still returns true, since one behaviour answered.
  order.AddComponent<SwitchOff>();
  order.AddComponent<Recorder>("afterOff");

  g_events.clear();
  EXPECT_FALSE(neverAwoken.SendMessage("Ping")) << "an object that never awoke";
  EXPECT_FALSE(wentOff.SendMessage("Ping")) << "an object switched off";
  EXPECT_FALSE(destroyed.SendMessage("Ping")) << "a destroyed behaviour";
  EXPECT_TRUE(order.SendMessage("Ping"));
  EXPECT_EQ(g_events, (std::vector<std::string>{"off.Ping", "afterOff.OnDisable"}))
      << "the object went inactive on the way: the rest hear nothing";

  g_events.clear();
  GameObject& early = rt.CreateObject("Early");
  early.AddComponent<Recorder>("before");
  // Awake runs inside AddComponent, so the Ping goes out before "after" has been added, and only
  // "before" hears it.
  early.AddComponent<EarlySender>();
  early.AddComponent<Recorder>("after");
  EXPECT_EQ(g_events, (std::vector<std::string>{"before.Awake", "before.OnEnable", "before.Ping",
                                                "after.Awake", "after.OnEnable"}));
}

// Switches `target` on from a routine: the spawner's way of bringing a zombie in.
class Spawner : public BehaviourOf<Spawner> {
 public:
  GameObject* target = nullptr;
  // The target must be set before the routine resumes in the next frame, as it is used without a
  // null check.
  Routine Spawn() {
    co_await NextFrame();
    g_events.push_back("spawn");
    target->SetActive(true);
  }
};

// Starts by switching its own object off again.
class LeaveOnStart : public BehaviourOf<LeaveOnStart> {
 public:
  void Start() override {
    g_events.push_back("leave.Start");
    gameObject().SetActive(false);
  }
  // Present only to expose a wrong delivery: the test expects this line never to appear.
  void OnTriggerEnter2D(Collider2D&) override { g_events.push_back("leave.Enter"); }
};

TEST_F(LifecycleTest, AnObjectActivatedMidFrameStartsBeforeItsFirstContact) {
  // Nothing here is moved from its starting position, so all the boxes overlap as soon as they are
  // active.
  GameObject& bound = rt.CreateObject("Bound");
  bound.AddComponent<BoxCollider2D>();
  // Made inactive, as the spawner's pool is: no hook has run yet.
  auto zombieTemplate = std::make_unique<GameObject>("Zombie");
  zombieTemplate->AddComponent<BoxCollider2D>();
  zombieTemplate->AddComponent<Recorder>("z");
  zombieTemplate->SetActive(false);
  GameObject& zombie = rt.Instantiate(*zombieTemplate);
  auto leaverTemplate = std::make_unique<GameObject>("Leaver");
  leaverTemplate->AddComponent<BoxCollider2D>();
  leaverTemplate->AddComponent<LeaveOnStart>();
  leaverTemplate->SetActive(false);
  GameObject& leaver = rt.Instantiate(*leaverTemplate);

  Spawner& spawner = rt.CreateObject("Spawner").AddComponent<Spawner>();
  spawner.target = &zombie;
  spawner.StartCoroutine(spawner.Spawn());
  Spawner& second = rt.CreateObject("Spawner2").AddComponent<Spawner>();
  second.target = &leaver;
  second.StartCoroutine(second.Spawn());
  g_events.clear();

  // Each Start runs just ahead of that object's own contact rather than in one pass for all, which
  // is why z.Enter comes before leave.Start. There is no z.Update yet; the first one comes in the
  // next frame.
  rt.Frame();  // routines switch both on; contacts come in the same frame
  EXPECT_EQ(g_events, (std::vector<std::string>{"spawn", "z.Awake", "z.OnEnable", "spawn",
                                                "z.Start", "z.Enter", "leave.Start"}))
      << "Start comes before the contact; one that leaves in Start hears nothing";
  g_events.clear();
  rt.Frame();
  EXPECT_EQ(g_events, (std::vector<std::string>{"z.Update"})) << "Start ran once";
}

}  // namespace
}  // namespace ht
