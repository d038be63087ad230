/*
 * Drives animators frame by frame through a Runtime and checks which events fire on which frame,
 * how states change, and what the tracks write to objects. A test builds a controller from XML
 * text or a library name, puts it on an object, runs frames, then compares g_calls with the
 * expected "name@frame" list. The frame numbers rest on a step of 1/60 s, so an event at 0.5 s is
 * due on frame 30. g_calls, Log and AnimatorLibrary are shared by the whole process, so the
 * fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorLibrary.h"
#include "engine/anim/ColorTarget.h"
#include "engine/anim/SpriteTarget.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"

namespace ht {
namespace {

// What the events did, as "name@frame".
std::vector<std::string> g_calls;

// The frame number is read when the event runs, so an event that fires a frame early or late makes
// the list comparison fail, not just one that is missing.
void Record(const std::string& what) {
  g_calls.push_back(what + "@" + std::to_string(Time::frameCount()));
}

// Answers the events the tests' clips send.
class Receiver : public BehaviourOf<Receiver> {
 public:
  // A clip's call attribute is matched against the names exposed here, so a handler left out of
  // this list can't be reached from XML. Ping takes the event's string; the other handlers take
  // none and record a fixed word instead.
  Receiver() {
    Expose("Ping", &Receiver::Ping);
    Expose("Switch", &Receiver::Switch);
    Expose("Die", &Receiver::Die);
    Expose("Hide", &Receiver::Hide);
    Expose("Leave", &Receiver::Leave);
  }
  void Ping(const std::string& what) { Record(what); }
  void Switch() {
    Record("switch");
    // Changes the state from inside an event, while the animator is still working through the old
    // state's events.
    gameObject().GetComponent<Animator>()->Play("B");
  }
  void Die() {
    Record("die");
    // Destroys the object whose animator is sending this event, so the step has to cope with its
    // own animator going away.
    gameObject().runtime()->Destroy(gameObject());
  }
  void Hide() {
    Record("hide");
    gameObject().SetActive(false);
  }
  void Leave() {
    Record("leave");
    // The frame still finishes in the old scene; the load happens at the end of it.
    gameObject().runtime()->LoadScene("Next");
  }
};

// A renderer as the animator sees one.
class FakeImage : public BehaviourOf<FakeImage>, public ColorTarget, public SpriteTarget {
 public:
  Color GetAnimatedColor() const override { return color; }
  void SetAnimatedColor(Color c) override { color = c; }
  std::string GetAnimatedSprite() const override { return sprite; }
  // Counts the calls as well as storing the value, so a test can tell a sprite written on each
  // frame from one written on change.
  void SetAnimatedSprite(const std::string& s) override {
    sprite = s;
    ++spriteSets;
  }
  // Three different channel values, so a track that should touch just alpha is caught if it
  // overwrites the tint.
  Color color{0.2f, 0.4f, 0.6f, 1};
  std::string sprite;
  int spriteSets = 0;
};

// Parses XML held in memory, with no library or file involved; "test.xml" merely stands in as the
// source name.
std::shared_ptr<const AnimatorController> Controller(std::string_view xml) {
  return std::make_shared<const AnimatorController>(AnimatorController::FromXml(xml, "test.xml"));
}

// Gives each test its own Runtime, so frame counts start afresh and the first frame run is frame
// 1.
class AnimatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    Log::SetEcho(false);
    Log::Clear();
  }
  // The library outlives the test, and a reader set by a test may capture that test's locals by
  // reference. Dropping it here keeps a later load from calling into a dead stack frame.
  void TearDown() override { AnimatorLibrary::Get().SetReader(nullptr); }

  // Builds an active object with a Receiver to answer the events and an Animator that starts in
  // the controller's default state. The runtime owns the object, so the returned reference lasts
  // only until the object is destroyed or its scene is left.
  Animator& Make(std::string_view xml, const std::string& name = "A") {
    GameObject& o = rt.CreateObject(name);
    o.AddComponent<Receiver>();
    Animator& a = o.AddComponent<Animator>();
    a.SetController(Controller(xml));
    return a;
  }
  // Builds the expected list in the same form as Record: {"mid", 30} becomes "mid@30".
  std::vector<std::string> Calls(std::initializer_list<std::pair<const char*, int64_t>> list) {
    std::vector<std::string> out;
    for (const auto& [what, frame] : list)
      out.push_back(what + std::string("@") + std::to_string(frame));
    return out;
  }

  Runtime rt;
};

// With a length of 1 s the events at 0, 0.5 and 1 fall on frames 1, 30 and 60. No defaultState is
// given, and the tests rely on S, the first state, being the one that starts.
constexpr const char* kOneShot = R"(
<animator>
  <state name="S" length="1">
    <event t="0" call="Ping" string="start"/>
    <event t="0.5" call="Ping" string="mid"/>
    <event t="1" call="Ping" string="end"/>
  </state>
  <state name="Other" length="1"/>
</animator>)";

TEST_F(AnimatorTest, EventsFireOnceWhenReachedAndAgainOnlyOnRestart) {
  Animator& a = Make(kOneShot);
  rt.RunFrames(29);
  EXPECT_EQ(g_calls, Calls({{"start", 1}})) << "0.5 s is not reached before frame 30";
  // Makes 120 frames, or 2 s, in a state 1 s long. It doesn't loop, so no event repeats, yet its
  // normalized time runs on to about 2.
  rt.RunFrames(91);
  EXPECT_EQ(g_calls, Calls({{"start", 1}, {"mid", 30}, {"end", 60}}));
  EXPECT_TRUE(a.IsInState("S"));
  EXPECT_GE(a.normalizedTime(), 1.9f) << "a finished state keeps its time";

  // A plain play of the current state leaves it alone, even a finished one.
  a.Play("S");
  rt.RunFrames(5);
  EXPECT_EQ(g_calls.size(), 3u);
  EXPECT_GE(a.normalizedTime(), 1.9f);

  // From its beginning: time 0, the start event again.
  g_calls.clear();
  // An explicit start point forces a restart even when the state is already current, which the
  // plain call above doesn't do.
  a.Play("S", 0, 0);
  EXPECT_EQ(a.normalizedTime(), 0);
  // Later expectations count from here: 29 + 91 + 5 frames have run, so f is 125 and the start
  // event comes on the next one.
  const int64_t f = Time::frameCount();
  rt.RunFrames(30);
  EXPECT_EQ(g_calls, Calls({{"start", f + 1}, {"mid", f + 30}}));

  // A plain play of another state switches; back to S starts S over.
  g_calls.clear();
  a.Play("Other");
  EXPECT_TRUE(a.IsInState("Other"));
  a.Play("S");
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"start", f + 31}}));

  // Part way: an event exactly at the start point fires, earlier ones do not.
  g_calls.clear();
  a.Play("S", 0, 0.5f);
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"mid", f + 32}}));

  // An unknown state name leaves the current state playing and is reported in the log.
  a.Play("Nope");
  EXPECT_TRUE(a.IsInState("S"));
  EXPECT_TRUE(Log::Contains("no state \"Nope\""));
}

TEST_F(AnimatorTest, LoopingStateFiresEachLoopEvenWhenOneStepCrossesSeveral) {
  Animator& a = Make(R"(
<animator>
  <state name="L" length="0.5" loop="true">
    <event t="0" call="Ping" string="zero"/>
    <event t="0.25" call="Ping" string="quarter"/>
  </state>
</animator>)");
  // A loop takes 30 frames, so 110 frames end at 1.833 s, a third of a second into the fourth
  // loop. The zero event comes on frame 1 and then on each wrap.
  rt.RunFrames(110);
  EXPECT_EQ(g_calls, Calls({{"zero", 1},
                            {"quarter", 15},
                            {"zero", 30},
                            {"quarter", 45},
                            {"zero", 60},
                            {"quarter", 75},
                            {"zero", 90},
                            {"quarter", 105}}));
  g_calls.clear();
  a.SetSpeed(60);  // one frame is now two loops
  // This step goes from 1.833 s to 2.833 s and passes 2.0, 2.25, 2.5 and 2.75, so both events fire
  // twice, in time order, within one frame.
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"zero", 111}, {"quarter", 111}, {"zero", 111}, {"quarter", 111}}));
  // Normalized time isn't wrapped at the loop: 2.833 s over a length of 0.5 s gives about 5.67.
  EXPECT_NEAR(a.normalizedTime(), (110.0 / 60 + 1) / 0.5, 1e-3);
}

// Walks Enter, Idle, Run, Idle, Dead. Conditions are looked at during a step, so a bool set
// between frames takes effect on the next frame run.
TEST_F(AnimatorTest, TransitionsFollowBoolsAndClipEnds) {
  Animator& a = Make(R"(
<animator defaultState="Enter">
  <bool name="Running"/>
  <bool name="Dead"/>
  <state name="Enter" length="0.5"/>
  <state name="Idle" length="1" loop="true"/>
  <state name="Run" length="1" loop="true"/>
  <state name="Dead" length="1"><event t="0" call="Ping" string="dead"/></state>
  <transition from="Enter" to="Idle" onEnd="true"/>
  <transition from="Idle" to="Run"><when bool="Running"/></transition>
  <transition from="Run" to="Idle"><when bool="Running" is="false"/></transition>
  <transition from="*" to="Dead"><when bool="Dead"/></transition>
</animator>)");
  rt.RunFrames(30);
  EXPECT_TRUE(a.IsInState("Enter")) << "the end is reached on frame 30, left on the next";
  rt.RunFrames(1);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetBool("Running", true);
  EXPECT_TRUE(a.GetBool("Running"));
  rt.RunFrames(1);
  EXPECT_EQ(a.currentStateName(), "Run");
  rt.RunFrames(100);
  EXPECT_TRUE(a.IsInState("Run")) << "a looping state with no end transition stays";
  a.SetBool("Running", false);
  rt.RunFrames(1);
  EXPECT_TRUE(a.IsInState("Idle"));
  a.SetBool("Dead", true);
  // Two full lengths of Dead while its bool stays true. If the "*" transition also applied to
  // Dead, the state would restart over and over and its event at 0 would be recorded again.
  rt.RunFrames(120);
  EXPECT_TRUE(a.IsInState("Dead"));
  EXPECT_EQ(g_calls.size(), 1u) << "an any-state transition does not re-enter its own target";

  // An undeclared bool is logged as a likely spelling mistake.
  a.SetBool("Typo", true);
  EXPECT_TRUE(Log::Contains("bool \"Typo\" is not declared"));
}

TEST_F(AnimatorTest, UnscaledAnimatorsIgnoreTheTimeScaleAndGameTimeOnesFollowIt) {
  constexpr const char* kState = R"(
<animator %s>
  <state name="S" length="1"><event t="0.5" call="Ping" string="%s"/></state>
</animator>)";
  // Fills in the root's attributes and the event's string. The result is copied into a std::string
  // because buf ends with the call.
  auto xml = [&](const char* root, const char* tag) {
    char buf[256];
    std::snprintf(buf, sizeof buf, kState, root, tag);
    return std::string(buf);
  };
  Animator& game = Make(xml("", "game"), "Game");
  Animator& real = Make(xml("", "real"), "Real");
  Properties p("scene.xml");
  p.Set("updateMode", "UnscaledTime");
  // Here the scene's settings choose unscaled time, while the File animator below gets the same
  // mode from its controller's root element.
  real.Configure(p);
  Animator& byFile = Make(xml("updateMode=\"UnscaledTime\"", "file"), "File");
  EXPECT_EQ(byFile.updateMode(), Animator::UpdateMode::UnscaledTime);

  struct Case {
    float scale;
    float gameNormalized;
  };
  // Thirty frames are 0.5 s of real time. At scale 0.25 the game animator covers 0.125 s and at
  // scale 0 none, so it stays short of its event at 0.5 while the two unscaled ones reach theirs.
  for (const Case c : {Case{0, 0}, Case{0.25f, 0.125f}}) {
    SCOPED_TRACE(c.scale);
    g_calls.clear();
    for (Animator* a : {&game, &real, &byFile}) a->Play("S", 0, 0);
    Time::SetTimeScale(c.scale);
    rt.RunFrames(30);
    EXPECT_NEAR(real.normalizedTime(), 0.5, 1e-4);
    EXPECT_NEAR(byFile.normalizedTime(), 0.5, 1e-4);
    EXPECT_NEAR(game.normalizedTime(), c.gameNormalized, 1e-4);
    EXPECT_EQ(g_calls, Calls({{"real", Time::frameCount()}, {"file", Time::frameCount()}}));
  }

  // Entered while its clock stands still, a state keeps its start event until time moves.
  Time::SetTimeScale(0);
  // The older animators can't disturb this list: the unscaled ones are already past 0.5 and the
  // game one stands at 0.125.
  g_calls.clear();
  Make(R"(<animator><state name="S" length="1"><event t="0" call="Ping" string="start"/></state>
</animator>)",
       "Frozen");
  rt.RunFrames(10);
  EXPECT_TRUE(g_calls.empty());
  Time::SetTimeScale(1);
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"start", Time::frameCount()}}));
}

// Checks one clip at 0.25 s, 0.75 s and past its end, with tracks that address objects by a path
// relative to the animator's own object. The rotation track has no path and so turns the root
// itself.
TEST_F(AnimatorTest, TracksWriteInterpolatedValuesOnChildrenAndHoldTheEnd) {
  GameObject& root = rt.CreateObject("Root");
  GameObject& holder = rt.CreateObject("Holder", &root.transform());
  GameObject& img = rt.CreateObject("Img", &holder.transform());
  GameObject& tint = rt.CreateObject("Tint", &root.transform());
  GameObject& flag = rt.CreateObject("Flag", &root.transform());
  // Position keys give x and y alone, so a z other than 0 shows whether the track leaves depth as
  // it was.
  img.transform().SetLocalPosition({0, 0, 5});
  FakeImage& image = img.AddComponent<FakeImage>();
  FakeImage& tinted = tint.AddComponent<FakeImage>();
  Animator& a = root.AddComponent<Animator>();
  a.SetController(Controller(R"(
<animator>
  <state name="S" length="1">
    <track path="Holder/Img" property="position"><key t="0" v="0 0"/><key t="1" v="10 20"/></track>
    <track path="Holder/Img" property="alpha"><key t="0" v="1"/><key t="1" v="0"/></track>
    <track path="Holder/Img" property="sprite"><key t="0" v="a"/><key t="0.5" v="b"/></track>
    <track path="Holder" property="scale"><key t="0" v="1"/><key t="0.5" v="2 3"/></track>
    <track path="Tint" property="color"><key t="0" v="#000000"/><key t="1" v="1 1 1 0.5"/></track>
    <track path="Flag" property="active"><key t="0" v="false"/><key t="0.75" v="true"/></track>
    <track property="rotation" interpolation="step"><key t="0" v="0"/><key t="0.5" v="90"/></track>
  </state>
</animator>)"));

  // A quarter of the way x is 2.5 of 10 and alpha 0.75. The scale keys end at 0.5 s, so they are
  // halfway: the single value 1 stands for both axes, giving 1.5 and 2. The tint starts opaque, so
  // its alpha is 1 - 0.25 * 0.5 = 0.875.
  rt.RunFrames(15);  // 0.25 s
  Vec3 p = img.transform().localPosition();
  EXPECT_NEAR(p.x, 2.5, 1e-3);
  EXPECT_NEAR(p.y, 5, 1e-3);
  EXPECT_EQ(p.z, 5) << "depth belongs to the scene";
  EXPECT_NEAR(image.color.a, 0.75, 1e-3);
  EXPECT_FLOAT_EQ(image.color.r, 0.2f) << "an alpha track keeps the tint";
  EXPECT_EQ(image.sprite, "a");
  EXPECT_NEAR(holder.transform().localScale().x, 1.5, 1e-3);
  EXPECT_NEAR(holder.transform().localScale().y, 2, 1e-3);
  EXPECT_NEAR(tinted.color.g, 0.25, 1e-3);
  EXPECT_NEAR(tinted.color.a, 0.875, 1e-3);
  EXPECT_FALSE(flag.activeSelf());
  EXPECT_EQ(root.transform().localRotation(), 0);

  // The active key sits exactly at 0.75 s and already counts. The scale track is past its last key
  // and holds it, and the step rotation has jumped from 0 to 90 with nothing between.
  rt.RunFrames(30);  // 0.75 s
  EXPECT_NEAR(img.transform().localPosition().x, 7.5, 1e-3);
  EXPECT_EQ(image.sprite, "b");
  EXPECT_EQ(image.spriteSets, 2) << "a sprite is set only when it changes";
  EXPECT_NEAR(holder.transform().localScale().y, 3, 1e-3);
  EXPECT_TRUE(flag.activeSelf()) << "a track reaches an inactive child";
  EXPECT_EQ(root.transform().localRotation(), 90);

  // At 1.75 s the state is long over, and the tracks keep the values of their last keys.
  rt.RunFrames(60);
  p = img.transform().localPosition();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.y, 20, 1e-4);
  EXPECT_NEAR(image.color.a, 0, 1e-4);
  EXPECT_NEAR(tinted.color.r, 1, 1e-4);
}

// Four animators reach two events at the same time, 0.5 s. Whether the second one fires shows if
// the animator noticed that the first had switched, hidden or destroyed it.
TEST_F(AnimatorTest, EventsThatSwitchHideOrDestroyTheirObjectStopTheOldStateSafely) {
  constexpr const char* kXml = R"(
<animator defaultState="A">
  <state name="A" length="1">
    <event t="0.5" call="%s" string="first"/>
    <event t="0.5" call="Ping" string="after"/>
  </state>
  <state name="B" length="1"><event t="0" call="Ping" string="b0"/></state>
</animator>)";
  char buf[512];
  // The shared buffer can be refilled for each object because Make has parsed the text into a
  // controller before it returns.
  auto make = [&](const char* op, const std::string& name) -> Animator& {
    std::snprintf(buf, sizeof buf, kXml, op);
    return Make(buf, name);
  };
  Animator& switching = make("Switch", "Switching");
  Animator& hiding = make("Hide", "Hiding");
  // The reference isn't kept, since the object is gone after frame 30.
  make("Die", "Dying");
  Animator& bystander = make("Ping", "Bystander");
  EXPECT_EQ(rt.animation().Count(), 4u);

  rt.RunFrames(30);
  EXPECT_EQ(g_calls,
            Calls({{"switch", 30}, {"hide", 30}, {"die", 30}, {"first", 30}, {"after", 30}}))
      << "only the bystander goes on to its second event";
  EXPECT_TRUE(switching.IsInState("B"));
  EXPECT_EQ(rt.Find("Dying"), nullptr);
  EXPECT_EQ(rt.animation().Count(), 2u) << "the hidden and the destroyed animator left";

  g_calls.clear();
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"b0", 31}})) << "the switched-to state starts on the next step";
  EXPECT_TRUE(bystander.IsInState("A"));

  // Shown again, the hidden one starts over in its default state.
  GameObject& h = hiding.gameObject();
  h.SetActive(true);
  EXPECT_TRUE(hiding.IsInState("A"));
  EXPECT_EQ(hiding.normalizedTime(), 0);
}

TEST_F(AnimatorTest, EventThatLeavesTheSceneEndsItsAnimatorsCleanly) {
  // LoadScene needs a builder to make the next scene. This one accepts any name and adds a single
  // root, whose presence later proves that the change took place.
  rt.SetSceneBuilder([](Runtime& r, const std::string&) {
    r.CreateObject("NextRoot");
    return true;
  });
  Make(R"(<animator><state name="S" length="0.2">
    <event t="0.1" call="Leave"/><event t="0.1" call="Ping" string="late"/>
  </state></animator>)",
       "Curtain");
  Make(R"(<animator><state name="S" length="1" loop="true">
    <event t="0" call="Ping" string="other"/></state></animator>)",
       "Other");
  // Frame 6 is 0.1 s. Asking for a scene leaves the object alive for the rest of the frame, so
  // "late" still fires, unlike after a destroy or a hide.
  rt.RunFrames(10);
  EXPECT_EQ(g_calls, Calls({{"other", 1}, {"leave", 6}, {"late", 6}}))
      << "the scene is left at the end of the frame";
  EXPECT_EQ(rt.animation().Count(), 0u);
  EXPECT_NE(rt.Find("NextRoot"), nullptr);
}

// Uses the order of calls within a single frame to show the order in which animators are stepped.
TEST_F(AnimatorTest, StepOrderIsEnableOrderAndPlayWhileOffIsKept) {
  constexpr const char* kXml = R"(
<animator defaultState="Idle">
  <state name="Idle" length="1"><event t="0" call="Ping" string="%s"/></state>
  <state name="Open" length="1"><event t="0" call="Ping" string="%s.open"/></state>
</animator>)";
  char buf[512];
  std::snprintf(buf, sizeof buf, kXml, "a", "a");
  Animator& a = Make(buf, "A");
  std::snprintf(buf, sizeof buf, kXml, "b", "b");
  Animator& b = Make(buf, "B");
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"a", 1}, {"b", 1}}));

  // Off, told what to play, then on: it starts with that, and steps after B now.
  g_calls.clear();
  // Switching off takes A out of the step order, and switching on puts it back at the end. The
  // Play in between replaces the default state that it would otherwise start with.
  a.gameObject().SetActive(false);
  a.Play("Open");
  a.gameObject().SetActive(true);
  // Restarts B so that it too has a start event on this frame, which makes the new order visible.
  b.Play("Idle", 0, 0);
  rt.RunFrames(1);
  EXPECT_EQ(g_calls, Calls({{"b", 2}, {"a.open", 2}}));

  // A copy carries the settings, not the play position, and runs on its own.
  g_calls.clear();
  a.SetSpeed(2);
  // The controller declares no such bool, yet the value is kept and carried over to the copy.
  a.SetBool("Flag", true);
  GameObject& copy = rt.Instantiate(a.gameObject());
  Animator& c = *copy.GetComponent<Animator>();
  EXPECT_EQ(c.speed(), 2);
  EXPECT_TRUE(c.GetBool("Flag"));
  EXPECT_TRUE(c.IsInState("Idle"));
  EXPECT_EQ(c.normalizedTime(), 0);
  EXPECT_TRUE(a.IsInState("Open"));
}

TEST_F(AnimatorTest, ControllersLoadByNameOnceAndDamageIsLoggedNotFatal) {
  std::map<std::string, std::string> files = {
      {"Good", R"(<animator defaultState="A">
  <state name="A" length="1"/>
  <state name="B" length="1"/>
</animator>)"},
      {"Broken", "<animator>\n  <state name=\"A\">\n</animator>"},
      {"Damaged", R"(<animator>
  <state name="A" length="1">
    <track property="position"><key t="0" v="1 2"/></track>
    <track property="colour"><key t="0" v="1"/></track>
    <track property="alpha"><key t="0" v="lots"/><key t="1" v="0"/></track>
    <event t="0.5" cal="Ping"/>
  </state>
  <transition from="A" to="Z" onEnd="true"/>
</animator>)"}};
  int reads = 0;
  // Returning nullopt means the file doesn't exist. The lambda captures files and reads by
  // reference, so it must be removed before a later test loads anything, which TearDown does.
  AnimatorLibrary::Get().SetReader([&](const std::string& name) -> std::optional<std::string> {
    ++reads;
    auto it = files.find(name);
    if (it == files.end()) return std::nullopt;
    return it->second;
  });
  AnimatorLibrary& lib = AnimatorLibrary::Get();

  // Both calls give the same shared controller, and the count below shows that the second didn't
  // go back to the reader.
  EXPECT_EQ(lib.Load("Good"), lib.Load("Good"));
  EXPECT_EQ(reads, 1);
  EXPECT_TRUE(Log::Lines().empty());

  GameObject& o = rt.CreateObject("Popup");
  // Kept inactive while it is configured, so that the first state it enters already follows the
  // scene's settings. The scene's defaultState "B" wins over the "A" in the file.
  o.SetActive(false);
  Animator& a = o.AddComponent<Animator>();
  Properties p("scene.xml");
  p.Set("controller", "Good");
  p.Set("speed", "2");
  p.Set("defaultState", "B");
  a.Configure(p);
  o.SetActive(true);
  EXPECT_EQ(a.controllerName(), "Good");
  EXPECT_TRUE(a.IsInState("B"));
  EXPECT_EQ(a.speed(), 2);
  // 15 frames at speed 2 cover 0.5 s of a state 1 s long.
  rt.RunFrames(15);
  EXPECT_NEAR(a.normalizedTime(), 0.5, 1e-4);

  // A failed load gives an empty controller and not a null pointer, so the result can be used
  // without a check.
  EXPECT_TRUE(lib.Load("Missing")->empty());
  EXPECT_TRUE(Log::Contains("anims/Missing.xml: no such animator controller"));
  const int before = reads;
  EXPECT_TRUE(lib.Load("../../secrets")->empty());
  EXPECT_EQ(reads, before) << "a name that leaves the folder is never read";
  EXPECT_TRUE(Log::Contains("\"../../secrets\" is not a plain name"));

  EXPECT_TRUE(lib.Load("Broken")->empty());
  EXPECT_TRUE(Log::Contains("anims/Broken.xml:3: not readable XML"));

  // Damage costs just the smallest piece that can't be used: a key, a track, an event or a
  // transition. The state and its good tracks remain.
  std::shared_ptr<const AnimatorController> d = lib.Load("Damaged");
  ASSERT_EQ(d->states().size(), 1u);
  const std::vector<AnimTrack>& tracks = d->states()[0].clip.tracks;
  ASSERT_EQ(tracks.size(), 2u) << "the unknown property's track is dropped";
  EXPECT_EQ(tracks[1].property, AnimProperty::Alpha);
  EXPECT_EQ(tracks[1].keys.size(), 1u) << "the bad key is dropped, the good one kept";
  EXPECT_TRUE(d->states()[0].clip.events.empty());
  EXPECT_TRUE(d->transitions().empty());
  EXPECT_TRUE(Log::Contains("anims/Damaged.xml:4: unknown track property \"colour\""));
  EXPECT_TRUE(Log::Contains("anims/Damaged.xml:5: v=\"lots\" is not a number"));
  EXPECT_TRUE(Log::Contains("anims/Damaged.xml:6: <event> has no attribute \"cal\""));
  EXPECT_TRUE(Log::Contains("anims/Damaged.xml:8: transition \"A\" -> \"Z\": no state \"Z\""));

  // An animator with nothing to play just stands.
  GameObject& e = rt.CreateObject("E");
  Animator& empty = e.AddComponent<Animator>();
  empty.SetController("Missing");
  empty.Play("Anything");
  rt.RunFrames(2);
  EXPECT_EQ(empty.currentStateName(), "");
}

TEST_F(AnimatorTest, ShippedControllersLoadCleanlyAndTheCurtainClosesOverAPause) {
  AnimatorLibrary::Get().SetReader(nullptr);
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(HT_ASSET_DIR "/anims")) {
    if (entry.path().extension() != ".xml") continue;
    ++count;
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    // Emptied for each file so that a logged line belongs to the controller named in the trace.
    Log::Clear();
    EXPECT_FALSE(AnimatorLibrary::Get().Load(name)->empty());
    // The streamed part runs only when the check fails, so front() isn't called on an empty list.
    EXPECT_TRUE(Log::Lines().empty()) << Log::Lines().front();
  }
  // Guards against a wrong or nearly empty folder, where the loop above would pass without
  // checking much.
  EXPECT_GE(count, 4);

  // The curtain over a paused game: the file says real time, the scene says nothing.
  GameObject& holder = rt.CreateObject("LoadingHolder");
  GameObject& anim = rt.CreateObject("AnimationHolder", &holder.transform());
  rt.CreateObject("Text", &anim.transform()).AddComponent<FakeImage>();
  rt.CreateObject("Image", &anim.transform()).AddComponent<FakeImage>();
  class Curtain : public BehaviourOf<Curtain> {
   public:
    // The exposed name, not the method's name, is what the controller's event calls.
    Curtain() { Expose("LoadLevelAfterClosingDoor", &Curtain::Closed); }
    void Closed() { Record("closed"); }
  };
  anim.AddComponent<Curtain>();
  Animator& a = anim.AddComponent<Animator>();
  a.SetController("LoadingCurtain");
  // With game time stopped, the curtain can move only if its controller runs on unscaled time.
  Time::SetTimeScale(0);
  a.Play("LoadingTransitionArriving");
  const int64_t f = Time::frameCount();
  rt.RunFrames(40);
  EXPECT_EQ(g_calls, Calls({{"closed", f + 33}}));  // 0.55 s
  EXPECT_NEAR(anim.transform().localPosition().y, 0, 1e-4);
}

}  // namespace
}  // namespace ht
