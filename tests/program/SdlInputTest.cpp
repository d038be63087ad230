/*
 * Feeds hand-made SDL events through HandleSdlEvent into an SdlInput and a Runtime, then checks
 * what the game sees of the pointer, the back key, pausing and quitting. Pointer input is gathered
 * between frames and read after the next one, so a press and release sent together show up over
 * two frames. Pause and quit callbacks arrive while the event is handled, with no frame needed.
 * Positions go from window points, Y down, to the 1080x1920 engine screen, Y up. The last test
 * covers which web addresses the URL openers accept.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "platform/sdl/SdlInput.h"
#include "platform/sdl/SdlUrl.h"

namespace ht {
namespace {

// Keeps the pause callbacks in order rather than as a last state, so a repeated pause or resume
// shows up as an extra entry.
class AppEvents : public BehaviourOf<AppEvents> {
 public:
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  void OnApplicationQuit() override { ++quits; }
  std::vector<bool> pauses;
  int quits = 0;
};

// What the game sees of the pointer in one frame.
struct Seen {
  bool down, held, up;
  Vec2 at;
  bool operator==(const Seen&) const = default;
};

// Lets gtest print a readable value when two frames differ.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << (s.down ? "down " : "") << (s.held ? "held " : "") << (s.up ? "up " : "") << "("
            << s.at.x << ", " << s.at.y << ")";
}

// For fitted positions, whose scale and offset may leave small rounding errors; Seen compares its
// coordinates exactly.
void ExpectNear(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-3) << "x";
  EXPECT_NEAR(actual.y, expected.y, 1e-3) << "y";
}

// `which` is the mouse's id; SDL_TOUCH_MOUSEID marks an event made up from a touch. Motion and
// button events are different members of the SDL_Event union, so the position has to go into the
// one that matches the type.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  return e;
}

// x and y are fractions of the window from 0 to 1, Y down, not points as for the mouse. Touch id 1
// stands for a real touch device, as opposed to SDL_MOUSE_TOUCHID.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event Key(Uint32 type, SDL_Scancode code) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  return e;
}

SDL_Event Window(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    events = &rt.CreateObject("App").AddComponent<AppEvents>();
    // A 540x960 window on a 2x screen showing the whole 1080x1920 engine screen.
    input.SetWindowSize(540, 960, 1080, 1920);
  }
  // Hands the events over directly, without SDL's queue and with no frame in between, so one list
  // is what arrives within a single frame.
  void Send(std::initializer_list<SDL_Event> list) {
    for (const SDL_Event& e : list) HandleSdlEvent(e, rt, input);
  }
  // Each call advances the game by one frame before reading, so even a call made for one flag uses
  // up that frame's down or up.
  Seen Frame() {
    rt.Frame();
    const InputState& s = rt.input();
    return {s.pointerDown(), s.pointerHeld(), s.pointerUp(), s.pointerPosition()};
  }

  Runtime rt;
  SdlInput input;
  AppEvents* events = nullptr;
};

TEST_F(SdlInputTest, ClickIsDownThenUpAtEngineCoordinates) {
  // Window points (100, 200), Y down -> pixels (200, 400) -> engine (200, 1520), Y up.
  Send({Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), Mouse(SDL_MOUSEMOTION, 110, 210),
        Mouse(SDL_MOUSEBUTTONUP, 110, 210)});
  // Both the press and the release came before this frame, yet the release is held back to the
  // next one so that the game sees each. The position is already the last one: (110, 210) doubles
  // to (220, 420), and 1920 - 420 = 1500.
  EXPECT_EQ(Frame(), (Seen{true, true, false, {220, 1500}}));
  EXPECT_EQ(Frame(), (Seen{false, false, true, {220, 1500}}));
  EXPECT_EQ(Frame(), (Seen{false, false, false, {220, 1500}}));
  // Other buttons are not the pointer.
  SDL_Event right = Mouse(SDL_MOUSEBUTTONDOWN, 1, 1);
  right.button.button = SDL_BUTTON_RIGHT;
  Send({right});
  EXPECT_FALSE(Frame().down);
}

TEST_F(SdlInputTest, LetterboxedScreenIsFittedAndCentred) {
  // A square 1000 px window: the portrait screen is 562.5 px wide, 218.75 px from the left.
  input.SetWindowSize(1000, 1000, 1000, 1000);
  // The scale is 1920 / 1000 = 1.92: (500 - 218.75) * 1.92 = 540 across, and 1920 - 500 * 1.92 =
  // 960 up.
  ExpectNear(input.ToScreen(500, 500, rt), Vec2(540, 960));
  ExpectNear(input.ToScreen(218.75f, 0, rt), Vec2(0, 1920));
  ExpectNear(input.ToScreen(781.25f, 1000, rt), Vec2(1080, 0));
  // A renderer with its own layout says where the screen is.
  input.SetScreenRect({100, 0, 540, 960});
  // The given rectangle replaces the fitted one, with a scale of 1080 / 540 = 2: for the second
  // point (370 - 100) * 2 = 540 and 1920 - 480 * 2 = 960.
  ExpectNear(input.ToScreen(100, 960, rt), Vec2(0, 0));
  ExpectNear(input.ToScreen(370, 480, rt), Vec2(540, 960));
}

TEST_F(SdlInputTest, TouchCountsOnceDespiteItsSyntheticMouseEvents) {
  // SDL posts the made-up mouse event just before the finger's own.
  Send({Mouse(SDL_MOUSEBUTTONDOWN, 270, 240, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERDOWN, 5, 0.5f, 0.25f), Mouse(SDL_MOUSEMOTION, 135, 480, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERMOTION, 5, 0.25f, 0.5f),
        Mouse(SDL_MOUSEBUTTONUP, 135, 480, SDL_TOUCH_MOUSEID),
        Finger(SDL_FINGERUP, 5, 0.25f, 0.5f)});
  // The finger ends at (0.25, 0.5), which is 0.25 * 1080 = 270 and 1920 - 0.5 * 1920 = 960. The
  // mouse events land on the same points, so the position cannot tell the two sources apart; the
  // single down and single up do.
  EXPECT_EQ(Frame(), (Seen{true, true, false, {270, 960}}));
  EXPECT_EQ(Frame(), (Seen{false, false, true, {270, 960}}));
  EXPECT_EQ(Frame(), (Seen{false, false, false, {270, 960}}));
  // A touch SDL made up from the mouse is ignored the same way.
  SDL_Event fromMouse = Finger(SDL_FINGERDOWN, 1, 0.1f, 0.1f);
  fromMouse.tfinger.touchId = SDL_MOUSE_TOUCHID;
  Send({fromMouse});
  EXPECT_FALSE(Frame().down);
  // These hints ask SDL not to make up either kind of event in the first place; the id checks
  // above work without relying on them.
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_TOUCH_MOUSE_EVENTS), "0");
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_MOUSE_TOUCH_EVENTS), "0");
}

TEST_F(SdlInputTest, OnlyTheFirstFingerIsThePointer) {
  // Both passes share one runtime and input, so each must end with all fingers and the mouse
  // button up.
  for (bool multiTouch : {false, true}) {
    SCOPED_TRACE(multiTouch ? "multi-touch on" : "multi-touch off");
    rt.input().multiTouchEnabled = multiTouch;
    // The second finger's move is remembered even while it is not the pointer: its last place
    // (0.75, 0.75) is (810, 480), where it takes over below. The mouse press at the corner must
    // not move the pointer either.
    Send({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERDOWN, 2, 0.25f, 0.25f),
          Finger(SDL_FINGERMOTION, 2, 0.75f, 0.75f), Mouse(SDL_MOUSEBUTTONDOWN, 0, 0),
          Mouse(SDL_MOUSEMOTION, 0, 0)});
    EXPECT_EQ(Frame(), (Seen{true, true, false, {540, 960}}));
    Send({Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)});
    EXPECT_EQ(Frame(), (Seen{false, false, true, {540, 960}}));
    // With multi-touch on the finger still down takes over; off, it stays ignored.
    if (multiTouch)
      EXPECT_EQ(Frame(), (Seen{true, true, false, {810, 480}}));
    else
      EXPECT_EQ(Frame(), (Seen{false, false, false, {540, 960}}));
    Send({Finger(SDL_FINGERUP, 2, 0.75f, 0.75f), Mouse(SDL_MOUSEBUTTONUP, 0, 0)});
    // With multi-touch on, the second finger had become the pointer, so lifting it is a release.
    // With it off there was no pointer left to release.
    EXPECT_EQ(Frame().up, multiTouch);
    // A new touch after all fingers are up is the pointer again.
    Send({Finger(SDL_FINGERDOWN, 3, 0, 0), Finger(SDL_FINGERUP, 3, 0, 0)});
    // The top left corner of the window is (0, 1920) on the engine screen, since Y is turned over.
    EXPECT_EQ(Frame(), (Seen{true, true, false, {0, 1920}}));
    EXPECT_TRUE(Frame().up);
  }
}

TEST_F(SdlInputTest, EscapeAndAndroidBackAreTheBackKeyOnRelease) {
  Send({Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE)});
  rt.Frame();
  EXPECT_FALSE(rt.input().backKeyUp());
  Send({Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)});
  rt.Frame();
  EXPECT_TRUE(rt.input().backKeyUp());
  // The release lasts for one frame only, so one press of the key cannot count twice.
  rt.Frame();
  EXPECT_FALSE(rt.input().backKeyUp());
  // The release alone is enough; no key-down has to come before it.
  Send({Key(SDL_KEYUP, SDL_SCANCODE_AC_BACK)});
  rt.Frame();
  EXPECT_TRUE(rt.input().backKeyUp());
  Send({Key(SDL_KEYUP, SDL_SCANCODE_SPACE)});
  rt.Frame();
  EXPECT_FALSE(rt.input().backKeyUp());
}

TEST_F(SdlInputTest, FocusAndMinimisingPauseOnceAndResumeOnce) {
  Send({Mouse(SDL_MOUSEBUTTONDOWN, 10, 10)});
  EXPECT_TRUE(Frame().down);
  Send({Window(SDL_WINDOWEVENT_FOCUS_LOST), Window(SDL_WINDOWEVENT_MINIMIZED)});
  // Losing focus and being minimised are two reports of one change, so the second adds no
  // callback. The same holds for the two events of the return.
  EXPECT_EQ(events->pauses, std::vector<bool>{true});
  EXPECT_TRUE(input.appPaused());
  // The button held when the window went away is let go, not left held for ever.
  EXPECT_TRUE(Frame().up);
  Send({Window(SDL_WINDOWEVENT_RESTORED), Window(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_EQ(events->pauses, (std::vector<bool>{true, false}));
  // The phone's own background events say the same thing.
  SDL_Event background{}, foreground{};
  background.type = SDL_APP_WILLENTERBACKGROUND;
  foreground.type = SDL_APP_DIDENTERFOREGROUND;
  // The foreground event resumes the game by itself, although the focus loss in between was never
  // followed by a focus gain.
  Send({background, Window(SDL_WINDOWEVENT_FOCUS_LOST), foreground});
  EXPECT_EQ(events->pauses, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SdlInputTest, ClosingTheWindowQuitsOnce) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // SDL sends both when its last window is closed, so the pair must count as one quit.
  Send({Window(SDL_WINDOWEVENT_CLOSE), quit});
  EXPECT_EQ(events->quits, 1);
  EXPECT_TRUE(rt.quitRequested());
}

TEST_F(SdlInputTest, EventsFromARealWindowUseItsSize) {
  // SDL's video is shared by the whole process and picks its driver when it starts, so the
  // offscreen driver could not be chosen any more.
  if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "SDL video already running in this process";
  const char* old = SDL_getenv("SDL_VIDEODRIVER");
  // Copied because the pointer from the environment may not outlive the setenv below.
  const std::string oldDriver = old ? old : "";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("input", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  SdlInput live;  // no fixed size: it reads the window's
  SDL_Event down = Mouse(SDL_MOUSEBUTTONDOWN, 135, 240);
  // The event names its window by this id, which is how the input can find the size to scale by.
  down.button.windowID = SDL_GetWindowID(window);
  // Unlike in Send, this event passes through SDL's own queue, as in a real run.
  SDL_PushEvent(&down);
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleSdlEvent(e, rt, live);
  rt.Frame();
  EXPECT_TRUE(rt.input().pointerDown());
  // The 540x960 window shows the 1080x1920 screen at half size.
  EXPECT_EQ(rt.input().pointerPosition(), Vec2(270, 1440));
  // The window goes before the video subsystem it belongs to, and the old driver setting is put
  // back for later tests in this process.
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (old)
    setenv("SDL_VIDEODRIVER", oldDriver.c_str(), 1);
  else
    unsetenv("SDL_VIDEODRIVER");
}

TEST(SdlUrlTest, OnlyPlainHttpsAddressesAreHandedOn) {
  // Many rows sit on either side of a limit: port 65535 passes while 65536 and 0 do not, and
  // brackets pass as %28 and %29 but not as they are. The scheme must be lower-case https.
  struct Case {
    const char* address;
    bool safe;
  } cases[] = {
      {"https://play.google.com/store/apps/details?id=com.example.hordetap", true},
      {"https://www.facebook.com/example", true},
      {"https://example.com", true},
      {"https://example.com:8443/privacy#top", true},
      {"https://example.com/a%20b?x=1&y=%282%29", true},
      {"https://example.com:65535/", true},
      {"https://example.com/a(2)", false},
      {"https://example.com/$(reboot)", false},
      {"https://example.com/it's", false},
      {"https://example.com/a;rm", false},
      {"https://example.com/*", false},
      {"https://example.com/!!", false},
      {"https://example.com/%zz", false},
      {"https://example.com/%2", false},
      {"https://example.com:99999/", false},
      {"https://example.com:65536/", false},
      {"https://example.com:0/", false},
      {"http://example.com", false},
      {"HTTPS://example.com", false},
      {"market://details?id=com.example", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"https:///path", false},
      {"https://exa mple.com", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--flag", false},
      {"https://example.com/\"quoted\"", false},
      {"https://example.com/`id`", false},
      {"https://user@example.com/", false},
      {"https://-flag.example.com", false},
      {"https://example.com:/x", false},
      {"https://example.com:80a/x", false},
      {"https://ex\xc3\xa4mple.com", false},
      {" https://example.com", false},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlOpener::IsSafeAddress(c.address), c.safe) << c.address;
  // The length is given because the text holds a zero byte: 20 characters of address, the zero and
  // the x make 22. Built without it, the string would end at the zero and be an accepted address.
  EXPECT_FALSE(UrlOpener::IsSafeAddress(std::string("https://example.com/\0x", 22)));
  // Every character here is allowed, so only the length of 3020 can be the reason for refusal.
  EXPECT_FALSE(UrlOpener::IsSafeAddress("https://example.com/" + std::string(3000, 'a')));

  Log::SetEcho(false);
  Log::Clear();
  SdlUrl sdl;
  EXPECT_FALSE(sdl.OpenURL("file:///etc/passwd"));
  EXPECT_TRUE(Log::Contains("url: refused \"file:///etc/passwd\""));
  EXPECT_FALSE(sdl.OpenURL("https://example.com/\r\n[info] forged"));
  // The carriage return and the line feed each become a "?", so a refused address stays on one log
  // line and cannot pass for an entry of its own.
  EXPECT_TRUE(Log::Contains("https://example.com/??[info] forged"));

  RecordingUrlOpener recording;
  // The recording opener applies the same rule and files each address under opened or refused, so
  // a test can check both.
  EXPECT_TRUE(recording.OpenURL("https://example.com/rate"));
  EXPECT_FALSE(recording.OpenURL("http://example.com/rate"));
  EXPECT_EQ(recording.opened, std::vector<std::string>{"https://example.com/rate"});
  EXPECT_EQ(recording.refused, std::vector<std::string>{"http://example.com/rate"});
}

}  // namespace
}  // namespace ht
