// A throw from game code (a failing platform service, a bug in one behaviour) ends only
// the call it came from: the runtime logs it with the behaviour's name and goes on.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"

namespace ht {
namespace {

// Throws from the one hook or operation named in `throwIn`, named as the log names it.
class Faulty : public BehaviourOf<Faulty> {
 public:
  // These names are how text reaches the methods: Ping through SendMessage, Later through Invoke,
  // OnEvent through the animation clip and Press through the button's onClick.
  Faulty() {
    Expose("Ping", &Faulty::Ping);
    Expose("Later", &Faulty::Later);
    Expose("OnEvent", &Faulty::OnEvent);
    Expose("Press", &Faulty::Press);
  }
  std::string throwIn;
  int updates = 0;

  void Awake() override { Fail("Awake"); }
  void OnEnable() override { Fail("OnEnable"); }
  void Start() override { Fail("Start"); }
  void Update() override {
    // Counted before the possible throw, so a frame whose Update fails still counts.
    ++updates;
    Fail("Update");
  }
  void OnDisable() override { Fail("OnDisable"); }
  void OnDestroy() override { Fail("OnDestroy"); }
  void OnTriggerEnter2D(Collider2D&) override { Fail("OnTriggerEnter2D"); }
  void OnTriggerStay2D(Collider2D&) override { Fail("OnTriggerStay2D"); }
  void OnTriggerExit2D(Collider2D&) override { Fail("OnTriggerExit2D"); }
  void OnApplicationPause(bool) override { Fail("OnApplicationPause"); }
  void OnApplicationQuit() override { Fail("OnApplicationQuit"); }
  void Ping() { Fail("operation \"Ping\""); }
  void Later() { Fail("operation \"Later\""); }
  void OnEvent() { Fail("operation \"OnEvent\""); }
  void Press() { Fail("operation \"Press\""); }

  Routine Steps() {
    for (;;) {
      // Waiting first means the throw comes when the routine is resumed, not during its first run
      // up to the wait.
      co_await NextFrame();
      Fail("a timed routine");
    }
  }
  Routine Waits() {
    co_await WaitUntil([this] {
      Fail("a timed routine's wait condition");
      // Stays false, so when another hook is chosen this routine never gets past its wait.
      return false;
    });
  }

 private:
  // The match is on the whole string, so a name that no hook uses, such as "listener", leaves this
  // behaviour free of throws.
  void Fail(std::string_view hook) {
    if (throwIn == hook) throw std::runtime_error("service down");
  }
};

class Counter : public BehaviourOf<Counter> {
 public:
  int updates = 0;
  void Update() override { ++updates; }
};

// The event sits at time 0, so it is due as soon as the state plays and needs none of the clip's
// length to pass.
constexpr const char* kClip = R"(
<animator>
  <state name="S" length="1"><event t="0" call="OnEvent"/></state>
</animator>)";

// One of everything that calls into a behaviour: hooks, contacts, a message, a delayed
// call, routines, an animation event, a button press, app events, destruction.
struct World {
  Runtime rt;
  Faulty* faulty = nullptr;
  Counter* healthy = nullptr;
  GameObject* other = nullptr;
  bool listenerThrows = false;

  explicit World(const std::string& throwIn) {
    // Built outside the runtime so that throwIn is set before any hook runs. On an object from
    // CreateObject, AddComponent would run Awake and OnEnable at once, too early for those two
    // cases; here they wait for AddRoot.
    auto phone = std::make_unique<GameObject>("Phone");
    phone->AddComponent<BoxCollider2D>();
    faulty = &phone->AddComponent<Faulty>();
    faulty->throwIn = throwIn;
    phone->AddComponent<Animator>().SetController(
        std::make_shared<const AnimatorController>(AnimatorController::FromXml(kClip, "t.xml")));
    rt.AddRoot(std::move(phone));

    // Neither Phone nor Other is moved here, so their boxes overlap and the contact hooks have
    // something to report until Drive moves Other away.
    other = &rt.CreateObject("Other");
    other->AddComponent<BoxCollider2D>();
    healthy = &other->AddComponent<Counter>();

    GameObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& b = rt.CreateObject("Button", &canvas.transform());
    b.AddComponent<UiRect>().sizeDelta = {200, 100};
    b.AddComponent<Image>();
    Button& button = b.AddComponent<Button>();
    button.onClick = UiCall::ParseList("Phone.Press", "test");
    // The lambda captures this World, so the World must stay where it was built. The flag is read
    // at click time, which lets the test set it after construction.
    button.AddListener([this] {
      if (listenerThrows) throw std::runtime_error("service down");
    });
  }

