/*
 * Runs a level's wide effects on top of the state that `EnemyManager` holds: its grid, spawned
 * enemies, sound list and slow-time flag. Named calls registered in the constructor lead into the
 * public methods. The portal and Slow Time are coroutines that change the scene step by step
 * between waits, while the freeze and the sound methods finish at once. `Start` must run while the
 * portal still stands at home, because the x it stores is the fallback when the start row is full.
 */
#include "game/levels/LevelMechanics.h"

#include <algorithm>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/ObjectPath.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Portal.h"
#include "game/levels/EnemyManager.h"
#include "game/state/GlobalVariables.h"
#include "game/ui/game/CanvasButtons.h"

namespace ht {
namespace {

void SetActiveAt(GameObject& root, std::string_view path, bool on) {
  if (GameObject* o = root.Find(path)) o->SetActive(on);
}

// One of `columns`, drawn uniformly; nothing when the row has no free column.
bool DrawColumn(const std::vector<float>& columns, float& x) {
  // Leaves `x` untouched on failure, so callers load it with their fallback first.
  if (columns.empty()) return false;
  // The index relies on `Range` leaving out its upper bound; with six columns it must stay within
  // 0 to 5.
  x = columns[static_cast<size_t>(Random::Range(0, static_cast<int>(columns.size())))];
  return true;
}

bool SoundOn() {
  return SoundManager::soundOn == 1;
}

}  // namespace

LevelMechanics::LevelMechanics() {
  // Both names lead to the plain method that starts the coroutine, so a caller using either gets a
  // running routine.
  Expose("SlowAnimators", &LevelMechanics::SlowAnimators);
  Expose("SlowAnimatorsRoutine", &LevelMechanics::SlowAnimators);
  Expose("FreezePresentEnemiesForTutorial", &LevelMechanics::FreezePresentEnemiesForTutorial);
  Expose("StopAllLevitatingSounds", &LevelMechanics::StopAllLevitatingSounds);
  Expose("ContinueAllLevitatingSounds", &LevelMechanics::ContinueAllLevitatingSounds);
  Expose("CancelShouldContinueOnContinuousSounds",
         &LevelMechanics::CancelShouldContinueOnContinuousSounds);
}

void LevelMechanics::Configure(const Properties& p) {
  slowTimeTintPath_ = p.GetString("slowTimeTint", slowTimeTintPath_);
}

void LevelMechanics::Start() {
  if (const EnemyManager* manager = Manager(); manager && manager->portalTransform) {
    portalHomeX_ = manager->portalTransform->position().x;
    portalHomeKnown_ = true;
  }
  ShowTint(false);
}

// Prefers the manager on this object and falls back to the singleton; the result may be null,
// which callers check.
EnemyManager* LevelMechanics::Manager() const {
  if (EnemyManager* own = gameObject().GetComponent<EnemyManager>()) return own;
  return EnemyManager::Instance();
}

// Both objects are used again after the waits, so they must outlive them: the zombie until it is
// shown, the portal to the end. Counted from entry, the zombie hides at 0.2 s, the portal's idle
// goes off at 1.2, it moves at 1.5, the zombie shows at 2.5 and the particle goes off at 3.75,
// each rounded up to a frame.
Routine LevelMechanics::RespawnPortal(GameObject& portal, GameObject& zombie) {
  const int row = Random::Range(0, 100);
  co_await WaitForSeconds(kHideDelay);

  GameObject* zombieVisual = zombie.children().empty() ? nullptr : zombie.children().front().get();
  Enemy* enemy = zombie.GetComponent<Enemy>();
  if (zombieVisual) zombieVisual->SetActive(false);
  // Stays set while the zombie is hidden and is cleared when it shows again at the exit.
  if (enemy) enemy->indestructible = true;
  co_await WaitForSeconds(kHiddenBeforeIdleOff);

  SetActiveAt(portal, kPortalIdlePath, false);
  co_await WaitForSeconds(kIdleOffBeforeMove);

  SetActiveAt(portal, kPortalDeathParticlePath, false);
  const EnemyManager* manager = Manager();
  Transform& at = portal.transform();
  {
    // Draws 0 to 49 take the upper exit row and 50 to 99 the lower, which gives even odds.
    const bool lower = row >= 50;
    float y = lower ? FieldGrid::portalEndPosY2 : FieldGrid::portalEndPosY1;
    float x = at.position().x;
    if (manager) {
      const FieldGrid& grid = manager->grid;
      const std::vector<float>& first =
          lower ? grid.validEnd2PositionsForPortalX : grid.validEnd1PositionsForPortalX;
      const std::vector<float>& other =
          lower ? grid.validEnd1PositionsForPortalX : grid.validEnd2PositionsForPortalX;
      // A row whose every column holds a field object has no exit: the other row serves.
      if (!DrawColumn(first, x)) {
        if (DrawColumn(other, x)) {
          // The column came from the other row's list, so y must switch with it, or the portal
          // could land on an occupied cell.
          y = lower ? FieldGrid::portalEndPosY1 : FieldGrid::portalEndPosY2;
        } else {
          Log::Warn("LevelMechanics: both portal exit rows are full; \"" + zombie.name +
                    "\" comes out where it went in");
          y = at.position().y;
        }
      }
    }
    at.SetPosition(Vec3(x, y, at.position().z));
  }
  SetActiveAt(portal, kPortalDeathParticlePath, true);
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_PortalTeleported();
  co_await WaitForSeconds(kExitBeforeShow);

  {
    const Vec3 exit = at.position();
    float z = zombie.transform().position().z;
    // The threshold of -2.0 lies between the exit rows: at y -2.7 a zombie at z 1 goes to -3,
    // while at -1.0, or back on the start row at 2.4, it keeps its depth.
    if (exit.y < kLowExitY) z -= kLowExitDepthDrop;
    zombie.transform().SetPosition(Vec3(exit.x, exit.y, z));
  }
  // A zombie destroyed while hidden stays hidden; the portal still finishes its cycle.
  if (enemy && !enemy->enemyDestroyed) {
    if (zombieVisual) zombieVisual->SetActive(true);
    enemy->indestructible = false;
    // Stays null for other types or any health but 1, and then neither the animation nor
    // `stopMoving` is touched.
    const char* walk = nullptr;
    if (enemy->health == 1) {
      if (enemy->enemyType == Enemy::Type::Liquid)
        walk = "EnemySkateWalk";
      else if (enemy->enemyType == Enemy::Type::Driver)
        walk = "EnemyTrashWalk2";
      else if (enemy->enemyType == Enemy::Type::Armor)
        walk = "EnemyArmoredNormalWalk";
    }
    if (walk) {
      if (GameObject* holder = zombie.Find(Enemy::kAnimationHolderPath))
        if (Animator* animator = holder->GetComponent<Animator>()) animator->Play(walk);
      enemy->stopMoving = false;
    }
  }
  co_await WaitForSeconds(kShowBeforeParticleOff);

  SetActiveAt(portal, kPortalDeathParticlePath, false);
  const float delay = manager ? manager->delayForPortalRespawn : 1.0f;
  // The delay counts from the moment the zombie shows, and 1.25 s of it have passed: a delay of 3
  // waits 1.75 more, while the default of 1 leaves nothing and goes on next frame.
  if (delay - kShowBeforeParticleOff > 0)
    co_await WaitForSeconds(delay - kShowBeforeParticleOff);
  else
    co_await NextFrame();

  // Loaded with the home column, or the current one if home is unknown, in case the draw below
  // fails.
  float x = portalHomeKnown_ ? portalHomeX_ : at.position().x;
  if (!(manager && DrawColumn(manager->grid.validStartPositionsForPortalX, x)))
    Log::Warn("LevelMechanics: the portal's start row has no free column; it returns home");
  at.SetPosition(Vec3(x, FieldGrid::portalStartPosY, at.position().z));
  SetActiveAt(portal, kPortalIdlePath, true);
  // Cleared last, once the portal is back on its start row with its idle showing.
  if (Portal* behaviour = portal.GetComponent<Portal>()) behaviour->portalActivated = false;
}

void LevelMechanics::SlowAnimators() {
  StartCoroutine("SlowAnimatorsRoutine", SlowAnimatorsRoutine());
}

Routine LevelMechanics::SlowAnimatorsRoutine() {
  EnemyManager* manager = Manager();
  // A second call during Slow Time ends here, so it neither extends the effect nor restores normal
  // speed early.
  if (!manager || manager->slowTimeActive) co_return;
  manager->slowTimeActive = true;
  Time::SetTimeScale(kSlowTimeScale);
  ShowTint(true);
  // The wait runs on slowed game time, so scaling it keeps the duration in real seconds: 8 becomes
  // 2 game seconds, which take 8 real ones at quarter speed.
  co_await WaitForSeconds(GlobalVariables::slowTimeDuration * kSlowTimeScale);
  manager->slowTimeActive = false;
  Time::SetTimeScale(1);
  ShowTint(false);
  if (CanvasButtons* canvas = CanvasButtons::Instance()) canvas->ActivateButtonSlowTime();
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_SlowTimeFinished();
}

void LevelMechanics::ShowTint(bool on) {
  GameObject* tint = FindObjectPath(Runtime::Current(), slowTimeTintPath_);
  if (!tint) {
    // Found again by the exact path: an inactive root is not found by name.
    for (const auto& root : Runtime::Current().roots())
      if (root->name == slowTimeTintPath_ && !root->IsDestroyed()) tint = root.get();
  }
  if (!tint) return;
  Animator* animator = tint->GetComponent<Animator>();
  if (on) {
    tint->SetActive(true);
    // Played after activation, since the tint may have been inactive until now.
    if (animator) animator->Play(kSlowTimeTintEnterState, 0, 0);
  } else if (tint->activeSelf()) {
    // The exit state fades it out and switches it off itself; without one it goes now.
    if (animator && animator->HasState(kSlowTimeTintExitState))
      animator->Play(kSlowTimeTintExitState, 0, 0);
    else
      tint->SetActive(false);
  }
}

void LevelMechanics::FreezePresentEnemiesForTutorial(bool enable) {
  EnemyManager* manager = Manager();
  if (!manager) return;
  // The parameter reads as "let them move": false holds the field, stops the zombies and disables
  // their colliders, and true undoes those three.
  manager->fieldHeld = !enable;
  // Negative counts become 0 before the cast, which would otherwise turn them huge, and the list's
  // size caps the rest: 8 counted with 6 listed visits 6.
  const size_t count = std::min(static_cast<size_t>(std::max(manager->numberOfSpawnedEnemies, 0)),
                                manager->spawnedEnemies.size());
  for (size_t i = 0; i < count; ++i) {
    GameObject* zombie = manager->spawnedEnemies[i];
    if (!zombie || !zombie->activeInHierarchy()) continue;
    Enemy* enemy = zombie->GetComponent<Enemy>();
    if (!enemy) continue;
    enemy->stopMoving = !enable;
    // Switched off in both directions, so releasing the zombies does not bring it back.
    enemy->allowZMoving = false;
    if (Collider2D* c = enemy->collider() ? enemy->collider() : zombie->GetComponent<Collider2D>())
      c->SetEnabled(enable);
  }
}

void LevelMechanics::StopAllLevitatingSounds() {
  EnemyManager* manager = Manager();
  if (!SoundOn() || !manager) return;
  for (EnemyManager::SoundsAndIndex& entry : manager->levitatingSounds) {
    if (entry.sound && entry.sound->isPlaying()) {
      entry.sound->Stop();
      // Marks just the sounds that were playing, so resuming does not start ones that were already
      // silent.
      entry.shouldContinue = true;
    }
  }
}

void LevelMechanics::ContinueAllLevitatingSounds() {
  EnemyManager* manager = Manager();
  if (!SoundOn() || !manager) return;
  for (EnemyManager::SoundsAndIndex& entry : manager->levitatingSounds) {
    if (!entry.shouldContinue) continue;
    if (entry.sound) entry.sound->Play();
    // Cleared even when the source is gone, so a second resume does not play the sound again.
    entry.shouldContinue = false;
  }
}

// Drops the marks left by a stop, so a later resume starts none of those sounds, and resets the
// sound manager's own playing flags. With sound off it changes nothing.
void LevelMechanics::CancelShouldContinueOnContinuousSounds() {
  if (!SoundOn()) return;
  if (SoundManager* sound = SoundManager::Instance()) {
    sound->flyAroundZombiePlaying = false;
    sound->laserPlaying = false;
    sound->levitatingZombiePlaying = false;
  }
  if (EnemyManager* manager = Manager())
    for (EnemyManager::SoundsAndIndex& entry : manager->levitatingSounds)
      entry.shouldContinue = false;
}

}  // namespace ht
