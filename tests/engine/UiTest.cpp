#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawContext.h"
#include "engine/render/RenderList.h"
#include "engine/render/View.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/Image.h"
#include "engine/ui/ImageMesh.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

namespace ht {
namespace {

// Receives button calls by name.
class Receiver : public BehaviourOf<Receiver> {
 public:
  Receiver() {
    Expose("Hit", &Receiver::Hit);
    Expose("Take", &Receiver::Take);
    Expose("Name", &Receiver::Name);
  }
  void Hit() { calls.push_back("Hit"); }
  void Take(int v) { calls.push_back("Take" + std::to_string(v)); }
  void Name(const std::string& s) { calls.push_back("Name:" + s); }
  std::vector<std::string> calls;
};

// Records what game code would see of the pointer in its Update.
class GameTouch : public BehaviourOf<GameTouch> {
 public:
  void Update() override {
    const InputState& in = gameObject().runtime()->input();
    if (in.pointerDown() || in.pointerHeld() || in.pointerUp())
      seen.push_back(in.uiSelected ? 'u' : 'g');
  }
  std::string seen;
};

// A 1080x1920 screen with no camera: the canvas is 1080x1920 reference pixels, one per
// screen pixel, centred on the screen (540, 960).
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::Clear();
    canvas = &rt.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    receiver = &rt.CreateObject("Receiver").AddComponent<Receiver>();
  }

  GameObject& Box(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                  bool withImage = true) {
    GameObject& o = rt.CreateObject(name, &parent.transform());
    UiRect& r = o.AddComponent<UiRect>();
    r.anchoredPosition = position;
    r.sizeDelta = size;
    if (withImage) o.AddComponent<Image>();
    return o;
  }
  Button& MakeButton(GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                     const std::string& onClick) {
    GameObject& o = Box(parent, name, position, size);
    Button& b = o.AddComponent<Button>();
    b.onClick = UiCall::ParseList(onClick, "test");
    return b;
  }
  // Screen pixel of a canvas point (canvas centre = 0 0).
  static Vec2 At(float x, float y) { return {540 + x, 960 + y}; }
  void Down(Vec2 p) { rt.input().Push({InputEvent::Type::PointerDown, p}); }
  void Move(Vec2 p) { rt.input().Push({InputEvent::Type::PointerMove, p}); }
  void Up(Vec2 p) { rt.input().Push({InputEvent::Type::PointerUp, p}); }
  void Tap(Vec2 p) {
    Down(p);
    rt.Frame();
    Up(p);
    rt.Frame();
  }

  Runtime rt;
  GameObject* canvas = nullptr;
  Receiver* receiver = nullptr;
};

TEST_F(UiTest, LayoutPlacesBoxesByAnchorsPivotAndSize) {
  GameObject& panel = Box(*canvas, "Panel", {0, 0}, {0, 0});
  UiRect& pr = *panel.GetComponent<UiRect>();
  pr.anchorMin = {0, 0};
  pr.anchorMax = {1, 0.5f};  // the bottom half, full width
  GameObject& corner = Box(panel, "Corner", {-20, -10}, {100, 50});
  UiRect& cr = *corner.GetComponent<UiRect>();
  cr.anchorMin = cr.anchorMax = {1, 1};
  cr.pivot = {1, 1};
  rt.Frame();

  EXPECT_EQ(pr.rectSize(), Vec2(1080, 960));
  EXPECT_EQ(panel.transform().localPosition().xy(), Vec2(0, -480));
  // Top-right corner of the panel, 20 left and 10 down.
  EXPECT_EQ(corner.transform().localPosition().xy(), Vec2(520, 470));
  EXPECT_EQ(cr.rectMin(), Vec2(-100, -50));

  // Moving the transform (code, an animation) moves the anchored position with it, and
  // the next layout keeps it.
  corner.transform().SetLocalPosition({500, 400, 0});
  rt.Frame();
  EXPECT_EQ(cr.anchoredPosition, Vec2(-40, -80));
  EXPECT_EQ(corner.transform().localPosition().xy(), Vec2(500, 400));

  // A narrower screen: the canvas keeps 1080 reference pixels across and grows taller.
  rt.screenWidth = 540;
  rt.screenHeight = 1200;
  rt.Frame();
  EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 0.5f);
  EXPECT_EQ(pr.rectSize(), Vec2(1080, 1200));
}

