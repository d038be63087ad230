#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/render/SpriteRenderer.h"
#include "platform/common/AutoPlayer.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// Nearer than this, the finger touches the child: its collider and the finger's.
constexpr float kChildTouch = 0.6f + 0.35f;

// The field with the bot's finger on it, fed as the headless runner feeds it: the bot
// looks and moves before each frame. Play runs as after the popup's play button, so the
// popup never opens over the field; the zombies are placed by hand.
class BotField {
 public:
  explicit BotField(std::string_view skill, uint64_t seed = 7)
      : bot(*FindAutoplaySkill(skill), seed) {
    field.player().playPressed_gameStarted = true;
    // The loading curtain covers the screen while it opens; zombies come once it is gone.
    field.game.RunUntil(
        [&] {
          const GameObject* curtain = field.game.Find("Canvas/LoadingHolder");
          return !curtain || !curtain->activeInHierarchy();
        },
        5);
  }

  // One frame; `onPress` sees each press the game receives, in world units.
  void Frame() {
    Runtime& runtime = field.game.runtime();
    // Play has been pressed: the power-ups popup the scene opens on its own stays shut.
    if (GameObject* popup = field.game.Find("Canvas/Popups/PowerUpsPopup"))
      if (popup->activeSelf()) popup->SetActive(false);
    bot.BeforeFrame(runtime);
    runtime.Frame();
    const InputState& input = runtime.input();
    if (input.pointerDown()) {
      presses.push_back(Pointer());
      if (onPress) onPress(presses.back());
    }
  }
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      if (done()) return true;
      Frame();
    }
    return done();
  }
  // Where the game's pointer is, in world units.
  Vec2 Pointer() {
    const Vec2 screen = field.game.runtime().input().pointerPosition();
    const Camera* camera = Camera::main();
    return camera ? camera->ScreenToWorldPoint(Vec3(screen, 0)).xy() : screen;
  }
  bool PointerHeld() { return field.game.runtime().input().pointerHeld(); }
  static std::string Sprite(Enemy& enemy) {
    SpriteRenderer* s = enemy.gameObject().GetComponentInChildren<SpriteRenderer>();
    return s ? s->sprite : "";
  }
  static void MoveTo(Enemy& enemy, Vec2 at) {
    enemy.transform().SetPosition(Vec3(at, enemy.transform().position().z));
  }
  // Gone for good: killed, or past the bottom line.
  static bool Over(Enemy& enemy) { return enemy.enemyDestroyed || enemy.passedBound; }
  bool Lost() { return field.player().gameOverCalled; }
  int Lives() { return field.player().lives; }

  FieldScenario field;
  AutoPlayer bot;
  std::vector<Vec2> presses;
  std::function<void(Vec2)> onPress;
};

TEST(AutoPlayerTest, SkatersInTheEdgeColumnsLoseTheirBoardBeforeTheBottom) {
  // A slide centred on an edge column runs off the field; the bot starts it at the edge
  // and runs it inwards instead of letting the skater through.
  for (const char* skill : {"careful", "expert", "novice"})
    for (const float x : {-4.5f, 4.5f})
      for (const uint64_t seed : {1u, 2u}) {
        SCOPED_TRACE(std::string(skill) + " x " + std::to_string(x) + " seed " +
                     std::to_string(seed));
        BotField b(skill, seed);
        Enemy& skater = b.field.Place("ZombieSkater", {x, 8});
        bool boardLost = false;
        b.RunUntil(
            [&] {
              boardLost |= BotField::Sprite(skater).starts_with("zombie_skater_noboard");
              return BotField::Over(skater);
            },
            20);
        EXPECT_TRUE(boardLost);
        EXPECT_TRUE(skater.enemyDestroyed);
        EXPECT_EQ(b.Lives(), 3);
        EXPECT_GE(b.bot.slides(), 1);
      }
}

TEST(AutoPlayerTest, AWalkerJustAheadOfAChildIsPressedOnItsFarSide) {
  // A child just behind covers the walker's middle; this low on the field the walker would
  // be gone before the child fell back far enough for a press there.
  for (const char* skill : {"careful", "expert"})
    for (const uint64_t seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(std::string(skill) + " seed " + std::to_string(seed));
      BotField b(skill, seed);
      Enemy& walker = b.field.Place("ZombieRegular", {0.9f, -5.5f});
      Enemy& child = b.field.Place("Child", {0.9f, -4.7f});
      float nearest = 100;
      b.onPress = [&](Vec2 p) {
        nearest = std::min(nearest, (p - b.field.Position(child)).Length());
      };
      b.RunUntil([&] { return BotField::Over(walker) || b.Lost(); }, 10);
      EXPECT_TRUE(walker.enemyDestroyed);
      EXPECT_FALSE(b.Lost());
      EXPECT_EQ(b.Lives(), 3);
      EXPECT_GT(nearest, kChildTouch);
    }
}

TEST(AutoPlayerTest, ASkaterBesideAChildIsSlidAwayFromIt) {
  // The child a column over and level with the skater: every slide through the skater's
  // middle reaches the child, so the slide starts on the skater and runs the other way.
  for (const float side : {1.0f, -1.0f})
    for (const uint64_t seed : {1u, 2u}) {
      SCOPED_TRACE("skater at x " + std::to_string(0.9f * side) + " seed " + std::to_string(seed));
      BotField b("careful", seed);
      Enemy& skater = b.field.Place("ZombieSkater", {0.9f * side, -5.5f});
      Enemy& child = b.field.Place("Child", {-0.9f * side, -6.0f});
      float nearest = 100;
      bool boardLost = false;
      b.RunUntil(
          [&] {
            if (b.PointerHeld())
              nearest = std::min(nearest, (b.Pointer() - b.field.Position(child)).Length());
            boardLost |= BotField::Sprite(skater).starts_with("zombie_skater_noboard");
            return BotField::Over(skater) || b.Lost();
          },
          10);
      EXPECT_TRUE(boardLost);
      EXPECT_TRUE(skater.enemyDestroyed);
      EXPECT_FALSE(b.Lost());
      EXPECT_EQ(b.Lives(), 3);
      EXPECT_GT(nearest, kChildTouch);
    }
}

