#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/levels/FieldGrid.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// Phones and tablets from the widest to the tallest we support.
struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {
    {"3:4", 1080, 1440}, {"9:16", 1080, 1920}, {"19.5:9", 1080, 2340}, {"9:21", 1080, 2520}};

// A zombie's collider reaches this far from its centre; its picture a little further.
constexpr float kColliderRadius = 0.75f;
constexpr float kPictureHalf = 0.9f;
// The bottom line's top edge: a zombie's collider touching it has crossed.
constexpr float kBottomLineY = -10.0f;

// Everything the level shows while play runs, all at once: the header, every superpower
// with its locked cover, three power-up icons and the wave title.
void ShowEveryControl(FieldScenario& field) {
  for (const char* path :
       {"Canvas/Header", "Canvas/WaveTitleHolder", "Canvas/PowerHolders/PowerHolder1",
        "Canvas/PowerHolders/PowerHolder2", "Canvas/PowerHolders/PowerHolder3",
        "Canvas/SuperpowersHolder/ButtonBombLocked", "Canvas/SuperpowersHolder/ButtonLaserLocked",
        "Canvas/SuperpowersHolder/ButtonSlowLocked"})
    if (GameObject* o = field.game.Find(path)) o->SetActive(true);
  // Without the curtain, which covers everything while it opens.
  if (GameObject* curtain = field.game.Find("Canvas/LoadingHolder")) curtain->SetActive(false);
  field.game.Frames(2);
}

// An interface object's box on the screen, in pixels.
ScreenRect OnScreen(const GameObject& o) {
  const UiRect* rect = o.GetComponent<UiRect>();
  const Canvas* canvas = Canvas::Of(o);
  if (!rect || !canvas) return {};
  const Vec2 lo = rect->rectMin(), hi = lo + rect->rectSize();
  ScreenRect box{1e9f, 1e9f, -1e9f, -1e9f};
  for (Vec2 corner : {lo, hi, Vec2{lo.x, hi.y}, Vec2{hi.x, lo.y}}) {
    const Vec3 world = o.transform().TransformPoint({corner.x, corner.y, 0});
    const Vec2 p = canvas->WorldToScreen().Apply(world.xy());
    box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
           std::max(box.y1, p.y)};
  }
  return box;
}

void CollectShown(const GameObject& o, std::vector<const GameObject*>& out) {
  if (!o.activeInHierarchy()) return;
  if (const Graphic* g = o.GetComponent<Graphic>(); g && g->enabled()) out.push_back(&o);
  for (const auto& child : o.children()) CollectShown(*child, out);
}

// Every lane, from where a zombie spawns to the bottom line, is on the screen with its
// zombies' pictures whole, lies under no interface element that takes a touch, and under
// no picture or label of the interface at all.
TEST(FieldLayoutTest, EveryLaneIsInSightAndFreeOfTheInterfaceOnEveryScreenShape) {
  for (const Shape& s : kShapes) {
    FieldScenario field({.screenWidth = s.width, .screenHeight = s.height});
    ASSERT_TRUE(field.loaded) << s.name;
    ShowEveryControl(field);
    const Camera* camera = Camera::main();
    ASSERT_NE(camera, nullptr);
    const PixelRect view = camera->ViewportRect();
    const UiSystem& ui = field.game.runtime().ui();
    const std::array<float, kFieldColumns>& columns =
        field.manager().grid.spawnPositionsForEnemiesX;

    // Pictures and labels of the controls that stay on screen while play runs.
    std::vector<const GameObject*> shown;
    for (const char* path : {"Canvas/Header", "Canvas/WaveTitleHolder", "Canvas/PowerHolders",
                             "Canvas/SuperpowersHolder", "Canvas/Bars"})
      if (const GameObject* o = field.game.Find(path)) CollectShown(*o, shown);
    ASSERT_GT(shown.size(), 10u) << s.name;

    for (size_t c = 0; c < columns.size(); ++c) {
      for (float y = FieldGrid::kSpawnY; y >= kBottomLineY + kColliderRadius; y -= 0.25f) {
        const std::string at =
            std::string(s.name) + ", column " + std::to_string(c + 1) + ", Y " + std::to_string(y);
        // The collider's reach across the lane, and the picture's sides.
        for (float dx : {-kPictureHalf, -kColliderRadius, 0.0f, kColliderRadius, kPictureHalf}) {
          const Vec2 p = camera->WorldToScreenPoint({columns[c] + dx, y, 0}).xy();
          ASSERT_TRUE(p.x >= view.x && p.x <= view.x + view.width && p.y >= view.y &&
                      p.y <= view.y + view.height)
              << at << " dx " << dx << ": off the screen";
          ASSERT_EQ(ui.HitTest(p), nullptr)
              << at << " dx " << dx << ": " << ui.HitTest(p)->name << " takes the touch";
        }
        // Down to the line the collider's lower edge reaches.
        const Vec2 centre = camera->WorldToScreenPoint({columns[c], y, 0}).xy();
        for (const GameObject* o : shown)
          ASSERT_FALSE(OnScreen(*o).Contains(centre)) << at << ": under " << o->name;
      }
    }
  }
}