  // Triggers each kind of call in turn. The order matters: the contact must begin and last some
  // frames before Other moves away, and the app events come while Phone is active. Adding or
  // removing a frame changes kFrames.
  void Drive() {
    faulty->StartCoroutine(faulty->Steps());
    faulty->StartCoroutine(faulty->Waits());
    faulty->Invoke("Later", 0.05f);
    rt.RunFrames(5);
    faulty->gameObject().SendMessage("Ping");
    // Press and release go in separate frames at the centre of the 1080 by 1920 screen, where the
    // button is expected to be.
    rt.input().Push({InputEvent::Type::PointerDown, {540, 960}});
    rt.Frame();
    rt.input().Push({InputEvent::Type::PointerUp, {540, 960}});
    rt.Frame();
    rt.SendAppPause(true);
    rt.SendAppPause(false);
    // Far enough to part the boxes; the next frame's physics then reports the exit.
    other->transform().SetPosition({50, 0, 0});
    rt.Frame();
    // Switching off and on runs OnDisable and a second OnEnable, and the frames after it show that
    // updates resume.
    faulty->gameObject().SetActive(false);
    faulty->gameObject().SetActive(true);
    rt.RunFrames(2);
    rt.SendAppQuit();
  }
  // The frames run by Drive: 5 + 1 + 1 + 1 + 2 = 10.
  static constexpr int kFrames = 10;
};

TEST(HookErrorTest, AThrowIsLoggedWithTheBehaviourAndTheGameGoesOn) {
  Log::SetEcho(false);
  const std::string faulty = "Faulty on \"Phone\": ";
  struct Case {
    std::string throwIn;
    std::string logged;
  };
  const Case cases[] = {
      {"Awake", faulty + "Awake"},
      {"OnEnable", faulty + "OnEnable"},
      {"Start", faulty + "Start"},
      {"Update", faulty + "Update"},
      {"OnDisable", faulty + "OnDisable"},
      {"OnTriggerEnter2D", faulty + "OnTriggerEnter2D"},
      {"OnTriggerStay2D", faulty + "OnTriggerStay2D"},
      {"OnTriggerExit2D", faulty + "OnTriggerExit2D"},
      {"OnApplicationPause", faulty + "OnApplicationPause"},
      {"OnApplicationQuit", faulty + "OnApplicationQuit"},
      {"operation \"Ping\"", faulty + "operation \"Ping\""},        // message
      {"operation \"Later\"", faulty + "operation \"Later\""},      // delayed call
      {"operation \"OnEvent\"", faulty + "operation \"OnEvent\""},  // animation event
      {"operation \"Press\"", faulty + "operation \"Press\""},      // button handler
      {"a timed routine", faulty + "a timed routine"},              // routine step
      {"a timed routine's wait condition", faulty + "a timed routine's wait condition"},
      {"listener", "Button on \"Canvas/Button\": a click listener"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.throwIn);
    // Cleared for each case, so only messages from this case's world can match.
    Log::Clear();
    World w(c.throwIn);
    w.listenerThrows = c.throwIn == "listener";
    EXPECT_NO_THROW(w.Drive());
    EXPECT_TRUE(Log::Contains(c.logged + " threw \"service down\"")) << c.logged;
    EXPECT_EQ(w.healthy->updates, World::kFrames) << "the rest of the game went on";
    // This holds for the Awake, OnEnable and Start cases too: a behaviour whose setup threw is
    // still updated in all ten frames.
    EXPECT_EQ(w.faulty->updates, World::kFrames) << "so did the faulty behaviour";
  }
}

TEST(HookErrorTest, ThrowsWhileObjectsAreDestroyedOrTheSceneIsBuilt) {
  Log::SetEcho(false);
  Log::Clear();
  {
    Runtime rt;
    GameObject& a = rt.CreateObject("A");
    a.AddComponent<Faulty>().throwIn = "OnDestroy";
    rt.CreateObject("B").AddComponent<Faulty>().throwIn = "OnDestroy";
    // Destruction waits for the end of the frame, so the throw has to be caught inside the Frame
    // call below.
    rt.Destroy(a);
    EXPECT_NO_THROW(rt.Frame());
    EXPECT_TRUE(Log::Contains("Faulty on \"A\": OnDestroy threw \"service down\""));
    EXPECT_EQ(rt.roots().size(), 1u) << "the object went all the same";

    // Fails halfway, after one object exists, so the checks can tell a load reported as failed
    // from one whose finished part is thrown away.
    rt.SetSceneBuilder([](Runtime& r, const std::string&) -> bool {
      r.CreateObject("Built").AddComponent<Counter>();
      throw std::runtime_error("bad scene");
    });
    EXPECT_FALSE(rt.LoadSceneNow("Broken"));
    EXPECT_TRUE(Log::Contains("scene \"Broken\": building it threw \"bad scene\""));
    ASSERT_NE(rt.Find("Built"), nullptr) << "what was built before the throw awakens";
    // An exception leaving the builder must not leave the batch open; the two updates below show
    // that the built object runs normally.
    EXPECT_FALSE(rt.batchOpen());
    rt.RunFrames(2);
    EXPECT_EQ(rt.Find("Built")->GetComponent<Counter>()->updates, 2);
  }  // B's OnDestroy throws during teardown
  // Checked only after the scope has closed, since the log outlives the runtime.
  EXPECT_TRUE(Log::Contains("Faulty on \"B\": OnDestroy threw"));
}

// An int carries no what() text, so the log has to fall back on a fixed sentence. The object is
// nested to show that the log gives its path, not just its name.
struct ThrowsInt : BehaviourOf<ThrowsInt> {
  void Update() override { throw 7; }
};

TEST(HookErrorTest, NonStandardExceptionsAndNestedObjectsAreNamed) {
  Log::SetEcho(false);
  Log::Clear();
  Runtime rt;
  GameObject& root = rt.CreateObject("Popups");
  rt.CreateObject("PausePopup", &root.transform()).AddComponent<ThrowsInt>();
  EXPECT_NO_THROW(rt.Frame());
  EXPECT_TRUE(
      Log::Contains("ThrowsInt on \"Popups/PausePopup\": Update threw an exception that "
                    "is not a std::exception"));
}

}  // namespace
}  // namespace ht
