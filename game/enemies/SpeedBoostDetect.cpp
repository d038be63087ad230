/*
 * Passes speed-boost contacts on to the zombie two levels up. A boost accepted on entry sets a
 * flag that the exit consumes; without the flag, the exit tries the boost instead.
 */
#include "game/enemies/SpeedBoostDetect.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/enemies/Enemy.h"

namespace ht {
namespace {

// The zombie is the parent of the detector's parent.
Enemy* ZombieOf(const GameObject& detector) {
  const GameObject* parent = detector.parent();
  const GameObject* root = parent ? parent->parent() : nullptr;
  return root ? root->GetComponent<Enemy>() : nullptr;
}

}  // namespace

void SpeedBoostDetect::Start() {
  enemy_ = ZombieOf(gameObject());
}

bool SpeedBoostDetect::Boostable() const {
  return enemy_ && (enemy_->enemyType != Enemy::Type::Levitate || !enemy_->indestructible);
}

void SpeedBoostDetect::OnTriggerEnter2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("SpeedBoost") || !Boostable()) return;
  speedBoostDetected = true;
  enemy_->SpeedBoostDetected();
}

void SpeedBoostDetect::OnTriggerExit2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("SpeedBoost")) return;
  // Already boosted on entry, so leaving only clears the flag for the next field. Without this
  // return the zombie would be boosted twice.
  if (speedBoostDetected) {
    speedBoostDetected = false;
    return;
  }
  if (Boostable()) enemy_->SpeedBoostDetected();
}

}  // namespace ht
