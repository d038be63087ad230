/*
 * Runs the level's special rules in a simulated scene: the portal's trip, protector shields,
 * slowed time, the tutorial freeze and the levitating zombies' hum. Most tests place their objects
 * with FieldScenario, and many get LevelMechanics through the Mechanics helper. They then start a
 * rule directly, by message or by tapping, step frames and check the state on either side of the
 * moment it should change. Several set flags or counts by hand that play would otherwise set, so
 * those lines must come before the rule starts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/ui/Button.h"
#include "game/enemies/Portal.h"
#include "game/levels/LevelMechanics.h"
#include "tests/game/FieldScenario.h"

namespace ht::test {
namespace {

// Uses the component already on the manager's object and adds one only if there is none, so a test
// doesn't end up with two.
LevelMechanics& Mechanics(EnemyManager& manager) {
  if (LevelMechanics* own = manager.gameObject().GetComponent<LevelMechanics>()) return *own;
  return manager.gameObject().AddComponent<LevelMechanics>();
}

// Steps frames until `seconds` have passed since `from`.
void RunTo(Scenario& game, double from, double seconds) {
  game.RunUntil([&] { return game.now() - from >= seconds; });
}

TEST(RespawnPortalTest, HidesTheZombieShowsItLowerAndComesBackAfterTheDelay) {
  struct Case {
    float delay;
    double returnsAt;  // seconds after the entry
  };
  // The zombie comes out at 2.5 s. A delay of 3 brings the portal back at 2.5 + 3 = 5.5 s, but a
  // delay of 1 brings it back at 3.75 s, 1.25 s after the exit and not 1 s.
  for (const Case c : {Case{3.0f, 5.5}, Case{1.0f, 3.75}}) {
    FieldScenario field;
    LevelMechanics& mechanics = Mechanics(field.manager());
    field.manager().delayForPortalRespawn = c.delay;
    GameObject& portalObject = field.PlaceObject("Portal", {0.9f, 2.4f});
    Portal& portal = *portalObject.GetComponent<Portal>();
    GameObject* idle = portalObject.Find(LevelMechanics::kPortalIdlePath);
    portal.portalActivated = true;  // as its own entry contact leaves it
    Enemy& zombie = field.Place("ZombieRegular", {0.9f, 2.6f});
    zombie.speed = 0;
    zombie.allowZMoving = false;  // its own depth rules would hide the exit's
    field.game.Frames(1);
    GameObject* visual = zombie.gameObject().children().front().get();
    const double entered = field.game.now();
    portal.StartCoroutine(mechanics.RespawnPortal(portalObject, zombie.gameObject()));

    // Each moment is checked shortly before and shortly after, here 0.03 s either side of 0.2 s,
    // so a change that comes early fails as well as one that comes late.
    RunTo(field.game, entered, 0.17);
    EXPECT_TRUE(visual->activeSelf());
    RunTo(field.game, entered, 0.23);
    EXPECT_FALSE(visual->activeSelf()) << "hidden at 0.2 s";
    EXPECT_TRUE(zombie.indestructible);
    RunTo(field.game, entered, 1.53);
    EXPECT_FALSE(idle->activeSelf());
    RunTo(field.game, entered, 2.47);
    EXPECT_FALSE(visual->activeSelf());
    // Read just before the exit, because a low exit moves the zombie 4 units in depth and the
    // check below needs the value from before.
    const float depth = zombie.transform().position().z;
    RunTo(field.game, entered, 2.53);
    EXPECT_TRUE(visual->activeSelf()) << "shown at 2.5 s";
    EXPECT_FALSE(zombie.indestructible);
    const Vec3 out = zombie.transform().position();
    // Either exit row may be chosen, so both heights are accepted and the expected depth follows
    // from the one that came up.
    EXPECT_TRUE(std::fabs(out.y - FieldGrid::portalEndPosY1) < 1e-3 ||
                std::fabs(out.y - FieldGrid::portalEndPosY2) < 1e-3)
        << out.y;
    EXPECT_FLOAT_EQ(out.x, portalObject.transform().position().x);
    EXPECT_FLOAT_EQ(out.z, out.y < LevelMechanics::kLowExitY ? depth - 4.0f : depth);

    RunTo(field.game, entered, c.returnsAt - 0.04);
    EXPECT_TRUE(portal.portalActivated) << "delay " << c.delay;
    // Until the delay is over the portal stays away from its start row and counts as activated.
    EXPECT_NE(portalObject.transform().position().y, FieldGrid::portalStartPosY);
    RunTo(field.game, entered, c.returnsAt + 0.04);
    EXPECT_FALSE(portal.portalActivated) << "delay " << c.delay;
    EXPECT_FLOAT_EQ(portalObject.transform().position().y, FieldGrid::portalStartPosY);
    EXPECT_TRUE(idle->activeSelf());
  }
}

TEST(RespawnPortalTest, ExitsAvoidTheColumnsTakenOnTheirRow) {
  Scenario game;
  // Spikes fill five columns of the upper exit row and three of the lower one.
  game.UseLevel("WA#1", "WA#1", "WA#1",
                "OS#1#5__OS#2#5__OS#3#5__OS#4#5__OS#5#5__OS#1#6__OS#2#6__OS#3#6__PO#0.5");
  ASSERT_TRUE(game.Load("GameScene"));
  game.Frames(1);
  EnemyManager& manager = game.manager();
  ASSERT_TRUE(manager.portalExists);
  // Five of six columns are taken on the upper exit row, which leaves one; three are taken on the
  // lower, which leaves three.
  ASSERT_EQ(manager.grid.validEnd1PositionsForPortalX.size(), 1u);
  ASSERT_EQ(manager.grid.validEnd2PositionsForPortalX.size(), 3u);
  LevelMechanics& mechanics = Mechanics(manager);
  GameObject& portalObject = manager.portalTransform->gameObject();
  Portal& portal = *portalObject.GetComponent<Portal>();
  GameObject& zombie =
      game.runtime().Instantiate(*Assets::Template("ZombieRegular"), Vec3(0, 9, 0));
  zombie.GetComponent<Enemy>()->speed = 0;

  int upper = 0, lower = 0;
  for (int run = 0; run < 24; ++run) {
    // No contact starts the portal here, so the flag is set by hand for every run. The wait at the
    // end of the loop lets it clear, so two trips don't overlap.
    portal.portalActivated = true;
    const double entered = game.now();
    portal.StartCoroutine(mechanics.RespawnPortal(portalObject, zombie));
    RunTo(game, entered, 2.0);
    // At 2 s the portal is already at its exit and hasn't gone back yet. The exit rows lie at y
    // -1.0 and -2.7, so -2 tells them apart.
    const Vec2 exit = portalObject.transform().position().xy();
    for (const Vec2 cell : manager.grid.takenCells)
      EXPECT_FALSE(std::fabs(cell.x - exit.x) < 1e-3 && std::fabs(cell.y - exit.y) < 1e-3)
          << "run " << run << " left at " << exit.x << ", " << exit.y;
    (exit.y > -2 ? upper : lower)++;
    ASSERT_TRUE(game.RunUntil([&] { return !portal.portalActivated; }, 5));
  }
  // Both rows must have come up, or the check against taken cells would say nothing about one of
  // them.
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);
}

TEST(ShieldsTest, TwoProtectorsKeepTheShieldsUpUntilBothLoseTheirPower) {
  FieldScenario field;
  Enemy& first = field.Place("ZombieProtector", {-2.7f, 5});
  Enemy& second = field.Place("ZombieProtector", {2.7f, 5});
  Enemy& walker = field.Place("ZombieRegular", {0, 5});
  // Standing still, the zombies stay where the taps are aimed.
  for (Enemy* z : {&first, &second, &walker}) z->speed = 0;
  field.game.Seconds(3.4);
  ASSERT_EQ(field.manager().numberOfProtectorsInGame, 2);
  ASSERT_TRUE(walker.shieldOn);
  EXPECT_FALSE(first.shieldOn) << "protectors shield the others, not themselves";

  // Two taps take a protector's power. The shields hang on the number of protectors left, so going
  // from 2 to 1 changes nothing for the walker and only 0 drops them.
  field.Tap(field.Position(first));
  field.Tap(field.Position(first));
  ASSERT_TRUE(first.protectorNoLonger);
  EXPECT_EQ(field.manager().numberOfProtectorsInGame, 1);
  EXPECT_TRUE(walker.shieldOn) << "the second protector still holds them";
  EXPECT_TRUE(walker.shield->activeSelf());
  EXPECT_TRUE(field.manager().shieldOn);

  field.Tap(field.Position(second));
  field.Tap(field.Position(second));
  EXPECT_EQ(field.manager().numberOfProtectorsInGame, 0);
  EXPECT_FALSE(walker.shieldOn);
  EXPECT_FALSE(walker.shield->activeSelf());
  EXPECT_FALSE(field.manager().shieldOn);
}

TEST(SlowTimeTest, QuarterSpeedForTenRealSecondsAndASecondStartChangesNothing) {
  FieldScenario field;
  Mechanics(field.manager());
  Button* button = field.game.Get<Button>("Canvas/SuperpowersHolder/ButtonSlow");
  ASSERT_NE(button, nullptr);
  // Without this the check at the end could not tell that the routine makes the button usable
  // again.
  button->interactable = false;  // as its use leaves it
  GameObject& managerObject = field.manager().gameObject();
  ASSERT_TRUE(managerObject.SendMessage("SlowAnimatorsRoutine"));
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
  EXPECT_TRUE(field.manager().slowTimeActive);
  const double gameStart = field.game.runtime().clock().time();

  field.game.Seconds(4);
  // If this started a second run, that one would last until 4 + 10 = 14 s.
  managerObject.SendMessage("SlowAnimatorsRoutine");
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.25f);
  // This makes 9.9 s in real time, just short of the end, while the game's clock has moved only
  // about 2.5 s.
  field.game.Seconds(5.9);
  EXPECT_TRUE(field.manager().slowTimeActive);
  EXPECT_FALSE(button->interactable);
  EXPECT_NEAR(field.game.runtime().clock().time() - gameStart, 9.9 / 4, 0.02)
      << "game time ran at a quarter";

  field.game.Seconds(0.2);
  EXPECT_FALSE(field.manager().slowTimeActive);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_TRUE(button->interactable);
  // Goes on to about 15 s, past the point where a second run would have ended and touched the time
  // scale.
  field.game.Seconds(5);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f) << "the second start left nothing running";
}

TEST(TutorialFreezeTest, FreezesOnlyTheCurrentWavesZombiesInPlay) {
  FieldScenario field;
  LevelMechanics& mechanics = Mechanics(field.manager());
  Enemy& inWave = field.Place("ZombieRegular", {-2.7f, 4});
  Enemy& gone = field.Place("ZombieRegular", {0, 4});
  Enemy& later = field.Place("ZombieRegular", {2.7f, 4});
  field.game.Frames(1);
  gone.gameObject().SetActive(false);
  // The pool's first entries belong to the level's own waves; the placed ones follow.
  const int before = static_cast<int>(field.manager().spawnedEnemies.size()) - 3;
  // The three placed zombies are the last in the pool, at `before`, `before` + 1 and `before` + 2.
  // A count of `before` + 2 takes in the first two and stops short of `later`.
  field.manager().numberOfSpawnedEnemies = before + 2;

  // False freezes and true releases; the message below passes 1 to release.
  mechanics.FreezePresentEnemiesForTutorial(false);
  EXPECT_TRUE(inWave.stopMoving);
  EXPECT_FALSE(inWave.allowZMoving);
  EXPECT_FALSE(inWave.collider()->enabled());
  EXPECT_FALSE(later.stopMoving) << "past the wave's count";
  EXPECT_TRUE(later.collider()->enabled());
  const float y = field.Position(inWave).y;
  field.game.Seconds(0.5);
  EXPECT_FLOAT_EQ(field.Position(inWave).y, y);

  field.manager().gameObject().SendMessage("FreezePresentEnemiesForTutorial", 1);
  EXPECT_FALSE(inWave.stopMoving);
  EXPECT_TRUE(inWave.collider()->enabled());
  // Releasing gives back movement and touch but leaves the depth rule off.
  EXPECT_FALSE(inWave.allowZMoving);

  field.manager().numberOfSpawnedEnemies = 1000;  // a count past the pool stops at its end
  mechanics.FreezePresentEnemiesForTutorial(false);
  EXPECT_TRUE(later.stopMoving);
}

TEST(LevitatingHumTest, PauseStopsThePlayingHumsAndResumePlaysThemAgain) {
  FieldScenario field;
  LevelMechanics& mechanics = Mechanics(field.manager());
  field.Place("ZombieLevitating", {0, 4});
  field.game.Frames(2);
  auto& hums = field.manager().levitatingSounds;
  ASSERT_EQ(hums.size(), 1u);
  AudioSource* hum = hums[0].sound;
  ASSERT_NE(hum, nullptr);
  // Started by hand, so there is a playing hum to stop whatever the zombie itself has done so far.
  hum->Play();

  SoundManager::soundOn = 0;
  mechanics.StopAllLevitatingSounds();
  EXPECT_TRUE(hum->isPlaying()) << "with sound off nothing is touched";
  // soundOn is static and shared with the other tests, so it goes back on before the next call and
  // stays on afterwards.
  SoundManager::soundOn = 1;

  mechanics.StopAllLevitatingSounds();
  EXPECT_FALSE(hum->isPlaying());
  // Stopping marks the hums it silenced, and resuming plays the marked ones and clears the mark.
  EXPECT_TRUE(hums[0].shouldContinue);
  mechanics.ContinueAllLevitatingSounds();
  EXPECT_TRUE(hum->isPlaying());
  EXPECT_FALSE(hums[0].shouldContinue);

  mechanics.StopAllLevitatingSounds();
  SoundManager::Instance()->levitatingZombiePlaying = true;
  // Clears the marks that the stop just set, so the resume that follows finds nothing to play.
  mechanics.CancelShouldContinueOnContinuousSounds();
  EXPECT_FALSE(hums[0].shouldContinue);
  EXPECT_FALSE(SoundManager::Instance()->levitatingZombiePlaying);
  mechanics.ContinueAllLevitatingSounds();
  EXPECT_FALSE(hum->isPlaying()) << "a level left from the pause screen resumes no hum";
}

}  // namespace
}  // namespace ht::test