TEST_F(UiTest, TopmostTargetTakesThePointerAndDisabledButtonsSwallowIt) {
  MakeButton(*canvas, "Below", {0, 0}, {300, 300}, "Receiver.Take(1)");
  Button& above = MakeButton(*canvas, "Above", {100, 0}, {300, 300}, "Receiver.Take(2)");
  GameObject& glass = Box(*canvas, "Glass", {-100, 0}, {100, 300});
  glass.GetComponent<Image>()->raycastTarget = false;  // the pointer passes through

  Tap(At(0, 0));     // both buttons there: the later sibling is on top
  Tap(At(-120, 0));  // only the lower one, under a see-through image
  above.interactable = false;
  Tap(At(0, 0));  // a disabled button swallows the press: the one below gets nothing
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Take2", "Take1"}));
  EXPECT_EQ(rt.ui().HitTest(At(0, 0)), &above.gameObject());
  EXPECT_EQ(rt.ui().HitTest(At(-600, 0)), nullptr);
}

TEST_F(UiTest, ClickNeedsReleaseOverTheSameButton) {
  Button& b = MakeButton(*canvas, "Button", {0, 0}, {200, 100}, "Receiver.Hit; Receiver.Name(go)");
  int listened = 0;
  b.AddListener([&] { ++listened; });

  Down(At(0, 0));
  rt.Frame();
  EXPECT_TRUE(b.isPressed());
  EXPECT_TRUE(receiver->calls.empty()) << "nothing happens on the press";
  Move(At(300, 0));
  rt.Frame();
  EXPECT_FALSE(b.isPressed()) << "the pressed look follows the pointer";
  Up(At(300, 0));
  rt.Frame();
  EXPECT_TRUE(receiver->calls.empty()) << "released outside: no click";

  Down(At(0, 0));
  rt.Frame();
  Move(At(300, 0));
  rt.Frame();
  Move(At(10, 0));
  rt.Frame();
  Up(At(10, 0));
  rt.Frame();
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit", "Name:go"}));
  EXPECT_EQ(listened, 1);
  EXPECT_EQ(rt.ui().currentSelectedGameObject(), &b.gameObject());
  Tap(At(-500, -900));  // a press elsewhere deselects
  EXPECT_EQ(rt.ui().currentSelectedGameObject(), nullptr);
}

TEST_F(UiTest, ButtonTurnedOffWhileHeldDoesNotClick) {
  Button& b = MakeButton(*canvas, "Button", {0, 0}, {200, 100}, "Receiver.Hit");
  Down(At(0, 0));
  rt.Frame();
  b.interactable = false;
  rt.Frame();
  b.interactable = true;
  Up(At(0, 0));
  rt.Frame();
  EXPECT_TRUE(receiver->calls.empty());
}

TEST_F(UiTest, InterfaceHoldsThePointerFromPressThroughRelease) {
  MakeButton(*canvas, "Button", {0, 0}, {200, 100}, "Receiver.Hit");
  Button& off = MakeButton(*canvas, "Off", {0, 400}, {200, 100}, "Receiver.Hit");
  off.interactable = false;
  GameTouch& game = rt.CreateObject("Game").AddComponent<GameTouch>();
  rt.Frame();  // Start

  Tap(At(0, 0));  // the button's press and release frames belong to the interface
  rt.Frame();
  EXPECT_FALSE(rt.input().uiSelected) << "the frame after the release is free again";
  Tap(At(0, 400));     // a disabled button selects nothing
  Tap(At(300, -700));  // empty space
  EXPECT_EQ(game.seen, "uugggg");
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit"}));
}

