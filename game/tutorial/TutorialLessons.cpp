// The lessons played with zombies: the first lesson, the kill, watch and protector lessons.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/Coin.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"

namespace ht {
namespace {

// Plays the zombie lessons as timed routines that suspend at each co_await while the game runs on.
// The common path is to take a zombie with its collider off, let it walk in, halt it, show the
// overlay, switch the collider on and wait for a goal. That goal is `requiredToKill` falling to 0
// or `expectingColliderClick` turning true, both brought about from outside these routines.
// TutorialDone and CheckTutorialStatus then run before the waves go on, with `customZombies`
// telling the wave code where to pick up.
constexpr Vec3 kUp = {0, 1, 0};
// Comes on top of a lesson's own pause: after the armour lesson's kill it is 2 + 0.5 = 2.5 s in
// all.
constexpr float kResumeDelay = 0.5f;
constexpr float kRestartDelay = 2.0f;

// A kill lesson's differences from the armour one.
struct KillLessonPlan {
  // Seconds the zombie walks before it is halted, which decides how far in it stands when the
  // overlay points at it.
  float waitAfterTake;
  float levitateWait;  // > 0: the zombie is made to rise, then this much more
  // False leaves the zombie the type it came with; `kind` is then not read, as in the running,
  // armour and levitating rows.
  bool setKind;
  Enemy::Type kind;
  bool turnHand;  // the hand slides upwards
  Vec3 handOffset;
  std::string_view gesture;
  // Index into TutorialTexts, so it must stay within 0 to 20.
  int text;
  float waitAfterGoal;
};

constexpr KillLessonPlan kRunning = {
    1.7f, 0, false, Enemy::Type::Running, false, {-0.5f, 1, 1}, Tutorial::kHandClick, 4, 3};
constexpr KillLessonPlan kArmor = {
    3.45f, 0, false, Enemy::Type::Armor, false, {-0.5f, 1, 1}, Tutorial::kHandClick, 8, 2};
constexpr KillLessonPlan kSkate = {
    1.35f, 0, true, Enemy::Type::TutorialLiquid, false, {0, 1, 1}, Tutorial::kHandSlideRight,
    12,    2};
constexpr KillLessonPlan kTrashcan = {
    2.65f, 0, true, Enemy::Type::TutorialDriver, true, {-0.5f, 0.5f, 1}, Tutorial::kHandSlideRight,
    14,    2};
// The overlay comes 1.75 + 4.25 = 6 s after the zombie is taken, and the zombie can be hit 1 s
// after that.
constexpr KillLessonPlan kLevitating = {
    1.75f, 4.25f, false, Enemy::Type::Levitate, false, {-0.5f, 1, 1}, Tutorial::kHandClick, 18, 2};
// The lesson methods below pick their row by position, 0 to 4, so a new order here must be matched
// there.
constexpr const KillLessonPlan* kKillLessons[] = {&kRunning, &kArmor, &kSkate, &kTrashcan,
                                                  &kLevitating};

// The coin the first lesson's slide dropped: the newest one still on the field.
uint64_t FindDroppedCoin() {
  // 0 stands for "no coin", which the lesson tests for. Each uncollected coin overwrites the one
  // before it, so the last one in search order is returned.
  uint64_t found = 0;
  for (Coin* coin : Runtime::Current().FindObjectsOfType<Coin>())
    if (!coin->coinCollected) found = coin->gameObject().id();
  return found;
}

// The lesson keeps an id over its waits and looks the coin up afresh each time, because a pointer
// could outlast a coin that is removed meanwhile.
Coin* CoinById(uint64_t id) {
  for (Coin* coin : Runtime::Current().FindObjectsOfType<Coin>(true))
    if (coin->gameObject().id() == id) return coin;
  return nullptr;
}

// Accepts null, so a lookup that found nothing can be passed straight in.
void SetCoinCollider(Coin* coin, bool on) {
  if (Collider2D* c = coin ? coin->gameObject().GetComponent<Collider2D>() : nullptr)
    c->SetEnabled(on);
}

}  // namespace

// Three steps in one routine: tap one zombie, slide over two, collect the coin. TutorialDone
// closes each step, but CheckTutorialStatus waits for the last, so the lesson is reported as met
// once.
Routine Tutorial::RegularZombie() {
  EnemyManager* manager = Manager();
  Enemy::coinsCounter = 0;
  co_await NextFrame();

  manager->numberOfSpawnedEnemies = 3;
  requiredToKill = 1;
  GameObject* a = TakeZombie(0, 0);
  if (!a) {
    LessonCannotGoOn("the level has no first zombie", Resume::RestartWaves);
    co_return;
  }
  co_await WaitForSeconds(2.7f);

  if (Enemy* e = EnemyOf(a)) {
    // A slide does not hit an armoured zombie: this step teaches the tap alone.
    e->enemyType = Enemy::Type::Armor;
    e->speed = 0;
    e->allowZMoving = false;
  }
  // Kept for the second step, when the first zombie is already beaten. It was taken at x = 0,
  // midway between the pair at -0.9 and 0.9.
  const Vec3 aPlace = a->transform().position();
  SetTutorialElements(aPlace, {-0.5f, 1, 1}, std::string(kHandClick), TutorialTexts[0], false);
  // The zombie becomes hittable only once the hint has been up for 0.21 s, so an earlier tap
  // cannot finish the step.
  co_await WaitForSeconds(0.21f);
  SetColliderEnabled(a, true);
  co_await WaitUntil([this] { return requiredToKill <= 0; });

  // Set before the pair comes into play, so their kills count against the new goal and not the
  // used-up one.
  requiredToKill = 2;
  TutorialDone();
  co_await WaitForSeconds(1);

  GameObject* b = TakeZombie(1, -0.9f);
  GameObject* c = b ? TakeZombie(2, 0.9f) : nullptr;
  if (!b || !c) {
    // With just two zombies available, the second is already in play here and has to be taken off
    // before the waves restart.
    if (b) b->SetActive(false);
    ++manager->currentWave;
    LessonCannotGoOn("the level has fewer than three zombies", Resume::RestartWaves);
    co_return;
  }
  co_await WaitForSeconds(2.7f);

  // Zeroed again so that nothing counted during the tap step carries over into the slide.
  Enemy::coinsCounter = 0;
  for (GameObject* z : {b, c})
    if (Enemy* e = EnemyOf(z)) {
      e->enemyType = Enemy::Type::TutorialRegular;
      e->speed = 0;
      e->allowZMoving = false;
    }
  SetTutorialElements(aPlace, {0, 1, 1}, std::string(kHandSlideRight), TutorialTexts[1], false);
  co_await WaitForSeconds(0.21f);
  SetColliderEnabled(b, true);
  SetColliderEnabled(c, true);
  co_await WaitUntil([this] { return requiredToKill <= 0; });

  TutorialDone();
  const uint64_t coinId = FindDroppedCoin();
  // Keeps the coin from being collected during the 1 s before its hint appears.
  SetCoinCollider(CoinById(coinId), false);
  if (coinId == 0) {
    Log::Warn("Tutorial: the slide dropped no coin; the coin step is left out");
  } else {
    co_await WaitForSeconds(1);
    if (Coin* coin = CoinById(coinId)) {
      SetCoinCollider(coin, true);
      SetTutorialElements(coin->transform().position(), {-0.5f, 0.5f, 1}, std::string(kHandClick),
                          TutorialTexts[2], false);
    }
    // A coin that blinks away (only level 1's stay) would hold the lesson for ever.
    co_await WaitUntil([coinId] {
      // Three ways out: the coin is gone, collected, or no longer active. The check after the wait
      // finds out which, as the wait itself does not tell.
      const Coin* coin = CoinById(coinId);
      return !coin || coin->coinCollected || !coin->gameObject().activeInHierarchy();
    });
    const Coin* coin = CoinById(coinId);
    if (!coin || !coin->coinCollected) Log::Warn("Tutorial: the lesson's coin went uncollected");
  }

  TutorialDone();
  CheckTutorialStatus();
  // Moved on before the restart is requested; the step for too few zombies does the same.
  ++manager->currentWave;
  co_await WaitForSeconds(0.2f);
  manager->StartWavesAndResetEnemiesNumbers(kRestartDelay);
}

Routine Tutorial::KillLesson(int which) {
  // The reference stays valid across the waits because the plans have static storage.
  const KillLessonPlan& plan = *kKillLessons[which];
  EnemyManager* manager = Manager();
  co_await NextFrame();

  // Set before the zombie is taken, so the wait below cannot see a count left by an earlier
  // lesson.
  requiredToKill = 1;
  GameObject* zombie = TakeLessonZombie("zombie");
  // TakeLessonZombie has by then ended the lesson and resumed the wave, so returning is all that
  // is left.
  if (!zombie) co_return;
  co_await WaitForSeconds(plan.waitAfterTake);
  if (plan.levitateWait > 0) {
    if (Enemy* e = EnemyOf(zombie)) e->RegulateLevitatingEnemyForTutorial();
    co_await WaitForSeconds(plan.levitateWait);
  }

  if (Enemy* e = EnemyOf(zombie)) {
    e->speed = 0;
    e->allowZMoving = false;
    if (plan.setKind) e->enemyType = plan.kind;
  }
  if (plan.turnHand)
    if (GameObject* holder = Overlay(kHandHolder)) holder->transform().SetLocalRotation(90);
  SetTutorialElements(zombie->transform().position(), plan.handOffset, std::string(plan.gesture),
                      TutorialTexts[static_cast<size_t>(plan.text)], false);
  co_await WaitForSeconds(1);
  SetColliderEnabled(zombie, true);
  co_await WaitUntil([this] { return requiredToKill <= 0; });

  TutorialDone();
  CheckTutorialStatus();
  co_await WaitForSeconds(plan.waitAfterGoal);
  // The flag is read after the pause, so its value at that moment decides. `customZombies` already
  // includes the lesson's zombie, and the wave resumes behind it.
  if (continueWithWave) manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
}

// Not a coroutine itself: it hands on KillLesson's routine. The lesson table holds methods without
// parameters, so each row needs such a method.
Routine Tutorial::RunningZombie() {
  return KillLesson(0);
}
Routine Tutorial::ArmorZombie() {
  return KillLesson(1);
}
Routine Tutorial::SkateZombie() {
  return KillLesson(2);
}
Routine Tutorial::TrashcanZombie() {
  return KillLesson(3);
}
Routine Tutorial::LevitatingZombie() {
  return KillLesson(4);
}

Routine Tutorial::Child() {
  EnemyManager* manager = Manager();
  // A true left by an earlier lesson would end the wait below at once.
  expectingColliderClick = false;
  co_await NextFrame();

  GameObject* child = TakeLessonZombie("child");
  if (!child) co_return;
  co_await WaitForSeconds(1.3f);

  Enemy* e = EnemyOf(child);
  // Remembered so the child can walk on at its own pace. The 0 for a missing Enemy is never
  // written back, since each use tests `e`.
  const float speed = e ? e->speed : 0;
  if (e) {
    e->speed = 0;
    e->allowZMoving = false;
  }
  SetTutorialElements(child->transform().position(), {0, 0.5f, 1}, std::string(kHandDontClick),
                      TutorialTexts[6], true);
  co_await WaitForSeconds(1);
  SetColliderEnabled(child, true);
  // Ends on the click flag and not on a kill, so `requiredToKill` plays no part in this lesson.
  co_await WaitUntil([this] { return expectingColliderClick; });

  if (e) e->speed = speed;
  TutorialDone();
  ShowOverlay(kColliderClick, false);
  co_await WaitForSeconds(3);
  CheckTutorialStatus();
  if (continueWithWave) manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
}

Routine Tutorial::ZigZagZombie() {
  EnemyManager* manager = Manager();
  expectingColliderClick = false;
  GameObject* zombie = TakeLessonZombie("zombie");
  if (!zombie) co_return;
  co_await WaitForSeconds(2.65f);

  Enemy* e = EnemyOf(zombie);
  const float speed = e ? e->speed : 0;
  if (e) {
    // The zigzag is handled apart from walking: speed 0 stops the one, this call the other. Both
    // are put back after the click.
    e->RegulateInvokeZigZagForTutorial(true);
    e->speed = 0;
    e->allowZMoving = false;
  }
  SetTutorialElements(zombie->transform().position(), {0, 10.5f, 20}, std::string(kHandClick),
                      TutorialTexts[7], true);
  co_await WaitUntil([this] { return expectingColliderClick; });

  // Unlike the child's, this collider stays off until the click has come, so the zombie cannot be
  // hit while it is being explained.
  SetColliderEnabled(zombie, true);
  if (e) {
    e->speed = speed;
    e->RegulateInvokeZigZagForTutorial(false);
  }
  TutorialDone();
  ShowOverlay(kColliderClick, false);
  co_await WaitForSeconds(3);
  CheckTutorialStatus();
  if (continueWithWave) manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
}

Routine Tutorial::FlyAroundZombie() {
  EnemyManager* manager = Manager();
  expectingColliderClick = false;
  co_await NextFrame();

  GameObject* zombie = TakeLessonZombie("zombie");
  if (!zombie) co_return;
  co_await WaitForSeconds(3.65f);

  Enemy* e = EnemyOf(zombie);
  if (e) {
    e->RegulateFlyAroundEnemy(false);
    // Halts through `stopMoving` and leaves `speed` alone, so there is no speed to save and
    // restore.
    e->stopMoving = true;
    e->allowZMoving = false;
  }
  SetTutorialElements(zombie->transform().position(), {0, 0.5f, 1}, std::string(kHandDontClick),
                      TutorialTexts[17], true);
  // Placed after SetTutorialElements so that this position is the one that holds.
  MoveOverlay(kTextHolder, {0, -1.5f, -15});
  co_await WaitForSeconds(1);
  SetColliderEnabled(zombie, true);
  co_await WaitUntil([this] { return expectingColliderClick; });

  if (e) {
    e->stopMoving = false;
    e->RegulateFlyAroundEnemy(true);
  }
  TutorialDone();
  ShowOverlay(kColliderClick, false);
  co_await WaitForSeconds(2);
  CheckTutorialStatus();
  if (continueWithWave) manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
}

Routine Tutorial::Portal() {
  EnemyManager* manager = Manager();
  expectingColliderClick = false;
  // Tested first because the zombie is brought in at the portal's x.
  if (!manager->portalExists || !manager->portalTransform) {
    LessonCannotGoOn("the level has no portal", Resume::ResumeWave);
    co_return;
  }
  manager->numberOfSpawnedEnemies = 1;
  GameObject* zombie = TakeZombie(customZombies, manager->portalTransform->position().x);
  if (!zombie) {
    LessonCannotGoOn("the wave has no zombie left to show", Resume::ResumeWave);
    co_return;
  }
  // Raised only once a zombie was really taken; after a failure the wave resumes at the same
  // position.
  ++customZombies;
  co_await WaitForSeconds(2.75f);

  Enemy* e = EnemyOf(zombie);
  if (e) {
    e->stopMoving = true;
    e->allowZMoving = false;
  }
  // The highlight goes one unit below the zombie's own position: a zombie at y = 3 is marked at y
  // = 2.
  SetTutorialElements(zombie->transform().position() - kUp, {-0.5f, 1, 5}, std::string(kHandClick),
                      TutorialTexts[20], true);
  co_await WaitUntil([this] { return expectingColliderClick; });

  // It walks on into the portal, which must not be spoilt by a stray tap on the way.
  if (e) e->indestructible = true;
  SetColliderEnabled(zombie, true);
  if (e) {
    e->stopMoving = false;
    e->allowZMoving = true;
  }
  TutorialDone();
  co_await WaitForSeconds(2);
  // The protection lasts the 2 s since the click; after that the zombie can be hurt again.
  if (e) e->indestructible = false;
  ShowOverlay(kColliderClick, false);
  CheckTutorialStatus();
  co_await WaitForSeconds(4);
  if (continueWithWave) manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
}

Routine Tutorial::ProtectorZombie() {
  EnemyManager* manager = Manager();
  if (GlobalVariables::fireTouchBought) {
    // Fire would burn the lesson's zombies before the shields could be shown.
    activateFireTouch = true;
    GlobalVariables::fireTouchBought = false;
    if (SoundManager* sound = SoundManager::Instance())
      StartCoroutine(SoundManager::FadeOut(sound->fireTouchActive, 0.01f));
  }
  co_await NextFrame();

  const int first = customZombies;
  // Checked before the pool is indexed. With first = 4 the lesson needs positions 4, 5 and 6, so a
  // wave end of 7 passes and 6 is refused.
  if (first < 0 || first + 2 >= CurrentWaveEnd()) {
    if (activateFireTouch) {
      activateFireTouch = false;
      GlobalVariables::fireTouchBought = true;
    }
    LessonCannotGoOn("the wave has no mini-wave of two zombies and a protector",
                     Resume::ResumeWave);
    co_return;
  }
  manager->numberOfSpawnedEnemies = 3;
  requiredToKill = 1;
  GameObject* a = manager->spawnedEnemies[static_cast<size_t>(first)];
  GameObject* b = manager->spawnedEnemies[static_cast<size_t>(first) + 1];
  GameObject* c = manager->spawnedEnemies[static_cast<size_t>(first) + 2];
  // Up by one although three zombies come on, as it counts mini-waves; `spawnEnemyIndex` goes up
  // once per zombie.
  ++customZombies;
  auto bringIn = [&](GameObject* z, float x, float rise) {
    z->SetActive(true);
    ++manager->spawnEnemyIndex;
    const Vec3 at = z->transform().position();
    z->transform().SetPosition({x, at.y + rise, at.z});
    SetColliderEnabled(z, false);
  };
  bringIn(a, 2.7f, 1);
  bringIn(b, -2.7f, 1);
  Enemy* ea = EnemyOf(a);
  Enemy* eb = EnemyOf(b);
  Enemy* ec = EnemyOf(c);
  if (ea) ea->stopMoving = true;
  if (eb) eb->stopMoving = true;
  c->SetActive(true);
  // Before its first frame, whose start-up casts the shield 3.75 s later.
  if (ec) ec->enemyType = Enemy::Type::TutorialProtector;
  ++manager->spawnEnemyIndex;
  {
    const Vec3 at = c->transform().position();
    c->transform().SetPosition({0, at.y, at.z});
    SetColliderEnabled(c, false);
  }
  co_await WaitForSeconds(1.75f);

  // The escorts stand for 1.75 s, then walk for 3.55 s. The halt at 5.3 s falls about 1.55 s after
  // a shield cast at 3.75 s.
  if (ea) ea->stopMoving = false;
  if (eb) eb->stopMoving = false;
  co_await WaitForSeconds(3.55f);

  for (Enemy* e : {ea, eb, ec})
    if (e) {
      e->stopMoving = true;
      e->allowZMoving = false;
    }
  SetTutorialElements(c->transform().position(), {-0.5f, 1, 1}, std::string(kHandClick),
                      TutorialTexts[19], false);
  co_await WaitForSeconds(0.2f);
  for (GameObject* z : {a, b, c}) SetColliderEnabled(z, true);
  co_await WaitUntil([this] { return requiredToKill <= 0; });

  // The escorts move off as soon as the goal is met; the protector follows 0.75 s later.
  for (Enemy* e : {ea, eb})
    if (e) {
      e->stopMoving = false;
      e->allowZMoving = true;
    }
  TutorialDone();
  co_await WaitForSeconds(0.75f);

  if (ec) {
    ec->stopMoving = false;
    ec->allowZMoving = true;
  }
  CheckTutorialStatus();
  if (activateFireTouch) {
    activateFireTouch = false;
    GlobalVariables::fireTouchBought = true;
  }
  co_await WaitForSeconds(2);
  if (continueWithWave) manager->SpawnWaveWithCustomIndex(kResumeDelay, customZombies);
}

}  // namespace ht
