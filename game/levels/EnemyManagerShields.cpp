// EnemyManager: the manager side of protector shields.

#include "engine/core/GameObject.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"

namespace ht {

void EnemyManager::CastShield() {
  // Without a protector in play the call changes nothing.
  if (numberOfProtectorsInGame <= 0) return;
  for (GameObject* zombie : spawnedEnemies) {
    // The pool covers all waves, so zombies still waiting for their turn or already out of play
    // are filtered here.
    if (!zombie->activeInHierarchy() || !zombie->CompareTag("Enemy")) continue;
    Enemy* enemy = zombie->GetComponent<Enemy>();
    if (!enemy || enemy->enemyType == Enemy::Type::Protector ||
        enemy->enemyType == Enemy::Type::TutorialProtector || enemy->enemyDestroyed ||
        enemy->stillEarlyForShield)
      continue;
    // The shield object is optional; the flag is set either way.
    if (enemy->shield) enemy->shield->SetActive(true);
    enemy->shieldOn = true;
  }
  shieldOn = true;
}

void EnemyManager::RemoveShield() {
  // Zeroed so that a later CastShield does nothing until a protector has been counted again.
  numberOfProtectorsInGame = 0;
  for (GameObject* zombie : spawnedEnemies) {
    if (!zombie->activeInHierarchy() || !zombie->CompareTag("Enemy")) continue;
    Enemy* enemy = zombie->GetComponent<Enemy>();
    if (!enemy || enemy->enemyType == Enemy::Type::Protector) continue;
    if (enemy->shield && enemy->shield->activeSelf()) enemy->shield->SetActive(false);
    enemy->shieldOn = false;
  }
  shieldOn = false;
}

}  // namespace ht