TEST_F(UiTest, ButtonLookFollowsItsState) {
  Button& b = MakeButton(*canvas, "Button", {0, 0}, {200, 100}, "");
  Image& image = *b.gameObject().GetComponent<Image>();
  image.sprite = "normal";
  b.transition = Button::Transition::SpriteSwap;
  b.pressedSprite = "pressed";
  b.disabledSprite = "disabled";
  rt.Frame();
  EXPECT_EQ(image.sprite, "normal");
  Down(At(0, 0));
  rt.Frame();
  EXPECT_EQ(image.sprite, "pressed");
  Up(At(0, 0));
  rt.Frame();
  EXPECT_EQ(image.sprite, "normal");
  b.interactable = false;
  rt.Frame();
  EXPECT_EQ(image.sprite, "disabled");

  b.transition = Button::Transition::ColorTint;
  rt.Frame();
  EXPECT_EQ(image.tint, b.disabledColor);
  EXPECT_EQ(image.sprite, "normal");
  image.color = {1, 0, 0, 1};  // an animated colour is kept apart from the tint
  b.interactable = true;
  rt.Frame();
  EXPECT_EQ(image.tint, b.normalColor);
  EXPECT_EQ(image.DrawColor(), (Color{1, 0, 0, 1}));
}

TEST_F(UiTest, HandlersFromSceneSettings) {
  struct Case {
    const char* onClick;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"Receiver.Hit", {"Hit"}},
      {"Receiver.Take(42)", {"Take42"}},
      {"Receiver.Name( PopUpRate )", {"Name:PopUpRate"}},
      {" Receiver.Hit ;Receiver.Take(-3) ", {"Hit", "Take-3"}},
      {"Missing.Hit", {}},
      {"Receiver.NoSuchOperation", {}},
      {"NoDot; Receiver.Take(1", {}},
  };
  for (const Case& c : cases) {
    receiver->calls.clear();
    Properties p("test");
    p.Set("onClick", c.onClick);
    Button b;
    b.Configure(p);
    for (const UiCall& call : b.onClick) call.Invoke(rt);
    EXPECT_EQ(receiver->calls, c.calls) << c.onClick;
  }
  // The split form names the target and operation apart, with a path.
  GameObject& holder = rt.CreateObject("Holder");
  Receiver& deep = rt.CreateObject("Deep", &holder.transform()).AddComponent<Receiver>();
  Properties p("test");
  p.Set("target", "Holder/Deep");
  p.Set("operation", "Take");
  p.Set("argument", "5");
  Button b;
  b.Configure(p);
  ASSERT_EQ(b.onClick.size(), 1u);
  b.onClick[0].Invoke(rt);
  EXPECT_EQ(deep.calls, (std::vector<std::string>{"Take5"}));
  EXPECT_TRUE(Log::Contains("Missing.Hit: no such object"));
}

TEST_F(UiTest, ScrollDragTakesOverFromAButtonAndGlides) {
  GameObject& view = Box(*canvas, "Scroll", {0, 0}, {400, 300});
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = Box(view, "Content", {0, 0}, {1200, 300});
  Button& card = MakeButton(content, "Card", {0, 0}, {300, 300}, "Receiver.Hit");
  rt.Frame();
  // The content is three views wide: 0 at its left end, 1 at its right end.
  EXPECT_FLOAT_EQ(scroll.horizontalNormalizedPosition(), 0.5f);

  Down(At(0, 0));
  rt.Frame();
  EXPECT_TRUE(card.isPressed());
  for (int i = 1; i <= 6; ++i) {
    Move(At(-20.0f * i, 0));
    rt.Frame();
  }
  EXPECT_FALSE(card.isPressed()) << "the drag cancels the press";
  EXPECT_TRUE(scroll.dragging());
  EXPECT_TRUE(rt.input().uiSelected);
  const float dragged = content.GetComponent<UiRect>()->anchoredPosition.x;
  EXPECT_NEAR(dragged, -120 + 20, 1e-3) << "follows the pointer from where the drag began";
  Up(At(-120, 0));
  rt.Frame();
  EXPECT_TRUE(receiver->calls.empty()) << "a drag is not a click";
  EXPECT_LT(scroll.velocity.x, -100) << "released while moving";

  // Inertia carries it on, slowing, until it stands still.
  float last = content.GetComponent<UiRect>()->anchoredPosition.x;
  rt.RunFrames(10);
  EXPECT_LT(content.GetComponent<UiRect>()->anchoredPosition.x, last);
  rt.RunFrames(600);
  EXPECT_EQ(scroll.velocity.x, 0);
  last = content.GetComponent<UiRect>()->anchoredPosition.x;
  rt.RunFrames(5);
  EXPECT_EQ(content.GetComponent<UiRect>()->anchoredPosition.x, last);
  EXPECT_GT(scroll.horizontalNormalizedPosition(), 0.5f);
  EXPECT_LE(scroll.horizontalNormalizedPosition(), 1.0f + 1e-3f);
}