// A zombie stepping out from under the top bar is the finger's where it is drawn: just
// below the bar, and on the part still under the bar's lives and coin counter, which are
// no buttons.
TEST(FieldLayoutTest, AZombieDrawnAtTheTopBarIsTheFingersUnderItsPicturesToo) {
  struct Case {
    const char* what;
    const char* under;  // what in the header lies over the tap point
    Vec2 tapOffset;     // from the zombie's centre
  };
  const Case cases[] = {
      {"below the bar", "", {0, -0.5f}},
      {"under the lives", "Canvas/Header/LivesHolder", {0, 0.65f}},
      {"under the coin counter", "Canvas/Header/CoinsHolderHolder", {0, 0.65f}},
  };
  for (const Shape& s : kShapes)
    for (const Case& c : cases) {
      const std::string what = std::string(s.name) + ", " + c.what;
      FieldScenario field({.screenWidth = s.width, .screenHeight = s.height});
      ASSERT_TRUE(field.loaded) << what;
      ShowEveryControl(field);
      const Camera* camera = Camera::main();
      ASSERT_NE(camera, nullptr);
      // Just spawned, under the element named (or mid-field for the first case).
      float x = 0;
      if (*c.under) {
        const GameObject* over = field.game.Find(c.under);
        ASSERT_NE(over, nullptr) << what;
        const ScreenRect box = OnScreen(*over);
        x = camera->ScreenToWorldPoint({(box.x0 + box.x1) / 2, 0, 0}).x;
        const Vec2 tap =
            camera->WorldToScreenPoint({x, FieldGrid::kSpawnY + c.tapOffset.y, 0}).xy();
        ASSERT_TRUE(box.Contains(tap)) << what << ": the tap is not under it";
      }
      Enemy& zombie = field.Place("ZombieRegular", {x, FieldGrid::kSpawnY});
      field.game.Frames(1);
      field.Tap(field.Position(zombie) + c.tapOffset);
      field.game.Frames(2);
      EXPECT_TRUE(zombie.enemyDestroyed) << what;
    }
}

// The back key during a lesson opens the pause screen, and touching the child lesson's
// child the game-over screen: both are drawn over the lesson's panel and marks, so their
// buttons are not under the lesson's words.
TEST(FieldLayoutTest, ThePauseAndGameOverScreensAreDrawnOverTheLessonsOverlay) {
  FieldScenario field;
  ASSERT_TRUE(field.loaded);
  const GameObject* lesson = field.game.Find("TutorialHolder/TutorialTextHolder");
  ASSERT_NE(lesson, nullptr);
  const Canvas* lessonCanvas = Canvas::Of(*lesson);
  ASSERT_NE(lessonCanvas, nullptr);
  for (const char* path : {"Canvas/Popups/PausePopup", "Canvas/Popups/GameOverPopup"}) {
    const GameObject* screen = field.game.Find(path);
    ASSERT_NE(screen, nullptr) << path;
    const Canvas* canvas = Canvas::Of(*screen);
    ASSERT_NE(canvas, nullptr) << path;
    ASSERT_EQ(canvas->sortingLayerIndex(), lessonCanvas->sortingLayerIndex()) << path;
    EXPECT_GT(canvas->sortingOrder, lessonCanvas->sortingOrder) << path;
  }
}

}  // namespace
}  // namespace ht
