#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/CircleCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "game/state/GlobalVariables.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::CallProbe;
using test::FieldScenario;

// The sparkles and the ripple ring under them play together, or neither does.
bool TapEffectPlaying(FieldScenario& field) {
  auto playing = [&](const char* path) {
    const ParticleSystem* particles = field.game.Get<ParticleSystem>(path);
    return particles && particles->isPlaying();
  };
  const bool sparkles = playing("TouchEffect"), ripple = playing("TouchEffect/Ripple");
  EXPECT_EQ(sparkles, ripple) << "the ripple goes with the sparkles";
  return sparkles && ripple;
}

// A missing label gives a text that matches no number, so the test fails with a readable message
// instead of crashing.
std::string LivesLabel(FieldScenario& field) {
  const Text* label = field.game.Get<Text>("Canvas/Header/LivesHolder/LivesNumber");
  return label ? label->text : "(no label)";
}

TEST(PlayerTest, ADownwardDragNeverBecomesASwipe) {
  FieldScenario field;
  field.Down({0, 6});
  for (int i = 1; i <= 40; ++i) {
    // 0.3 a frame for 40 frames is 12 units of travel, far more than the 1.04 that is enough
    // upwards, so the direction alone must rule the swipe out.
    field.Move({0, 6 - 0.3f * i});
    ASSERT_FALSE(field.player().swiped) << "step " << i;
  }
  EXPECT_LT(field.player().swipingDistanceY, -0.25f);
  field.Up({0, -6});
  EXPECT_FALSE(field.player().canKill);
  // Releasing clears the collected distance, so the next gesture starts from 0.
  EXPECT_EQ(field.player().swipingDistanceY, 0);
}

TEST(PlayerTest, SlowTravelCountsAsASwipeOnlyWithinTheFlickTime) {
  struct Case {
    const char* what;
    Vec2 step;  // per frame, below the per-frame threshold
    int steps;
    int waitFrames;  // held still before moving
    bool swiped;
  };
  // The distances are step times count and close in on the limits: sideways 17 x 0.04 = 0.68 fails
  // and 18 x 0.04 = 0.72 passes; upwards 0.96 fails and 1.04 passes. Waiting 48 frames uses up 0.8
  // s before the finger moves, and the same 0.72 no longer counts.
  const Case cases[] = {
      {"0.72 sideways at once", {0.04f, 0}, 18, 0, true},
      {"0.72 to the left", {-0.04f, 0}, 18, 0, true},
      {"0.68 sideways", {0.04f, 0}, 17, 0, false},
      {"0.72 sideways after 0.8 s", {0.04f, 0}, 18, 48, false},
      {"1.04 upwards at once", {0, 0.04f}, 26, 0, true},
      {"0.96 upwards", {0, 0.04f}, 24, 0, false},
  };
  for (const Case& c : cases) {
    FieldScenario field;
    const Vec2 start{0, 0};
    field.Down(start);
    for (int f = 0; f < c.waitFrames; ++f) field.Move(start);
    // Each point is computed from the start, so rounding errors do not add up near the limits.
    for (int i = 1; i <= c.steps; ++i) field.Move(start + c.step * static_cast<float>(i));
    EXPECT_EQ(field.player().swiped, c.swiped) << c.what;
    GameObject* trail = field.game.Find("Player/RegularTrail");
    EXPECT_EQ(trail->activeSelf(), c.swiped) << c.what << ": the trail shows while swiping";
  }
}

TEST(PlayerTest, TheTapEffectNeedsAQuickReleaseNearTheStart) {
  struct Case {
    const char* what;
    int holdFrames;
    Vec2 releaseAt;
    bool effect;
  };
  const Case cases[] = {
      {"a quick tap", 0, {0, 0}, true},
      // Just inside the reach: exactly 0.5 goes through screen pixels and back.
      {"released 0.49 away", 0, {0.49f, -0.49f}, true},
      {"released 0.6 away", 0, {0.6f, 0}, false},
      {"held 0.25 s", 15, {0, 0}, false},
  };
  for (const Case& c : cases) {
    FieldScenario field;
    field.Down({0, 0});
    for (int f = 0; f < c.holdFrames; ++f) field.Move({0, 0});
    if (c.releaseAt.x != 0 || c.releaseAt.y != 0) field.Move(c.releaseAt);
    field.Up(c.releaseAt);
    EXPECT_EQ(TapEffectPlaying(field), c.effect) << c.what;
  }
}

TEST(PlayerTest, TheLastLifeStopsPlayAtOnceAndEndsTheLevelHalfASecondLater) {
  FieldScenario field;
  field.player().lives = 1;
  field.player().LoseLife();
  EXPECT_EQ(field.player().lives, 0);
  EXPECT_FALSE(Player::playingActive);
  // 0.45 s and then 0.55 s in total close in on the half second from both sides.
  field.game.Seconds(0.45);
  EXPECT_FALSE(field.player().gameOverCalled);
  field.game.Seconds(0.1);
  EXPECT_TRUE(field.player().gameOverCalled);
  EXPECT_EQ(Time::timeScale(), 0);
  // Losing a life with none left must change nothing.
  field.player().LoseLife();
  EXPECT_EQ(field.player().lives, 0) << "never below 0";
  EXPECT_EQ(LivesLabel(field), "0") << "the heart's animation wrote the new number";
}