TEST_F(UiTest, ElasticContentSpringsBackPastItsEnd) {
  GameObject& view = Box(*canvas, "Scroll", {0, 0}, {400, 300});
  ScrollRect& scroll = view.AddComponent<ScrollRect>();
  GameObject& content = Box(view, "Content", {0, 0}, {800, 300});
  UiRect& cr = *content.GetComponent<UiRect>();
  rt.Frame();
  // Pulled 600 to the right: the left end is 400 past the view's, pulled less than that.
  Down(At(0, 0));
  rt.Frame();
  Move(At(20, 0));
  rt.Frame();
  Move(At(620, 0));
  rt.Frame();
  EXPECT_GT(cr.anchoredPosition.x, 200);
  EXPECT_LT(cr.anchoredPosition.x, 200 + 400) << "stretches less than the pointer moved";
  Up(At(620, 0));
  rt.Frame();
  rt.RunFrames(120);
  EXPECT_NEAR(cr.anchoredPosition.x, 200, 1) << "back at the end it was pulled past";
  EXPECT_NEAR(scroll.horizontalNormalizedPosition(), 0, 1e-3);

  scroll.SetHorizontalNormalizedPosition(1);
  EXPECT_NEAR(cr.anchoredPosition.x, -200, 1e-3);
  EXPECT_NEAR(content.transform().localPosition().x, -200, 1e-3) << "moved at once";
}

TEST_F(UiTest, ButtonsInsideAClippedScrollAreOnlyHitInsideIt) {
  GameObject& view = Box(*canvas, "Scroll", {0, 0}, {400, 300});
  view.AddComponent<ScrollRect>().clip = true;
  GameObject& content = Box(view, "Content", {0, 0}, {1200, 300});
  MakeButton(content, "Far", {250, 0}, {200, 200}, "Receiver.Hit");  // half outside
  rt.Frame();
  Tap(At(300, 0));
  EXPECT_TRUE(receiver->calls.empty()) << "the part outside the view is cut away";
  Tap(At(190, 0));
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit"}));
}

TEST_F(UiTest, CameraCanvasFollowsTheCameraAndScalesWithTheScreenWidth) {
  GameObject& cam = rt.CreateObject("Main Camera");
  cam.tag = "MainCamera";
  cam.transform().SetPosition({3, -2, -10});
  cam.AddComponent<Camera>();
  rt.screenWidth = 720;
  rt.screenHeight = 1280;
  Button& b = MakeButton(*canvas, "Button", {0, 0}, {200, 100}, "Receiver.Hit");
  UiRect& r = *b.gameObject().GetComponent<UiRect>();
  r.anchorMin = r.anchorMax = {0, 1};  // top-left corner
  r.pivot = {0, 1};
  rt.Frame();
  const Canvas& c = *canvas->GetComponent<Canvas>();
  EXPECT_NEAR(c.scaleFactor(), 720.0f / 1080, 1e-5);
  const Vec3 world = canvas->transform().position();
  EXPECT_NEAR(world.x, 3, 1e-4);
  EXPECT_NEAR(world.z, 0, 1e-4) << "10 in front of the camera";
  // The button's top-left corner sits at the screen's; 200 reference pixels are 133 px.
  Tap({10, 1270});
  Tap({140, 1270});
  EXPECT_EQ(receiver->calls, (std::vector<std::string>{"Hit"}));
  // A popup scaled up by an animation is hit where it is drawn.
  b.transform().SetLocalScale({2, 2, 1});
  Tap({140, 1270});
  EXPECT_EQ(receiver->calls.size(), 2u);
}

