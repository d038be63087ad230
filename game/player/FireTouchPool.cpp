/*
 * Turns the player's touch into Fire Touch strokes and drops a burst of fire on release. TouchHeld
 * claims one entry per touch, guarded by fireTouchActivated, and readies it; from then on the
 * entry follows the finger by itself. TouchReleased handles the burst and the sound but does not
 * tell the entry, which sees the release in its own Update. TouchCancelled has to end the laying
 * entries itself, and both endings rearm the pool through EndPoolStroke.
 */
#include "game/player/FireTouchPool.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/ObjectPath.h"
#include "game/audio/SoundManager.h"
#include "game/player/FireTouch.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"

namespace ht {

FireTouchPool::FireTouchPool() {
  Expose("DisableColliderOnFireParticle", &FireTouchPool::DisableColliderOnFireParticle);
}

void FireTouchPool::Configure(const Properties& p) {
  fireTrailPath_ = p.GetString("fireTrail", fireTrailPath_);
}

void FireTouchPool::Awake() {
  fireTouchInstances.clear();
  for (const auto& child : gameObject().children())
    if (child->GetComponent<FireTouch>()) fireTouchInstances.push_back(child.get());
  if (fireTouchInstances.empty())
    Log::Error("FireTouchPool: no FireTouch entries below \"" + gameObject().name +
               "\"; Fire Touch lays no trail");
  GameObject* burst = FindObjectPath(Runtime::Current(), fireTrailPath_);
  fireTrail = burst ? burst->GetComponent<ParticleSystem>() : nullptr;
  if (!fireTrail)
    Log::Warn("FireTouchPool: no particle effect at \"" + fireTrailPath_ +
              "\"; a release drops no fire");
  // The burst burns only after a release.
  if (Collider2D* c = BurstCollider()) c->SetEnabled(false);
  fireInstanceIndex = 0;
  fireTouchActivated = creatingFire = false;
}

Collider2D* FireTouchPool::BurstCollider() const {
  return fireTrail ? fireTrail->gameObject().GetComponent<Collider2D>() : nullptr;
}

void FireTouchPool::PlayBurstAt(const Player& player) {
  if (!fireTrail) return;
  Transform& t = fireTrail->transform();
  const Vec3 at = player.transform().position();
  // The burst keeps its own z; just x and y follow the finger.
  t.SetPosition(Vec3(at.x, at.y, t.position().z));
  fireTrail->Play();
}

void FireTouchPool::TouchHeld(Player& player) {
  if (!GlobalVariables::fireTouchBought || fireTouchActivated) return;
  // Measured from where the touch began, not from the last frame, so a slow slide counts too.
  // Exactly 0.5 does not start a stroke; 0.6 on one axis does.
  if (std::fabs(player.posX - player.beginningPosX) <= kStrokeStartReach &&
      std::fabs(player.posY - player.beginningPosY) <= kStrokeStartReach)
    return;
  if (fireTouchInstances.empty()) return;
  fireTouchActivated = true;
  creatingFire = true;
  PlayBurstAt(player);
  // The index is a public field, so it is brought back into range before use.
  if (fireInstanceIndex < 0 || fireInstanceIndex >= static_cast<int>(fireTouchInstances.size()))
    fireInstanceIndex = 0;
  GameObject& entry = *fireTouchInstances[static_cast<size_t>(fireInstanceIndex)];
  // An active entry has served before and may still be burning; resetting it drops what is left of
  // that chain.
  if (entry.activeSelf()) {
    if (FireTouch* fire = entry.GetComponent<FireTouch>()) fire->ResetInstance();
  } else {
    // Activation comes first because the entry's Awake finds the parts and the player that
    // InitializeInstance uses.
    entry.SetActive(true);
    if (FireTouch* fire = entry.GetComponent<FireTouch>()) fire->InitializeInstance();
  }
  if (++fireInstanceIndex >= static_cast<int>(fireTouchInstances.size())) fireInstanceIndex = 0;
}

void FireTouchPool::TouchReleased(Player& player) {
  if (GlobalVariables::fireTouchBought && Player::playingActive) {
    // Without this, a release 1 s after another would lose its collider after 0.5 s, when the
    // earlier switch-off came due.
    CancelInvoke("DisableColliderOnFireParticle");
    // The burst is moved before its collider goes on, so it does not burn at its former place.
    PlayBurstAt(player);
    if (Collider2D* c = BurstCollider()) c->SetEnabled(true);
    // One fade at a time: a second one would remember the half-faded volume as the
    // sound's own and leave it that quiet for good.
    SoundManager* sound = SoundManager::Instance();
    if (sound && sound->fireTouchActive && !Runtime::Current().routines().IsRunning(soundFade_))
      soundFade_ =
          player.StartCoroutine(SoundManager::FadeOut(sound->fireTouchActive, kFireSoundFadeStep));
    Invoke("DisableColliderOnFireParticle", kBurstSeconds);
  }
  EndPoolStroke();
}

void FireTouchPool::TouchCancelled() {
  // The chains never see this release: left laying, the next touch would draw a line of
  // fire from where this one stopped.
  for (GameObject* entry : fireTouchInstances)
    if (FireTouch* fire = entry->activeSelf() ? entry->GetComponent<FireTouch>() : nullptr)
      if (fire->creatingFire) fire->EndStroke();
  EndPoolStroke();
}

void FireTouchPool::EndPoolStroke() {
  // A touch that never started a stroke leaves nothing to undo here.
  if (creatingFire) {
    creatingFire = false;
    fireTouchActivated = false;
  }
}

void FireTouchPool::DisableColliderOnFireParticle() {
  if (Collider2D* c = BurstCollider()) c->SetEnabled(false);
}

}  // namespace ht
