/*
 * Answers contacts with enemy bullets, choosing by tag whether the bullet's collider goes off,
 * goes off for a while, or the bullet itself gets a message.
 */
#include "game/player/Bomb.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Renderer.h"

namespace ht {

void Bomb::OnTriggerEnter2D(Collider2D& other) {
  GameObject& bullet = other.gameObject();
  if (bullet.layer != kEnemyBulletLayer) return;
  if (bullet.CompareTag("MineExplosion")) {
    other.SetEnabled(false);
  } else if (bullet.CompareTag("Mace")) {
    other.SetEnabled(false);
    StartCoroutine(EnableAgain(other));
  } else {
    bullet.SendMessage("ResetBullet");
  }
  // The flash depends on this object's own tag, so it follows whichever branch handled the bullet.
  if (gameObject().CompareTag("Shield")) StartCoroutine(FlashShieldHit());
}

Routine Bomb::EnableAgain(Collider2D& mace) {
  co_await WaitForSeconds(kMaceAsideSeconds);
  mace.SetEnabled(true);
}

Routine Bomb::FlashShieldHit() {
  GameObject* hit = gameObject().Find(kShieldHitName);
  Renderer* renderer = hit ? hit->GetComponent<Renderer>() : nullptr;
  // Without the child or its renderer the routine ends before it waits.
  if (!renderer) co_return;
  renderer->SetEnabled(true);
  co_await WaitForSeconds(kShieldHitSeconds);
  renderer->SetEnabled(false);
}

}  // namespace ht