TEST_F(UiTest, GridLayoutPlacesActiveChildrenInCells) {
  GameObject& holder = Box(*canvas, "Grid", {0, 0}, {400, 300}, false);
  GridLayout& grid = holder.AddComponent<GridLayout>();
  grid.cellSize = {100, 50};
  grid.spacing = {10, 20};
  grid.constraint = GridLayout::Constraint::FixedColumnCount;
  grid.constraintCount = 2;
  std::vector<GameObject*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(&Box(holder, "Cell" + std::to_string(i), {}, {}));
  cells[1]->SetActive(false);  // left out, the rest close up
  rt.Frame();
  // The grid's box runs from (-200, -150) to (200, 150); cells fill from its top-left.
  auto centre = [&](int i) {
    return cells[static_cast<size_t>(i)]->transform().localPosition().xy();
  };
  EXPECT_EQ(centre(0), Vec2(-150, 125));
  EXPECT_EQ(centre(2), Vec2(-40, 125));
  EXPECT_EQ(centre(3), Vec2(-150, 55));
  EXPECT_EQ(centre(4), Vec2(-40, 55));
  EXPECT_EQ(cells[2]->GetComponent<UiRect>()->rectSize(), Vec2(100, 50));

  // One row filled column by column, the whole block centred: a carousel strip.
  grid.constraint = GridLayout::Constraint::FixedRowCount;
  grid.constraintCount = 1;
  grid.startAxis = GridLayout::Axis::Vertical;
  grid.alignX = HAlign::Center;
  grid.alignY = VAlign::Middle;
  cells[1]->SetActive(true);
  rt.Frame();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(centre(i), Vec2(-220.0f + 110 * i, 0)) << i;
  // Moving a driven cell from code does not stick: the grid places it again.
  cells[0]->transform().SetLocalPosition({0, 0, 0});
  rt.Frame();
  EXPECT_EQ(centre(0), Vec2(-220, 0));
}

void AddBoxes(const GameObject& o, std::vector<float>& out) {
  const Vec3 p = o.transform().localPosition();
  for (float v : {p.x, p.y, p.z}) out.push_back(v);
  if (const UiRect* r = o.GetComponent<UiRect>())
    for (float v : {r->rectSize().x, r->rectSize().y, r->anchoredPosition.x, r->anchoredPosition.y,
                    r->sizeDelta.x, r->sizeDelta.y})
      out.push_back(v);
  for (const auto& c : o.children()) AddBoxes(*c, out);
}

// Every object's box as laid out, to the bit.
std::vector<float> Boxes(const GameObject& o) {
  std::vector<float> out;
  AddBoxes(o, out);
  return out;
}

