#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/RenderList.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/View.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/UiRect.h"
#include "tests/game/Scenario.h"
#include "tests/program/OffscreenWindow.h"

namespace ht {
namespace {

using test::OffscreenWindow;
using test::Scenario;

// Phones and tablets the field must fill, from the widest to the tallest we support.
struct Shape {
  const char* name;
  int width, height;
};
constexpr Shape kShapes[] = {
    {"3:4 tablet", 540, 720}, {"2:3", 480, 720},    {"9:16", 450, 800},
    {"9:18", 400, 800},       {"9:19.5", 360, 780}, {"9:21", 360, 840},
};

struct Level {
  int world, level;
};
constexpr Level kLevels[] = {{1, 3}, {2, 5}, {3, 8}};

// The game scene of a level on a screen of the given size.
std::unique_ptr<Scenario> LevelOn(const Level& l, int width, int height) {
  Scenario::Options o;
  o.world = l.world;
  o.level = l.level;
  o.screenWidth = width;
  o.screenHeight = height;
  auto game = std::make_unique<Scenario>(o);
  if (!game->Load("GameScene")) return nullptr;
  game->Frames(2);
  return game;
}

// Rows and columns that are letterbox black from edge to edge. The art's darkest ink is
// #2B1B3D, so pure black is only ever the bars.
struct Bands {
  int rows = 0, columns = 0;
};
Bands BlackBands(const std::vector<uint32_t>& px, int width, int height) {
  Bands b;
  for (int y = 0; y < height; ++y) {
    bool black = true;
    for (int x = 0; x < width && black; ++x) black = px[static_cast<size_t>(y) * width + x] == 0;
    b.rows += black;
  }
  for (int x = 0; x < width; ++x) {
    bool black = true;
    for (int y = 0; y < height && black; ++y) black = px[static_cast<size_t>(y) * width + x] == 0;
    b.columns += black;
  }
  return b;
}

TEST(PhoneShapeTest, EveryWorldFillsTabletsAndTallPhonesWithoutBars) {
  for (const Level& l : kLevels)
    for (const Shape& s : kShapes) {
      const std::string what = std::string(s.name) + ", level " + std::to_string(l.world) + "-" +
                               std::to_string(l.level);
      std::unique_ptr<Scenario> game = LevelOn(l, s.width, s.height);
      ASSERT_NE(game, nullptr) << what;
      OffscreenWindow window(s.width, s.height);
      ASSERT_TRUE(window.ready()) << SDL_GetError();
      const std::vector<uint32_t> px = window.Draw(game->runtime());
      const Bands bands = BlackBands(px, s.width, s.height);
      EXPECT_EQ(bands.rows, 0) << what << ": black bars above and below";
      EXPECT_EQ(bands.columns, 0) << what << ": black bars at the sides";
    }
}

// The same promise for every shape in between, from the scene's numbers alone: the
// backdrop's rectangle holds the whole window, not just the camera's view.
TEST(PhoneShapeTest, TheBackdropCoversTheWindowForEveryAspectFrom3x4To9x21) {
  std::unique_ptr<Scenario> game = LevelOn({1, 1}, 1080, 1920);
  ASSERT_NE(game, nullptr);
  const GameObject* background = game->Find("Background");
  ASSERT_NE(background, nullptr);
  const SpriteRenderer* sprite = background->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  const Vec2 centre = background->transform().position().xy();
  const Vec3 scale = background->transform().lossyScale();
  const Vec2 half = {sprite->DrawSize().x * std::fabs(scale.x) / 2,
                     sprite->DrawSize().y * std::fabs(scale.y) / 2};

  Runtime& rt = game->runtime();
  constexpr int kSteps = 60;
  const float wide = 3.0f / 4.0f, tall = 9.0f / 21.0f;
  for (int i = 0; i <= kSteps; ++i) {
    const float aspect = wide + (tall - wide) * i / kSteps;
    rt.screenHeight = 2400;
    rt.screenWidth = static_cast<int>(std::lround(rt.screenHeight * aspect));
    game->Frames(1);  // the camera frames the field anew for the new shape
    const View v = View::Of(rt);
    const Vec2 a = v.ScreenToWorld({0, 0});
    const Vec2 b =
        v.ScreenToWorld({static_cast<float>(rt.screenWidth), static_cast<float>(rt.screenHeight)});
    const std::string what =
        "window " + std::to_string(rt.screenWidth) + "x" + std::to_string(rt.screenHeight);
    EXPECT_LE(centre.x - half.x, std::min(a.x, b.x)) << what;
    EXPECT_GE(centre.x + half.x, std::max(a.x, b.x)) << what;
    EXPECT_LE(centre.y - half.y, std::min(a.y, b.y)) << what;
    EXPECT_GE(centre.y + half.y, std::max(a.y, b.y)) << what;
  }
}

// On a screen wider than 9:16 the view is a centred band: the world is drawn on across
// the bars, the interface is not (a popup waiting off to the side stays unseen).
TEST(PhoneShapeTest, OnWideScreensTheWorldRunsIntoTheBarsAndTheInterfaceDoesNot) {
  constexpr int kWidth = 320, kHeight = 240;  // the view: the middle 135 pixels
  Runtime rt;
  rt.screenWidth = kWidth;
  rt.screenHeight = kHeight;
  GameObject& ground = rt.CreateObject("Ground");
  ground.transform().SetPosition({0, 0, 20});
  SpriteRenderer& picture = ground.AddComponent<SpriteRenderer>();
  picture.sprite = "bg_world2_city";
  picture.size = {40, 40};
  GameObject& canvas = rt.CreateObject("Canvas");
  canvas.AddComponent<Canvas>();
  GameObject& aside = rt.CreateObject("Aside", &canvas.transform());
  UiRect& rect = aside.AddComponent<UiRect>();
  rect.anchorMin = rect.anchorMax = {1, 0.5f};
  rect.pivot = {0, 0.5f};  // starts at the view's right edge and reaches into the bar
  rect.sizeDelta = {600, 600};
  aside.AddComponent<Image>().color = {1, 1, 0, 1};
  rt.Frame();

  OffscreenWindow window(kWidth, kHeight);
  ASSERT_TRUE(window.ready()) << SDL_GetError();
  const std::vector<uint32_t> px = window.Draw(rt);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * kWidth + x]; };
  for (int x : {5, 60, 300, 315}) {
    EXPECT_NE(at(x, kHeight / 2), 0u) << "x " << x << ": the world shows in the bar";
    EXPECT_NE(at(x, kHeight / 2), 0xffff00u) << "x " << x << ": the interface stays in the view";
  }
}

}  // namespace
}  // namespace ht
