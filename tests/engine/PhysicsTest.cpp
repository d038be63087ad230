#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/physics/Physics2D.h"

namespace ht {
namespace {

std::vector<std::string> g_events;

// Logs "<own object>.<Enter|Stay|Exit>:<other object>" (`who` in place of the object).
class ContactLog : public BehaviourOf<ContactLog> {
 public:
  std::string who;
  void OnTriggerEnter2D(Collider2D& c) override { Add("Enter", c); }
  void OnTriggerStay2D(Collider2D& c) override { Add("Stay", c); }
  void OnTriggerExit2D(Collider2D& c) override { Add("Exit", c); }
  void OnDisable() override { g_events.push_back(gameObject().name + ".OnDisable"); }

 private:
  void Add(const char* what, Collider2D& c) {
    g_events.push_back((who.empty() ? gameObject().name : who) + "." + what + ":" +
                       c.gameObject().name);
  }
};

// Moves its object by `step` every frame.
class Mover : public BehaviourOf<Mover> {
 public:
  Vec3 step;
  void Update() override { transform().Translate(step); }
};

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_events.clear();
    Log::SetEcho(false);
  }

  template <class C>
  C& Place(const std::string& name, Vec3 at, bool log = true) {
    GameObject& o = rt.CreateObject(name);
    o.transform().SetPosition(at);
    if (log) o.AddComponent<ContactLog>();
    return o.AddComponent<C>();
  }
  BoxCollider2D& Box(const std::string& name, Vec3 at, Vec2 size = {1, 1}) {
    BoxCollider2D& b = Place<BoxCollider2D>(name, at);
    b.size = size;
    return b;
  }
  CircleCollider2D& Circle(const std::string& name, Vec3 at, float radius = 0.5f) {
    CircleCollider2D& c = Place<CircleCollider2D>(name, at);
    c.radius = radius;
    return c;
  }
  std::vector<std::string> Take() { return std::exchange(g_events, {}); }

  Runtime rt;
};

using Events = std::vector<std::string>;

TEST_F(PhysicsTest, MovingBoxEntersStaysAndLeavesACircle) {
  BoxCollider2D& box = Box("Box", {-2, 0, 0});
  box.gameObject().AddComponent<Mover>().step = {0.5f, 0, 0};
  Circle("Ball", {0, 0, 0});
  // Box right edge: -1.5 + 0.5 per frame; the ball spans -0.5..0.5. Touching counts.
  rt.Frame();  // box at -1.5: edge -1.0
  EXPECT_EQ(Take(), Events{});
  rt.Frame();  // -1.0: edge -0.5, touching
  EXPECT_EQ(Take(), (Events{"Box.Enter:Ball", "Ball.Enter:Box"}));
  rt.RunFrames(3);  // -0.5, 0, 0.5
  EXPECT_EQ(Take(), (Events{"Box.Stay:Ball", "Ball.Stay:Box", "Box.Stay:Ball", "Ball.Stay:Box",
                            "Box.Stay:Ball", "Ball.Stay:Box"}));
  EXPECT_TRUE(rt.physics().IsTouching(box, *rt.Find("Ball")->GetComponent<Collider2D>()));
  rt.Frame();  // 1.0: left edge 0.5, still touching
  Take();
  rt.Frame();  // 1.5: apart
  EXPECT_EQ(Take(), (Events{"Box.Exit:Ball", "Ball.Exit:Box"}));
  EXPECT_EQ(rt.physics().contactCount(), 0u);
}