TEST(PlayerTest, TheLivesLabelShowsThreeOrFiveWithExtraLives) {
  for (const bool extra : {false, true}) {
    FieldScenario field;
    GlobalVariables::extraLivesBought = extra;
    // The purchase is set after the field was built, so the power-ups have to be applied again for
    // the label to follow.
    field.player().SetPowerUps();
    EXPECT_EQ(LivesLabel(field), extra ? "5" : "3");
    // The purchase is global and would otherwise carry over into later tests.
    GlobalVariables::extraLivesBought = false;
  }
}

TEST(PlayerTest, ATapTellsTheObjectUnderTheFingerByItsTag) {
  struct Case {
    const char* name;
    const char* tag;
    bool fireTouch;
    bool clicked, spiked;
  };
  // Fire touch takes the click away from enemies only; friends and obstacles still get theirs. Of
  // the two obstacles, the one named Spikes also gets HandleSpike, while Rock gets the click
  // alone.
  const Case cases[] = {
      {"Zombie", "Enemy", false, true, false},   {"Zombie", "Enemy", true, false, false},
      {"Kid", "Friend", true, true, false},      {"Rock", "Obstacle", true, true, false},
      {"Spikes", "Obstacle", false, true, true}, {"Sign", "Untagged", false, false, false},
  };
  for (const Case& c : cases) {
    FieldScenario field;
    GlobalVariables::fireTouchBought = c.fireTouch;
    GameObject& o = field.game.runtime().CreateObject(c.name);
    o.tag = c.tag;
    o.transform().SetPosition({1, 1, 0});
    o.AddComponent<CircleCollider2D>().radius = 0.5f;
    // Each probe counts the calls of one method name, so both can sit on the same object.
    CallProbe& clicked = o.AddComponent<CallProbe>("ClickedMouseDown");
    CallProbe& spiked = o.AddComponent<CallProbe>("HandleSpike");
    // The tap is about 0.22 from the centre, off the middle but well within the radius of 0.5.
    field.Tap({1.2f, 0.9f});
    EXPECT_EQ(clicked.count(), c.clicked ? 1 : 0) << c.name << " " << c.fireTouch;
    EXPECT_EQ(spiked.count(), c.spiked ? 1 : 0) << c.name;
    GlobalVariables::fireTouchBought = false;
  }
}

TEST(PlayerTest, OutsidePlayOnlyCoinsCanBeTappedAndNotWhilePaused) {
  for (const float timeScale : {1.0f, 0.0f}) {
    FieldScenario field(FieldScenario::Options{.playing = false});
    field.PlaceObject("Coin", {0, 0});
    // Far enough from the coin that each tap can only mean one of them.
    Enemy& zombie = field.Place("ZombieRegular", {2.7f, 2});
    // Runs one frame while time still flows, before the scale is set to 0 in the second round.
    field.game.Frames(1);
    Time::SetTimeScale(timeScale);
    field.Tap({0, 0});
    field.Tap(field.Position(zombie));
    EXPECT_EQ(CoinsBag::numberOfCollectedCoins, timeScale == 0 ? 0 : 1) << timeScale;
    EXPECT_FALSE(zombie.enemyDestroyed);
    // The scale is global; left at 0 it would stop time for whatever runs next.
    Time::SetTimeScale(1);
  }
}

void BackKey(FieldScenario& field) {
  field.game.runtime().input().Push({InputEvent::Type::BackKey, {}});
  field.game.Frames(1);
}

