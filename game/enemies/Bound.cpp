/*
 * Turns trigger contacts into lost lives, with a grace period between them. A crossing by an enemy
 * sets the indestructible flag and starts Recover, which clears it after recoveryTime.
 */
#include "game/enemies/Bound.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/physics/Collider2D.h"
#include "game/enemies/Enemy.h"
#include "game/player/Player.h"

namespace ht {

Bound::Bound() {
  Expose("EnableColliderAgain", &Bound::EnableColliderAgain);
}

void Bound::Configure(const Properties& p) {
  recoveryTime = p.GetFloat("recoveryTime", recoveryTime);
}

void Bound::Start() {
  colliderBound = gameObject().GetComponent<Collider2D>();
}

void Bound::OnTriggerEnter2D(Collider2D& other) {
  GameObject& crossing = other.gameObject();
  Enemy* enemy = crossing.GetComponent<Enemy>();
  if (crossing.CompareTag("Enemy") && colliderBound && colliderBound->enabled()) {
    // The crossing is recorded before the grace check, so a zombie that costs no life is still
    // marked as passed.
    if (enemy) enemy->passedBound = true;
    if (indestructible) return;
    // With 1.25 seconds of recovery, crossings at 0 and 1.0 seconds cost one life together, and
    // one at 1.3 seconds costs another.
    indestructible = true;
    StartCoroutine(Recover());
    if (Player* player = Player::Instance()) player->LoseLife();
  } else if (crossing.CompareTag("Friend")) {
    if (enemy) enemy->passedBound = true;
  }
}

Routine Bound::Recover() {
  co_await WaitForSeconds(recoveryTime);
  indestructible = false;
}

void Bound::EnableColliderAgain() {
  if (colliderBound) colliderBound->SetEnabled(true);
}

}  // namespace ht