TEST(AutoPlayerTest, APlannedPressIsDroppedWhenAChildWalksOntoIt) {
  for (const char* skill : {"careful", "expert"})
    for (const uint64_t seed : {1u, 2u}) {
      SCOPED_TRACE(std::string(skill) + " seed " + std::to_string(seed));
      BotField b(skill, seed);
      Enemy& walker = b.field.Place("ZombieRegular", {-2.7f, 2});
      const Vec2 away(4.5f, 7);
      Enemy& child = b.field.Place("Child", away);  // seen well before it steps in
      float nearest = 100;
      b.onPress = [&](Vec2 p) {
        nearest = std::min(nearest, (p - b.field.Position(child)).Length());
      };
      ASSERT_TRUE(b.RunUntil([&] { return b.bot.taps() > 0; }, 5));
      ASSERT_TRUE(b.presses.empty()) << "the finger is still on its way";

      // The child steps onto the walker and walks along with it for a second.
      BotField::MoveTo(child, b.field.Position(walker));
      b.RunUntil([] { return false; }, 1);
      EXPECT_TRUE(b.presses.empty());
      EXPECT_FALSE(b.Lost());

      // Once the child is clear again, the walker gets its press.
      BotField::MoveTo(child, away);
      b.RunUntil([&] { return BotField::Over(walker) || b.Lost(); }, 10);
      EXPECT_TRUE(walker.enemyDestroyed);
      EXPECT_FALSE(b.Lost());
      EXPECT_GT(nearest, kChildTouch);
    }
}

TEST(AutoPlayerTest, ASlideIsLiftedWhenAChildWalksIntoItsPath) {
  for (const uint64_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    BotField b("careful", seed);
    Enemy& skater = b.field.Place("ZombieSkater", {0.9f, 3});
    Enemy& child = b.field.Place("Child", {-4.5f, 7});
    ASSERT_TRUE(b.RunUntil([&] { return !b.presses.empty(); }, 5));
    ASSERT_EQ(b.bot.slides(), 1);
    const Vec2 down = b.presses.front();
    b.Frame();
    ASSERT_TRUE(b.PointerHeld());
    const Vec2 step = b.Pointer() - down;
    ASSERT_GT(step.Length(), 0.1f);
    const Vec2 along = step * (1 / step.Length());

    // The child steps into the far part of the slide, still ahead of the finger.
    BotField::MoveTo(child, down + along * 2.4f);
    float nearest = 100;
    Vec2 lifted = down;
    b.RunUntil(
        [&] {
          if (!b.PointerHeld()) return true;
          lifted = b.Pointer();
          nearest = std::min(nearest, (lifted - b.field.Position(child)).Length());
          return false;
        },
        1);
    EXPECT_FALSE(b.PointerHeld());
    EXPECT_LT((lifted - down).Length(), 1.5f) << "lifted early in a 2.8 long slide";
    EXPECT_GT(nearest, kChildTouch);

    // The bot goes on with the skater and still keeps off the child.
    b.RunUntil(
        [&] {
          if (b.PointerHeld())
            nearest = std::min(nearest, (b.Pointer() - b.field.Position(child)).Length());
          return BotField::Over(skater) || b.Lost();
        },
        10);
    EXPECT_FALSE(b.Lost());
    EXPECT_GT(nearest, kChildTouch);
  }
}

TEST(AutoPlayerTest, MightyFingerLetsTheFingerOntoSpikes) {
  // A walker crossing spikes: without Mighty Finger the bot waits until it can press beside
  // them; with it, it presses the walker where it stands.
  for (const bool mighty : {false, true}) {
    SCOPED_TRACE(mighty ? "with Mighty Finger" : "without");
    BotField b("careful");
    GameObject& spikes = b.field.PlaceObject("ObstacleSpikes", {0.9f, 0.7f});
    Enemy& walker = b.field.Place("ZombieRegular", {0.9f, 1.5f});
    const SpriteRenderer* picture = spikes.GetComponent<SpriteRenderer>();
    ASSERT_NE(picture, nullptr);
    if (mighty) {
      GlobalVariables::mightyFingerBought = true;  // as the popup's purchase leaves it
      b.field.player().MightyFingerBought();
    }
    const Vec2 middle = spikes.transform().position().xy(), half = picture->DrawSize() * 0.5f;
    int onSpikes = 0;
    b.onPress = [&](Vec2 p) {
      onSpikes += std::fabs(p.x - middle.x) <= half.x && std::fabs(p.y - middle.y) <= half.y;
    };
    b.RunUntil([&] { return BotField::Over(walker) || b.Lost(); }, 10);
    EXPECT_TRUE(walker.enemyDestroyed);
    EXPECT_EQ(b.Lives(), 3);
    EXPECT_EQ(onSpikes > 0, mighty) << onSpikes << " press(es) on the spikes";
    GlobalVariables::mightyFingerBought = false;
  }
}

}  // namespace
}  // namespace ht
