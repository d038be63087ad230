/*
 * Costs the player a life when a slide enters the spikes or HandleSpike is called by name, then
 * starts a shared cooldown that a delayed call ends.
 */
#include "game/enemies/Spikes.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "game/audio/SoundManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"

namespace ht {

Spikes::Spikes() {
  Expose("HandleSpike", &Spikes::HandleSpike);
  Expose("CanLoseLifeAgain", &Spikes::CanLoseLifeAgain);
}

void Spikes::OnTriggerEnter2D(Collider2D& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  Player* player = Player::Instance();
  if (player && player->swiped) HandleSpike();
}

void Spikes::HandleSpike() {
  // The cooldown is static, so touching a second spikes object within 1.5 seconds costs nothing.
  if (GlobalVariables::mightyFingerBought || loseLifeCooldown) return;
  loseLifeCooldown = true;
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_SpikesTouched();
  if (Player* player = Player::Instance()) player->LoseLife();
  Invoke("CanLoseLifeAgain", kCooldownSeconds);
}

void Spikes::CanLoseLifeAgain() {
  loseLifeCooldown = false;
}

}  // namespace ht
