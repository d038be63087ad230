/*
 * Follows a coin on the field from lying still, through blinking, to being picked or fading away,
 * together with the bag in the header that counts the picks. Tests place coins by hand, advance
 * the game by seconds or frames, and read the outcome from animator states and the count. That
 * count is static and outlives a scene, so a new scene has to set it back to 0.
 */
#include <gtest/gtest.h>

#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "game/enemies/Coin.h"
#include "game/state/GlobalVariables.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// The animator sits on a child of the coin, so the coin passed in must have that child.
Animator* CoinAnimator(GameObject& coin) {
  return coin.Find(Coin::kAnimationHolderName)->GetComponent<Animator>();
}

TEST(CoinTest, ACoinBlinksAfterTwoAndAHalfSecondsAndCanStillBePicked) {
  FieldScenario field;
  GameObject& coin = field.PlaceObject("Coin", {0.9f, 1});
  // 2.45 seconds and then 0.1 more straddle the 2.5 second limit, so the blink has to begin
  // between the two checks.
  field.game.Seconds(2.45);
  EXPECT_NE(CoinAnimator(coin)->currentStateName(), Coin::kDisappearState);
  field.game.Seconds(0.1);
  EXPECT_EQ(CoinAnimator(coin)->currentStateName(), Coin::kDisappearState);

  field.Tap({0.9f, 1});
  EXPECT_EQ(CoinsBag::numberOfCollectedCoins, 1);
  EXPECT_EQ(CoinAnimator(coin)->currentStateName(), Coin::kCollectState);
  field.Tap({0.9f, 1});
  EXPECT_EQ(CoinsBag::numberOfCollectedCoins, 1) << "its collider is off once picked";
  field.game.Seconds(0.5);
  EXPECT_FALSE(coin.activeSelf()) << "the collect animation puts it away";

  GameObject& left = field.PlaceObject("Coin", {-0.9f, 1});
  field.game.Seconds(4.2);
  EXPECT_FALSE(left.activeSelf()) << "a coin left alone blinks away";
}

TEST(CoinTest, CoinsPickedInARowCountEachButSwellTheBagOnce) {
  FieldScenario field;
  for (float x : {-2.7f, 0.0f, 2.7f}) field.PlaceObject("Coin", {x, 0});
  field.game.Frames(1);
  Animator* bag = field.game.Find("Canvas/Header/CoinsBag")->GetComponent<Animator>();
  field.Tap({-2.7f, 0});
  ASSERT_EQ(bag->currentStateName(), CoinsBag::kArrivingState);
  // Read before the later taps: a restarted animation would begin again from its start instead of
  // moving on from this value.
  const float started = bag->normalizedTime();
  field.Tap({0, 0});
  field.Tap({2.7f, 0});
  EXPECT_EQ(CoinsBag::numberOfCollectedCoins, 3);
  EXPECT_GT(bag->normalizedTime(), started) << "not restarted by the later coins";
  // The bag counts them live; nothing is paid before the win.
  const Text* live = field.game.Get<Text>("Canvas/Header/CoinsBag/CollectedNumber");
  ASSERT_NE(live, nullptr);
  EXPECT_EQ(live->text, "3");
  EXPECT_EQ(GlobalVariables::money, 0);
  field.game.Seconds(1);
  EXPECT_EQ(bag->currentStateName(), CoinsBag::kIdleState);
}

TEST(CoinTest, ACoinFromSlowTimeKeepsTheNormalPace) {
  FieldScenario field;
  Time::SetTimeScale(0.25f);
  GameObject& slow = field.PlaceObject("Coin", {-2, 0});
  field.game.Frames(1);
  // 1 / 0.25 = 4, so the animation runs four times as fast to cancel the slowed clock.
  EXPECT_FLOAT_EQ(CoinAnimator(slow)->speed(), 4);
  EXPECT_TRUE(Coin::timeScaleChanged);
  Time::SetTimeScale(1);
  GameObject& normal = field.PlaceObject("Coin", {2, 0});
  field.game.Frames(1);
  EXPECT_FLOAT_EQ(CoinAnimator(slow)->speed(), 4) << "kept after Slow Time";
  EXPECT_FLOAT_EQ(CoinAnimator(normal)->speed(), 1);
  EXPECT_FALSE(Coin::timeScaleChanged);
}

TEST(CoinTest, TheBagCountsPerLevelAndItsAbsenceIsLogged) {
  {
    // The inner scope ends the first scene with a count of 1, so the 0 seen below can only come
    // from the second scene's start.
    FieldScenario field;
    field.PlaceObject("Coin", {0, 0});
    field.game.Frames(1);
    field.Tap({0, 0});
    EXPECT_EQ(CoinsBag::numberOfCollectedCoins, 1);
  }
  FieldScenario restarted;
  EXPECT_EQ(CoinsBag::numberOfCollectedCoins, 0) << "a new game scene starts at 0";

  restarted.game.runtime().Destroy(*restarted.game.Find("Canvas/Header/CoinsBag"));
  restarted.game.Frames(1);
  // Cleared here so that the message found below must come from the Instance() call.
  Log::Clear();
  EXPECT_EQ(CoinsBag::Instance(), nullptr);
  EXPECT_TRUE(Log::Contains("Ne postoji instanca ovog tipa"));
}

}  // namespace
}  // namespace ht