// Lays out every box below a canvas, shown or not, as the canvas once did every frame.
void LayOutEverything(GameObject& o, Vec2 parentMin, Vec2 parentSize) {
  if (o.IsDestroyed() || o.GetComponent<Canvas>()) return;
  Vec2 mn, sz;
  if (UiRect* r = o.GetComponent<UiRect>()) {
    r->Layout(parentMin, parentSize);
    mn = r->rectMin();
    sz = r->rectSize();
  } else {
    const Vec3 p = o.transform().localPosition(), s = o.transform().localScale();
    mn = {(parentMin.x - p.x) / s.x, (parentMin.y - p.y) / s.y};
    sz = {parentSize.x / s.x, parentSize.y / s.y};
  }
  if (GridLayout* grid = o.GetComponent<GridLayout>(); grid && grid->enabled())
    grid->Arrange(o, sz);
  for (const auto& c : o.children()) LayOutEverything(*c, mn, sz);
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Layout visits only what is shown or marked. Whatever the frame did (boxes moved, resized,
// shown, hidden, moved to another parent, grid cells shown, the screen turned), laying the
// whole tree out again afterwards must change nothing: a box left stale shows up here.
TEST_F(UiTest, LayingOutOnlyWhatChangedMatchesLayingOutEverything) {
  std::vector<GameObject*> boxes;
  GameObject& panel = Box(*canvas, "Panel", {10, 20}, {600, 800});
  GameObject& hidden = Box(*canvas, "Hidden", {-30, 0}, {500, 500});
  GameObject& grid = Box(hidden, "Grid", {0, 0}, {400, 300}, false);
  grid.AddComponent<GridLayout>().cellSize = {80, 40};
  GameObject& plain = rt.CreateObject("Plain", &panel.transform());
  plain.transform().SetLocalScale({2, 2, 1});
  for (GameObject* parent : {&panel, &hidden, &grid, &plain})
    for (int i = 0; i < 4; ++i) {
      GameObject& b =
          Box(*parent, parent->name + std::to_string(i), {5.0f * i, -3.0f * i}, {40.0f + i, 30});
      if (i == 1) b.GetComponent<UiRect>()->anchorMax = {1, 1};  // stretches with its parent
      boxes.push_back(&b);
    }
  hidden.SetActive(false);
  Canvas& c = *canvas->GetComponent<Canvas>();
  uint32_t state = 12345;
  auto next = [&](uint32_t n) {
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % n;
  };
  for (int frame = 0; frame < 400; ++frame) {
    for (int k = 0; k < 3; ++k) {
      GameObject& b = *boxes[next(static_cast<uint32_t>(boxes.size()))];
      UiRect& r = *b.GetComponent<UiRect>();
      switch (next(7)) {
        case 0:
          b.transform().SetLocalPosition({static_cast<float>(next(200)) - 100, 7, 0});
          break;
        case 1:
          r.SetSize({static_cast<float>(next(90)) + 10, 25});
          break;
        case 2:
          r.SetAnchoredPosition({static_cast<float>(next(50)), -static_cast<float>(next(50))});
          break;
        case 3:
          b.SetActive(!b.activeSelf());
          break;
        case 4:
          (next(2) ? hidden : panel).SetActive(next(3) != 0);
          break;
        case 5:
          b.transform().SetParent(&boxes[next(static_cast<uint32_t>(boxes.size()))]->transform(),
                                  false);
          break;
        case 6:
          rt.screenWidth = 540 + 270 * static_cast<int>(next(3));
          break;
      }
    }
    rt.Frame();
    const std::vector<float> incremental = Boxes(*canvas);
    for (const auto& child : canvas->children())
      LayOutEverything(*child, c.size() * -0.5f, c.size());
    ASSERT_TRUE(SameBits(incremental, Boxes(*canvas))) << "frame " << frame;
  }
}

// The widgets are gathered from the tree again only when an interface object changes: a
// moving, blinking field object and frames with nothing new leave the gathered list alone.
TEST_F(UiTest, WidgetsAreGatheredAgainOnlyWhenTheInterfaceChanges) {
  MakeButton(*canvas, "Shown", {-200, 0}, {100, 100}, "Receiver.Take(1)");
  Button& later = MakeButton(*canvas, "Later", {200, 0}, {100, 100}, "Receiver.Take(2)");
  later.gameObject().SetActive(false);
  GameObject& zombie = rt.CreateObject("Zombie");
  GameObject& limb = rt.CreateObject("Limb", &zombie.transform());
  rt.Frame();
  const uint64_t gathered = rt.ui().gatherCount();
  for (int i = 0; i < 30; ++i) {
    zombie.transform().SetPosition({0.1f * i, 0, 0});
    limb.SetActive(i % 2 == 0);
    rt.Frame();
  }
  EXPECT_EQ(rt.ui().gatherCount(), gathered);

  // Shown: it takes the next tap. Hidden by its picture's flag alone: the tap falls through.
  later.gameObject().SetActive(true);
  Tap(At(200, 0));
  EXPECT_EQ(receiver->calls, std::vector<std::string>{"Take2"});
  EXPECT_GT(rt.ui().gatherCount(), gathered);
  later.gameObject().GetComponent<Image>()->raycastTarget = false;
  rt.Destroy(later);  // the button goes, its picture stays but no longer catches the pointer
  rt.Frame();
  EXPECT_EQ(rt.ui().HitTest(At(200, 0)), nullptr);
  later.gameObject().GetComponent<Image>()->raycastTarget = true;
  rt.Frame();
  EXPECT_EQ(rt.ui().HitTest(At(200, 0)), &later.gameObject());
  rt.Destroy(later.gameObject());
  rt.Frame();
  EXPECT_EQ(rt.ui().HitTest(At(200, 0)), nullptr);
  EXPECT_NE(rt.ui().HitTest(At(-200, 0)), nullptr);
}

double MeshArea(const RenderList& l) {
  double area = 0;
  for (size_t i = 0; i + 2 < l.indices.size(); i += 3) {
    const Vec2 a = l.vertices[l.indices[i]].position, b = l.vertices[l.indices[i + 1]].position,
               c = l.vertices[l.indices[i + 2]].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5;
  }
  return area;
}

TEST(ImageMeshTest, FillsCoverTheirShareOfTheBox) {
  // The pie turns by angle in the box's unit square: its area matches at eighths.
  for (float amount : {0.0f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.875f, 1.0f})
    for (int origin = 0; origin < 4; ++origin)
      for (bool clockwise : {true, false}) {
        RenderList l;
        View v;
        DrawContext ctx(l, v);
        ctx.BeginMesh(-1);
        ImageMesh::FilledRadial(ctx, {}, {0, 0}, {200, 100}, amount, origin, clockwise,
                                Color::White());
        ctx.EndMesh();
        EXPECT_NEAR(MeshArea(l), 20000 * amount, 30) << amount << " " << origin;
        for (const DrawVertex& vx : l.vertices) {
          EXPECT_GE(vx.uv.x, -1e-6f);
          EXPECT_LE(vx.uv.x, 1 + 1e-6f);
        }
      }
  // A quarter from the top, clockwise, is the top-right quarter of the box.
  RenderList l;
  View v;
  DrawContext ctx(l, v);
  ctx.BeginMesh(-1);
  ImageMesh::FilledRadial(ctx, {}, {0, 0}, {100, 100}, 0.25f, Image::kRadialTop, true,
                          Color::White());
  ctx.EndMesh();
  for (const DrawVertex& vx : l.vertices) {
    EXPECT_GE(vx.position.x, 50 - 1e-3);
    EXPECT_GE(vx.position.y, 50 - 1e-3);
  }
}

TEST(ImageMeshTest, SlicedKeepsCornersAndShrinksOversizedBorders) {
  RenderList l;
  View v;
  DrawContext ctx(l, v);
  ctx.BeginMesh(-1);
  ImageMesh::Sliced(ctx, {}, {0, 0}, {300, 60}, {40, 40, 40, 40}, {0.25f, 0.25f, 0.25f, 0.25f},
                    Color::White());
  ctx.EndMesh();
  EXPECT_NEAR(MeshArea(l), 300 * 60, 1e-2);
  // 80 px of borders in 60 px of height: each becomes 30; the middle row vanishes.
  float minY = 1e9f;
  for (const DrawVertex& vx : l.vertices)
    if (vx.position.y > 0 && vx.position.y < 60) minY = std::min(minY, vx.position.y);
  EXPECT_FLOAT_EQ(minY, 30);
  EXPECT_EQ(l.indices.size(), 6u * 6u) << "the middle row is left out";
}

}  // namespace
}  // namespace ht