// A slide is under way when play stops; the finger is lifted while it is stopped and play
// goes on. The touch ended with the stop: nothing walking into the spot where the finger
// was is hit, a child there costs nothing, and a finger held through the stop arms nothing.
TEST(PlayerTest, AFingerLiftedWhilePlayIsStoppedLeavesNothingArmed) {
  struct Case {
    const char* what;
    bool appPause;         // the app goes to the background; else the back key pauses
    bool child;            // a child walks into the spot, not a zombie
    bool liftAfterResume;  // held through the stop, lifted once play runs again
  };
  const Case cases[] = {
      {"app pause", true, false, false},
      {"app pause, a child walks in", true, true, false},
      {"the back key's pause", false, false, false},
      {"held through the pause", true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FieldScenario field;
    field.player().playPressed_gameStarted = true;  // as the popup's play button leaves it
    const Vec2 spot{0, 0};
    field.Down({-1, 0});
    field.Move({-0.5f, 0});
    field.Move(spot);
    ASSERT_TRUE(field.player().swiped);
    if (c.appPause) {
      field.game.Pause();
      field.game.Frames(1);
    } else {
      BackKey(field);
    }
    ASSERT_FALSE(Player::playingActive);
    ASSERT_TRUE(field.game.Find("Canvas/Popups/PausePopup")->activeInHierarchy());
    if (!c.liftAfterResume) field.Up(spot);
    if (c.appPause) field.game.Resume();
    BackKey(field);  // the pause screen's back key resumes
    ASSERT_TRUE(Player::playingActive);
    if (c.liftAfterResume) {
      field.Move({0.5f, 0});  // still down: the old touch does not slide on
      EXPECT_FALSE(field.player().swiped);
      field.Up({0.5f, 0});
    }
    EXPECT_FALSE(field.player().canKill);
    EXPECT_FALSE(field.player().swiped);
    EXPECT_FALSE(field.game.Find("Player/RegularTrail")->activeSelf());
    EXPECT_FALSE(field.game.Get<Collider2D>("Player")->enabled());
    Enemy& walker = field.Place(c.child ? "Child" : "ZombieRegular", {0, 1.2f});
    field.game.Seconds(2.5);
    ASSERT_LT(field.Position(walker).y, -0.5f) << "it walked through the spot";
    EXPECT_FALSE(walker.enemyDestroyed);
    EXPECT_FALSE(field.player().gameOverCalled);
    EXPECT_EQ(field.player().lives, 3);
  }
}

// The wave title shows in the top bar, over the spawn line: a zombie stepping out behind
// the words is still the finger's, and the interface does not claim the point (what the
// bot and anything else asking what lies under a finger go by).
TEST(PlayerTest, AZombieBehindTheWaveTitleCanBeTapped) {
  FieldScenario field;
  // Once the loading curtain, which does cover everything, has opened.
  field.game.RunUntil(
      [&] {
        const GameObject* curtain = field.game.Find("Canvas/LoadingHolder");
        return !curtain || !curtain->activeInHierarchy();
      },
      5);
  GameObject* title = field.game.Find("Canvas/WaveTitleHolder");
  ASSERT_NE(title, nullptr);
  title->SetActive(true);
  Enemy& zombie = field.Place("ZombieRegular", {0.9f, 10});
  field.game.Frames(1);
  // The top of its collider, under the bar.
  const Vec2 at = field.Position(zombie) + Vec2{0, 0.65f};
  const Camera* camera = Camera::main();
  ASSERT_NE(camera, nullptr);
  // The title's words do cover it: the press lands on the title's rectangle.
  const GameObject* holder = field.game.Find("Canvas/WaveTitleHolder/AnimationHolder");
  ASSERT_NE(holder, nullptr);
  const UiRect* rect = holder->GetComponent<UiRect>();
  ASSERT_NE(rect, nullptr);
  const Vec2 screen = camera->WorldToScreenPoint(Vec3(at, 0)).xy();
  const Canvas* canvas = Canvas::Of(*holder);
  ASSERT_NE(canvas, nullptr);
  const Vec2 onCanvas = canvas->ScreenToWorld(screen);
  const Vec3 local = holder->transform().InverseTransformPoint({onCanvas.x, onCanvas.y, 0});
  ASSERT_TRUE(rect->ContainsLocal(local.xy()));
  EXPECT_FALSE(field.game.runtime().ui().IsPointerOverInterface(screen));
  field.Tap(at);
  field.game.Frames(2);
  EXPECT_TRUE(zombie.enemyDestroyed);
}

// A slide that kills three or more shows the count by the finger; two earn nothing.
TEST(PlayerTest, ASlideThatKillsThreeOrMoreShowsAMultiKillBurst) {
  for (const int zombies : {2, 4}) {
    FieldScenario field;
    std::vector<Enemy*> row;
    for (int i = 0; i < zombies; ++i)
      row.push_back(&field.Place("ZombieRegular", {-2.7f + 1.8f * static_cast<float>(i), 0}));
    field.game.Frames(2);
    const float y = field.Position(*row[0]).y;
    field.Down({-4.6f, y});
    for (int i = 1; i <= 24; ++i) field.Move({-4.6f + 9.2f * static_cast<float>(i) / 24, y});
    int dead = 0;
    for (const Enemy* z : row) dead += z->enemyDestroyed;
    ASSERT_EQ(dead, zombies) << "the slide kills the whole row";
    const GameObject* words = field.game.Find("Canvas/MultiKill/Words");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->activeSelf(), zombies >= 3) << zombies;
    if (zombies >= 3) {
      const Text* text = words->GetComponent<Text>();
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(text->text, "\u00d7" + std::to_string(zombies) + "!");
    }
    field.Up({4.6f, y});
    field.game.Frames(90);
    EXPECT_FALSE(words->activeSelf()) << "gone a moment after the finger lifts";
  }
}

}  // namespace
}  // namespace ht
