/*
 * Catches a zombie that touches the portal from above, shows and sounds the activation, then runs
 * the level mechanics' respawn routine as a coroutine on the portal. portalActivated admits one
 * zombie at a time.
 */
#include "game/enemies/Portal.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/Enemy.h"
#include "game/levels/LevelMechanics.h"

namespace ht {

void Portal::Configure(const Properties& p) {
  portalRespawnTime = p.GetFloat("portalRespawnTime", portalRespawnTime);
}

void Portal::OnTriggerEnter2D(Collider2D& other) {
  GameObject& zombie = other.gameObject();
  if (!zombie.CompareTag("Enemy")) return;
  const Enemy* enemy = zombie.GetComponent<Enemy>();
  // With the portal at height 2, a zombie at 2.5 is taken and one at 2 or lower is ignored. Plain
  // protectors are refused at any height.
  if (zombie.transform().position().y <= transform().position().y || portalActivated ||
      (enemy && enemy->enemyType == Enemy::Type::Protector))
    return;
  portalActivated = true;
  if (GameObject* particle = gameObject().Find(kDeathParticlePath)) particle->SetActive(true);
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_PortalActivated();
  StartTeleport(zombie);
}

void Portal::StartTeleport(GameObject& zombie) {
  if (LevelMechanics* mechanics = LevelMechanics::Instance())
    StartCoroutine(mechanics->RespawnPortal(gameObject(), zombie));
  else
    Log::Warn("Portal: \"" + zombie.name + "\" entered the portal, but nothing teleports it");
}

}  // namespace ht