TEST_F(PhysicsTest, LeavingEndsContactsAtOnceOnBothSides) {
  struct Case {
    const char* how;
    void (*leave)(Runtime&, GameObject&);
    Events expected;
  };
  const Case cases[] = {
      {"collider disabled",
       [](Runtime&, GameObject& o) { o.GetComponent<Collider2D>()->SetEnabled(false); },
       {"A.Exit:B", "B.Exit:A"}},
      // The object's own logger comes before its collider, so it is already disabled.
      {"object deactivated",
       [](Runtime&, GameObject& o) { o.SetActive(false); },
       {"A.OnDisable", "B.Exit:A"}},
      {"object destroyed",
       [](Runtime& r, GameObject& o) {
         r.Destroy(o);
         r.Frame();
       },
       {"A.Stay:B", "B.Stay:A", "A.OnDisable", "B.Exit:A"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Runtime local;
    GameObject& a = local.CreateObject("A");
    a.AddComponent<ContactLog>();
    a.AddComponent<BoxCollider2D>();
    GameObject& b = local.CreateObject("B");
    b.AddComponent<ContactLog>();
    b.AddComponent<CircleCollider2D>();
    local.Frame();
    g_events.clear();
    c.leave(local, a);
    EXPECT_EQ(Take(), c.expected);
    EXPECT_EQ(local.physics().contactCount(), 0u);
    local.RunFrames(2);
    EXPECT_EQ(Take(), Events{}) << "no second exit and no stale contact";
  }
}

TEST_F(PhysicsTest, LeavingSideBehavioursAfterTheColliderStillHearTheExit) {
  GameObject& a = rt.CreateObject("A");
  a.AddComponent<BoxCollider2D>();
  a.AddComponent<ContactLog>();  // after the collider: not yet disabled when it leaves
  Circle("B", {0, 0, 0});
  rt.Frame();
  Take();
  a.SetActive(false);
  EXPECT_EQ(Take(), (Events{"A.Exit:B", "B.Exit:A", "A.OnDisable"}));
  a.SetActive(true);
  rt.Frame();
  // Back on, A registers anew, so it now comes after B.
  EXPECT_EQ(Take(), (Events{"B.Enter:A", "A.Enter:B"}));
}

TEST_F(PhysicsTest, EdgeChainSetAtRunTimeTouchesACircle) {
  CircleCollider2D& ball = Circle("Ball", {0, 2, 0});
  GameObject& trail = rt.CreateObject("Trail");
  trail.AddComponent<ContactLog>();
  EdgeCollider2D& edge = trail.AddComponent<EdgeCollider2D>();
  edge.SetPoints({{-3, 0}, {-2, 0}});
  rt.Frame();
  EXPECT_EQ(Take(), Events{});
  // The chain grows towards the ball; its new segment passes through it.
  edge.SetPoints({{-3, 0}, {-2, 0}, {0, 2}, {1, 5}});
  rt.Frame();
  EXPECT_EQ(Take(), (Events{"Ball.Enter:Trail", "Trail.Enter:Ball"}));
  // Oldest points eaten: the remaining segment lies far above the ball.
  edge.SetPoints({{1, 5}, {2, 6}});
  rt.Frame();
  EXPECT_EQ(Take(), (Events{"Ball.Exit:Trail", "Trail.Exit:Ball"}));
  // A chain wholly inside a big circle touches it; a one-point chain touches nothing.
  ball.radius = 10;
  rt.Frame();
  EXPECT_EQ(Take(), (Events{"Ball.Enter:Trail", "Trail.Enter:Ball"}));
  edge.SetPoints({{0, 2}});
  rt.Frame();
  EXPECT_EQ(Take(), (Events{"Ball.Exit:Trail", "Trail.Exit:Ball"}));
}

TEST_F(PhysicsTest, ShapeTestsFollowRotationScaleAndOffset) {
  // A 2x2 box turned 45 degrees: its corner reaches 1.414 along X, its flat side is gone
  // from the AABB corner region near (1, 1).
  BoxCollider2D& box = Box("Box", {0, 0, 0}, {2, 2});
  box.gameObject().transform().SetRotation(45);
  struct Probe {
    const char* what;
    Vec2 circleAt;
    float radius;
    bool touches;
  };
  const Probe probes[] = {
      {"inside the AABB corner but off the turned box", {1.0f, 1.0f}, 0.2f, false},
      {"at the turned corner", {1.55f, 0}, 0.2f, true},
      {"past the turned corner", {1.7f, 0}, 0.2f, false},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.what);
    GameObject& o = rt.CreateObject("Probe");
    o.transform().SetPosition({p.circleAt, 0});
    o.AddComponent<CircleCollider2D>().radius = p.radius;
    rt.Frame();
    EXPECT_EQ(rt.physics().IsTouching(box, *o.GetComponent<Collider2D>()), p.touches);
    rt.Destroy(o);
    rt.Frame();
  }
  // Two turned boxes: a box under a scaled, turned parent, with an offset.
  GameObject& parent = rt.CreateObject("Parent");
  parent.transform().SetPosition({5, 0, 0});
  parent.transform().SetRotation(90);
  parent.transform().SetLocalScale({2, 2, 1});
  GameObject& child = rt.CreateObject("Child", &parent.transform());
  BoxCollider2D& small = child.AddComponent<BoxCollider2D>();
  small.size = {0.5f, 0.5f};
  small.offset = {1, 0};  // local +X of a 90-degree parent is world +Y, times 2
  EXPECT_NEAR(small.bounds().min.x, 4.5f, 1e-4);
  EXPECT_NEAR(small.bounds().min.y, 1.5f, 1e-4);
  EXPECT_TRUE(small.OverlapPoint({5, 2}));
  EXPECT_FALSE(small.OverlapPoint({7, 0}));
  BoxCollider2D& diamond = Box("Diamond", {5.0f, 3.6f, 0}, {1, 1});
  diamond.gameObject().transform().SetRotation(45);  // bottom corner at 3.6 - 0.707 = 2.89
  rt.Frame();
  EXPECT_FALSE(rt.physics().IsTouching(small, diamond)) << "box top at 2.5";
  diamond.gameObject().transform().SetPosition({5.0f, 3.1f, 0});
  rt.Frame();
  EXPECT_TRUE(rt.physics().IsTouching(small, diamond));
}

// Shapes are reused while no transform above them moved, and the sweep keeps its order from
// step to step. Whatever moves (a collider, a parent that turns and grows, a radius set from
// code, colliders switched off and on, objects moved to another parent), the open contacts
// must be exactly the pairs of circles that overlap now.
TEST_F(PhysicsTest, ContactsFollowEveryKindOfMoveOfShapesKeptBetweenSteps) {
  std::vector<GameObject*> parents;
  auto named = [](char letter, int i) {
    std::string name(1, letter);
    name += std::to_string(i);
    return name;
  };
  for (int i = 0; i < 3; ++i) parents.push_back(&rt.CreateObject(named('P', i)));
  std::vector<CircleCollider2D*> circles;
  for (int i = 0; i < 24; ++i) {
    GameObject& o = rt.CreateObject(named('C', i), &parents[i % 3]->transform());
    o.transform().SetLocalPosition({static_cast<float>(i % 6) - 3, static_cast<float>(i / 6), 0});
    CircleCollider2D& c = o.AddComponent<CircleCollider2D>();
    c.radius = 0.4f;
    circles.push_back(&c);
  }
  uint32_t state = 99;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  auto f = [&](uint32_t n) { return static_cast<float>(next(n)) / 10.0f; };
  for (int frame = 0; frame < 300; ++frame) {
    for (int k = 0; k < 4; ++k) {
      CircleCollider2D& c = *circles[next(24)];
      Transform& t = c.gameObject().transform();
      switch (next(6)) {
        case 0:
          t.SetLocalPosition(t.localPosition() + Vec3(f(5) - 0.2f, f(5) - 0.2f, 0));
          break;
        case 1: {
          Transform& p = parents[next(3)]->transform();
          p.SetLocalRotation(p.localRotation() + f(300));
          p.SetLocalScale({0.5f + f(10), 0.5f + f(10), 1});
          p.SetLocalPosition({f(20) - 1, f(20) - 1, 0});
          break;
        }
        case 2:
          c.radius = 0.2f + f(6);
          break;
        case 3:
          c.SetEnabled(!c.enabled());
          break;
        case 4:
          t.SetParent(&parents[next(3)]->transform(), next(2) == 0);
          break;
        case 5:
          t.SetLocalPosition({f(60) - 3, f(60) - 3, 0});  // a jump across the sweep
          break;
      }
    }
    rt.Frame();
    for (size_t a = 0; a < circles.size(); ++a)
      for (size_t b = a + 1; b < circles.size(); ++b) {
        const CircleCollider2D& x = *circles[a];
        const CircleCollider2D& y = *circles[b];
        auto reach = [](const CircleCollider2D& c) {
          const Vec3 s = c.transform().lossyScale();
          return c.radius * std::max(std::fabs(s.x), std::fabs(s.y));
        };
        const Vec2 d = x.transform().position().xy() - y.transform().position().xy();
        const float gap = d.Length() - reach(x) - reach(y);
        if (std::fabs(gap) < 1e-3f) continue;  // too close to call in floats
        const bool overlap = x.enabled() && y.enabled() && gap < 0;
        ASSERT_EQ(rt.physics().IsTouching(x, y), overlap)
            << "frame " << frame << ": " << a << "-" << b;
      }
  }
}

TEST_F(PhysicsTest, PointQueryPicksTopmostByDepthThenLaterRegistration) {
  BoxCollider2D& back = Box("Back", {0, 0, 5});
  BoxCollider2D& front = Box("Front", {0, 0, -1});
  BoxCollider2D& sameDepth = Box("Later", {0.2f, 0, -1});
  Physics2D& physics = rt.physics();
  EXPECT_EQ(physics.OverlapPoint({0.1f, 0.1f}), &sameDepth);
  EXPECT_EQ(physics.OverlapPointAll({0.1f, 0.1f}),
            (std::vector<Collider2D*>{&sameDepth, &front, &back}));
  sameDepth.SetEnabled(false);
  EXPECT_EQ(physics.OverlapPoint({0.1f, 0.1f}), &front);
  front.gameObject().SetActive(false);
  EXPECT_EQ(physics.OverlapPointAll({0.1f, 0.1f}), (std::vector<Collider2D*>{&back}));
  // Re-enabled, it registers anew and so wins ties as the latest.
  sameDepth.SetEnabled(true);
  front.gameObject().SetActive(true);
  EXPECT_EQ(physics.OverlapPointAll({0.1f, 0.1f}),
            (std::vector<Collider2D*>{&front, &sameDepth, &back}));
  EXPECT_EQ(physics.OverlapPoint({3, 3}), nullptr);
}

// Does something to the other side when a contact begins.
class Meddler : public BehaviourOf<Meddler> {
 public:
  enum class Act {
    DestroyOther,
    DisableOther,
    DestroySelfCollider,
    SpawnAndDisableSelf,
    LoadScene
  };
  Act act = Act::DestroyOther;
  void OnTriggerEnter2D(Collider2D& other) override {
    g_events.push_back(gameObject().name + ".Enter:" + other.gameObject().name);
    Runtime& rt = Runtime::Current();
    switch (act) {
      case Act::DestroyOther:
        rt.Destroy(other.gameObject());
        break;
      case Act::DisableOther:
        other.SetEnabled(false);
        break;
      case Act::DestroySelfCollider:
        rt.Destroy(*gameObject().GetComponent<Collider2D>());
        break;
      case Act::SpawnAndDisableSelf: {
        GameObject& spawned = rt.CreateObject("Spawned");
        spawned.AddComponent<ContactLog>();
        spawned.AddComponent<CircleCollider2D>().radius = 2;
        gameObject().SetActive(false);
        break;
      }
      case Act::LoadScene:
        rt.LoadSceneNow("Empty");
        break;
    }
  }
  void OnTriggerExit2D(Collider2D& other) override {
    g_events.push_back(gameObject().name + ".Exit:" + other.gameObject().name);
  }
};

TEST_F(PhysicsTest, HooksThatChangeCollidersMidStepAreSafe) {
  struct Case {
    Meddler::Act act;
    Events firstFrame;
    Events secondFrame;
    bool witness = false;  // a logger "W" on M after its collider
  };
  const Case cases[] = {
      // Destruction waits for the structure phase, whose OnDisable ends the contacts.
      {Meddler::Act::DestroyOther,
       {"M.Enter:B", "B.Enter:M", "M.Enter:C", "C.Enter:M", "B.OnDisable", "M.Exit:B",
        "C.OnDisable", "M.Exit:C"},
       {}},
      // Each contact ends inside M's first enter hook: B, C and W (after M's collider) never
      // heard the enter, so they hear no exit either.
      {Meddler::Act::DisableOther, {"M.Enter:B", "M.Exit:B", "M.Enter:C", "M.Exit:C"}, {}, true},
      // The same with M's own collider; the contact with C never opens.
      {Meddler::Act::DestroySelfCollider, {"M.Enter:B", "M.Exit:B"}, {}, true},
      // M leaves mid-step (its only logger is already disabled); the spawned collider joins
      // the next step.
      {Meddler::Act::SpawnAndDisableSelf,
       {"M.Enter:B"},
       {"B.Enter:Spawned", "Spawned.Enter:B", "C.Enter:Spawned", "Spawned.Enter:C"}},
      // Everything is freed inside the hook; the step must not touch it again.
      {Meddler::Act::LoadScene, {"M.Enter:B", "B.OnDisable", "C.OnDisable"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.act));
    g_events.clear();
    Runtime local;
    local.SetSceneBuilder([](Runtime&, const std::string&) { return true; });
    GameObject& m = local.CreateObject("M");
    m.AddComponent<Meddler>().act = c.act;
    m.AddComponent<BoxCollider2D>().size = {3, 1};
    if (c.witness) m.AddComponent<ContactLog>().who = "W";
    // B and C lie under M's ends, apart from each other.
    for (const char* name : {"B", "C"}) {
      GameObject& o = local.CreateObject(name);
      o.transform().SetPosition({name[0] == 'B' ? -1.0f : 1.0f, 0, 0});
      o.AddComponent<ContactLog>();
      o.AddComponent<CircleCollider2D>().radius = 0.4f;
    }
    local.Frame();
    EXPECT_EQ(Take(), c.firstFrame);
    local.Frame();
    EXPECT_EQ(Take(), c.secondFrame);
  }
}

TEST_F(PhysicsTest, CollidersOnOneObjectNeverTouchAndClearIsSilent) {
  GameObject& o = rt.CreateObject("O");
  o.AddComponent<ContactLog>();
  o.AddComponent<BoxCollider2D>();
  o.AddComponent<CircleCollider2D>();
  rt.Frame();
  EXPECT_EQ(Take(), Events{});
  Circle("Other", {0, 0, 0});
  rt.Frame();
  EXPECT_EQ(Take().size(), 4u) << "two contacts, each heard on both objects";
  rt.physics().Clear();
  EXPECT_EQ(rt.physics().contactCount(), 0u);
  EXPECT_EQ(Take(), Events{});
}

TEST_F(PhysicsTest, DataFilesConfigureTheShapes) {
  RegisterEngineComponents();
  ComponentRegistry& registry = ComponentRegistry::Get();
  auto box = registry.Create("BoxCollider2D");
  auto circle = registry.Create("CircleCollider2D");
  auto edge = registry.Create("EdgeCollider2D");
  ASSERT_TRUE(box && circle && edge);
  Properties p("test.scene:3");
  p.Set("size", "2 0.5");
  p.Set("offset", "0 1");
  p.Set("radius", "0.25");
  p.Set("points", "0 0 1 1 2 0");
  box->Configure(p);
  circle->Configure(p);
  edge->Configure(p);
  EXPECT_EQ(static_cast<BoxCollider2D&>(*box).size, (Vec2{2, 0.5f}));
  EXPECT_EQ(static_cast<BoxCollider2D&>(*box).offset, (Vec2{0, 1}));
  EXPECT_FLOAT_EQ(static_cast<CircleCollider2D&>(*circle).radius, 0.25f);
  EXPECT_EQ(static_cast<EdgeCollider2D&>(*edge).points(),
            (std::vector<Vec2>{{0, 0}, {1, 1}, {2, 0}}));

  Log::Clear();
  Properties bad("test.scene:9");
  bad.Set("points", "0 0 1");
  edge->Configure(bad);
  EXPECT_TRUE(Log::Contains("test.scene:9"));
  EXPECT_EQ(static_cast<EdgeCollider2D&>(*edge).pointCount(), 3) << "a bad chain keeps the old one";
}

}  // namespace
}  // namespace ht
