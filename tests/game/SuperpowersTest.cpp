/*
 * Sets off the laser and the bomb on a field of placed zombies and checks whom they kill, how long
 * they last and when their button works again. Each test disables the button itself, as a use
 * would, so that only the end of the power can enable it.
 */
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/player/Superpowers.h"
#include "tests/game/FieldScenario.h"

namespace ht::test {
namespace {

// Prefers the component the player already has, as a second one would act on the same laser and
// bomb.
Superpowers& Powers(FieldScenario& field) {
  GameObject& player = field.player().gameObject();
  if (Superpowers* own = player.GetComponent<Superpowers>()) return *own;
  return player.AddComponent<Superpowers>();
}

TEST(SuperpowersTest, LaserKillsUntilDeactivateLaserThenDepartsAndGivesTheButtonBack) {
  FieldScenario field;
  Superpowers& powers = Powers(field);
  ASSERT_NE(powers.laser, nullptr);
  powers.laser->transform().SetPosition({0, 0, 0});  // across the middle of the field
  Button* button = field.game.Get<Button>("Canvas/SuperpowersHolder/ButtonLaser");
  ASSERT_NE(button, nullptr);
  button->interactable = false;  // as its use leaves it

  ASSERT_TRUE(field.player().gameObject().SendMessage("ActivateLaser"));
  const double used = field.game.now();
  Enemy& burnt = field.Place("ZombieRegular", {-2, 0});
  // Standing still keeps it on the beam.
  burnt.speed = 0;
  field.game.Frames(2);
  EXPECT_TRUE(burnt.enemyDestroyed) << "the beam kills what it touches";

  // Stops 0.05 s short of the end, so the beam can be seen still on before the next run waits for
  // it to go off.
  field.game.RunUntil(
      [&] { return field.game.now() - used >= GlobalVariables::laserDuration - 0.05; });
  Collider2D* beam = powers.laser->GetComponent<Collider2D>();
  EXPECT_TRUE(beam->enabled());
  field.game.RunUntil([&] { return !beam->enabled(); }, 1);
  // The collider can change only on a frame, so the tolerance is one and a half frames, 0.025 s.
  EXPECT_NEAR(field.game.now() - used, GlobalVariables::laserDuration, 1.5 / 60);
  EXPECT_TRUE(powers.laser->activeSelf()) << "still departing";

  // The departing beam still shows but no longer kills.
  Enemy& spared = field.Place("ZombieRegular", {2, 0});
  spared.speed = 0;
  field.game.Frames(2);
  EXPECT_FALSE(spared.enemyDestroyed);

  field.game.Seconds(0.5);
  EXPECT_FALSE(powers.laser->activeSelf());
  EXPECT_TRUE(button->interactable);
}

TEST(SuperpowersTest, BombGoesOffOnceAtATimeAndItsEndGivesTheButtonBack) {
  FieldScenario field;
  Superpowers& powers = Powers(field);
  ASSERT_NE(powers.bomb, nullptr);
  Button* button = field.game.Get<Button>("Canvas/SuperpowersHolder/ButtonBomb");
  button->interactable = false;
  Enemy& a = field.Place("ZombieRegular", {-2, 3});
  Enemy& b = field.Place("ZombieRunning", {2, -3});
  field.game.Frames(1);

  powers.ActivateBomb();
  ASSERT_TRUE(powers.bomb->activeSelf());
  field.game.Frames(2);
  EXPECT_TRUE(a.enemyDestroyed);
  EXPECT_TRUE(b.enemyDestroyed);
  field.game.Seconds(0.5);
  EXPECT_FALSE(button->interactable) << "disabled until the blast's animation ends";
  powers.ActivateBomb();  // while it goes off: nothing restarts
  // Over 1.5 s since the first activation; the second call must not have put the end off.
  field.game.Seconds(1.0);
  EXPECT_FALSE(powers.bomb->activeSelf());
  EXPECT_TRUE(button->interactable);
}

}  // namespace
}  // namespace ht::test
