/*
 * Places zombies from the game scene's templates on a test field and checks that their parts fit
 * the rules that drive them. The first test walks the table of enemy codes, finds the template of
 * each kind and looks for its components and animator states. The second plays hits through to the
 * end, because walking on and vanishing both depend on events fired by the animations. A state or
 * event missing from a template would otherwise show only as a zombie that stands still or never
 * goes away.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/physics/Collider2D.h"
#include "game/enemies/AnimEvents.h"
#include "game/enemies/SpeedBoostDetect.h"
#include "game/enemies/ZPosition.h"
#include "tests/game/FieldScenario.h"

namespace ht {
namespace {

using test::FieldScenario;

// The animator states the code plays on each kind, beyond its walk.
std::vector<std::string> StatesPlayedOn(EnemyType type) {
  switch (type) {
    // A child needs no state beyond its walk, so its list is empty and the state check passes over
    // it.
    case EnemyType::Child:
      return {};
    case EnemyType::Armor:
      return {"Destroy", "Burn", "EnemyArmoredRemove", "EnemyArmoredNormalWalk"};
    case EnemyType::Liquid:
      return {"Destroy", "Burn", "EnemySkateLeftToRightRemove", "EnemySkateRightToLeftRemove",
              "EnemySkateWalk"};
    case EnemyType::Driver:
      return {"Destroy", "Burn", "EnemyTrashRemove", "EnemyTrashWalk2"};
    case EnemyType::Protector:
      return {"Destroy", "Burn", "EnemyProtectorRemove1", "EnemyProtectorRemove2"};
    // Kinds without a removable part need only their two deaths.
    default:
      return {"Destroy", "Burn"};
  }
}

// Every code a wave string may name has a template that the game scene's wave controller
// finds, of the right kind, with its collider, coin, detectors, shield and the animator
// states and events its rules play. A new kind that misses one of them fails here.
TEST(ZombieTemplatesTest, EveryEnemyCodeHasACompleteTemplate) {
  FieldScenario field;
  ASSERT_TRUE(field.loaded);
  for (const EnemyCode& code : kEnemyCodes) {
    SCOPED_TRACE(std::string(code.code));
    // Place takes a template's name, so the name is first looked up by enemy type among the
    // controller's ten template fields. Fields left null are skipped.
    Enemy& enemy = field.Place(
        [&] {
          for (const GameObject* t : {field.manager().regularEnemy, field.manager().runningEnemy,
                                      field.manager().zigZagEnemy, field.manager().armorEnemy,
                                      field.manager().liquidEnemy, field.manager().levitateEnemy,
                                      field.manager().driverEnemy, field.manager().protectorEnemy,
                                      field.manager().child, field.manager().flyAroundEnemy})
            if (t && t->GetComponent<Enemy>()->enemyType == code.type) return t->name;
          return std::string("(none)");
        }(),
        {0, 20});
    GameObject& zombie = enemy.gameObject();
    EXPECT_EQ(zombie.tag, code.type == EnemyType::Child ? "Friend" : "Enemy");
    EXPECT_NE(enemy.collider(), nullptr);
    EXPECT_NE(enemy.coinTemplate, nullptr);
    EXPECT_NE(zombie.GetComponentInChildren<SpeedBoostDetect>(), nullptr);
    EXPECT_NE(zombie.GetComponentInChildren<ZPosition>(), nullptr);
    EXPECT_NE(enemy.shield, nullptr);
    std::vector<std::string> holders;
    // This kind has three animated bodies, one for the front and one for each side, and each of
    // them needs the full set of states and events.
    if (code.type == EnemyType::ZigZag)
      holders = {"ObjectToDisable/FrontHolder/AnimationHolder",
                 "ObjectToDisable/LeftSideHolder/AnimationHolder",
                 "ObjectToDisable/RightSideHolder/AnimationHolder"};
    else
      holders = {std::string(Enemy::kAnimationHolderPath)};
    for (const std::string& path : holders) {
      GameObject* holder = zombie.Find(path);
      // The holder is used on the next line, so a missing one ends the test here.
      ASSERT_NE(holder, nullptr) << path;
      const Animator* animator = holder->GetComponent<Animator>();
      ASSERT_NE(animator, nullptr) << path;
      EXPECT_NE(holder->GetComponent<AnimEvents>(), nullptr) << path;
      for (const std::string& state : StatesPlayedOn(code.type))
        EXPECT_TRUE(animator->HasState(state)) << path << " " << state;
    }
  }
  // Log lines that mention "anims/" count as failures, even when each component above was found.
  for (const std::string& line : Log::Lines())
    EXPECT_EQ(line.find("anims/"), std::string::npos) << line;
}

// Each removal must let its zombie walk again, and each death must put it away.
TEST(ZombieTemplatesTest, RemovalsEndWalkingAndDeathsEndWithTheZombieGone) {
  struct Case {
    const char* kind;
    int health;
    std::vector<Vec2> slide;  // empty: a tap
  };
  // Health is set so that the first hit removes a part and does not kill. The slides run 5 units
  // through the zombie, sideways for the skater and upwards for the trash can.
  const Case cases[] = {
      {"ZombieArmor", 2, {}},
      {"ZombieSkater", 2, {{-2.5f, 0}, {2.5f, 0}}},
      {"ZombieTrashcan", 2, {{0, -2.5f}, {0, 2.5f}}},
      {"ZombieProtector", 3, {}},
  };
  for (const Case& c : cases) {
    FieldScenario field;
    Enemy& enemy = field.Place(c.kind, {0.9f, 4});
    enemy.health = c.health;
    field.game.Frames(2);
    // The position is read after the two frames, since the zombie may have walked on.
    const Vec2 at = field.Position(enemy);
    if (c.slide.empty())
      field.Tap(at);
    else
      field.Slide(at + c.slide[0], at + c.slide[1], 10);
    ASSERT_EQ(enemy.health, c.health - 1) << c.kind;
    ASSERT_TRUE(enemy.stopMoving) << c.kind;
    field.game.Seconds(0.8);
    EXPECT_FALSE(enemy.stopMoving) << c.kind << ": ContinueMoving at the removal's end";
    // After the first loss taps are enough, also for the two kinds that needed a slide. The
    // armored one goes from 2 to 1 above and dies from one tap here; the protector goes from 3 to
    // 2 and needs two.
    while (!enemy.enemyDestroyed && enemy.health > 0) {
      field.Tap(field.Position(enemy));
      // Another removal stops the zombie again, so its animation is waited out before the next
      // tap.
      if (enemy.stopMoving && !enemy.enemyDestroyed) field.game.Seconds(0.8);
    }
    field.game.Seconds(1.0);
    EXPECT_FALSE(enemy.gameObject().activeSelf()) << c.kind << ": DestroyEnemy at the death's end";
  }
}

}  // namespace
}  // namespace ht
