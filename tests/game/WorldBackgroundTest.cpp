/*
 * Loads the game scene for a chosen world and checks which ground picture the "Background" object
 * ends up with. Worlds 1 to 3 each get their own, while a world without one keeps the scene's
 * picture and logs the lack. The last test needs no scene and feeds the sprite list to the
 * component directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/SpriteCatalog.h"
#include "engine/render/SpriteRenderer.h"
#include "game/effects/WorldBackground.h"
#include "tests/game/Scenario.h"

namespace ht {
namespace {

using test::Scenario;

// Gives null when the object or its renderer is missing, so callers assert before they read the
// sprite.
const SpriteRenderer* GroundOfWorld(Scenario& game) {
  const GameObject* background = game.Find("Background");
  return background ? background->GetComponent<SpriteRenderer>() : nullptr;
}

TEST(WorldBackgroundTest, EachWorldShowsItsOwnGround) {
  struct Case {
    int world;
    const char* sprite;
  };
  const Case cases[] = {
      {1, "bg_world1_graveyard"},
      {2, "bg_world2_city"},
      {3, "bg_world3_lava"},
  };
  for (const Case& c : cases) {
    Scenario::Options o;
    o.world = c.world;
    o.level = 5;
    Scenario game(o);
    ASSERT_TRUE(game.Load("GameScene"));
    const SpriteRenderer* ground = GroundOfWorld(game);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->sprite, c.sprite) << "world " << c.world;

    // The picture exists and is drawn at its own shape: the three worlds share the size
    // the scene gives, and none is stretched into it.
    const SpriteInfo* info = SpriteCatalog::Get().Find(ground->sprite);
    ASSERT_NE(info, nullptr) << ground->sprite;
    const Vec2 size = ground->DrawSize();
    // Equal scale on both axes means no stretching: a 200 by 100 picture drawn 4 by 2 gives 0.02
    // twice, but drawn 4 by 3 it gives 0.02 and 0.03.
    EXPECT_NEAR(size.x / info->width, size.y / info->height, 1e-4f) << ground->sprite;
    EXPECT_FALSE(Log::Contains("WorldBackground")) << "world " << c.world;
    EXPECT_FALSE(Log::Contains(ground->sprite)) << "no fault reported for the picture";
  }
}

TEST(WorldBackgroundTest, AWorldWithoutAPictureKeepsTheScenesAndSaysSo) {
  Scenario::Options o;
  o.world = 4;
  Scenario game(o);
  ASSERT_TRUE(game.Load("GameScene"));
  const SpriteRenderer* ground = GroundOfWorld(game);
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(ground->sprite, "bg_world1_graveyard");
  EXPECT_TRUE(Log::Contains("no background for world 4"));
}

TEST(WorldBackgroundTest, TheListIsReadInWorldOrder) {
  WorldBackground w;
  Properties p("test");
  // Runs of spaces and tabs separate the names, and worlds count from 1. Worlds 0 and 4 lie
  // outside the three names and give an empty string.
  p.Set("BgForWorld", "  a\tb   c ");
  w.Configure(p);
  EXPECT_EQ(w.SpriteForWorld(1), "a");
  EXPECT_EQ(w.SpriteForWorld(3), "c");
  EXPECT_EQ(w.SpriteForWorld(0), "");
  EXPECT_EQ(w.SpriteForWorld(4), "");
}

}  // namespace
}  // namespace ht
