/*
 * Switches the scene's bomb and laser on when asked and begins the laser's end. Awake resolves
 * both objects from the configured paths, and the other methods work on those two pointers, doing
 * nothing when one is null. The bomb is only switched on here; the laser is also put on a timer
 * that ends in DeactivateLaser, which disables its collider and plays the departing animation but
 * leaves the object active.
 */
#include "game/player/Superpowers.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/ObjectPath.h"
#include "game/state/GlobalVariables.h"

namespace ht {

Superpowers::Superpowers() {
  Expose("ActivateBomb", &Superpowers::ActivateBomb);
  Expose("ActivateLaser", &Superpowers::ActivateLaser);
  Expose("DeactivateLaser", &Superpowers::DeactivateLaser);
}

void Superpowers::Configure(const Properties& p) {
  bombPath_ = p.GetString("bomb", bombPath_);
  laserPath_ = p.GetString("laser", laserPath_);
}

// The fallback compares the whole path with the names of the roots, so it finds an inactive root
// but not an inactive child further down.
GameObject* Superpowers::FindRoot(const std::string& path) const {
  if (GameObject* o = FindObjectPath(Runtime::Current(), path)) return o;
  // The bomb and laser wait inactive, and an inactive root is not found by path.
  for (const auto& root : Runtime::Current().roots())
    if (root->name == path && !root->IsDestroyed()) return root.get();
  return nullptr;
}

void Superpowers::Awake() {
  bomb = FindRoot(bombPath_);
  laser = FindRoot(laserPath_);
  if (!bomb) Log::Warn("Superpowers: no bomb at \"" + bombPath_ + "\"");
  if (!laser) Log::Warn("Superpowers: no laser at \"" + laserPath_ + "\"");
}

void Superpowers::ActivateBomb() {
  // A bomb that is still active is left alone, so a second call neither restarts it nor shakes the
  // camera again.
  if (!bomb || bomb->activeSelf()) return;
  bomb->SetActive(true);
  if (Camera* camera = Camera::main())
    if (Animator* animator = camera->gameObject().GetComponent<Animator>())
      animator->Play(kCameraShakeState, 0, 0);
}

void Superpowers::ActivateLaser() {
  if (!laser) return;
  if (!laser->activeSelf()) {
    // DeactivateLaser leaves the collider disabled, so it has to be enabled again here or the next
    // laser would touch nothing.
    if (Collider2D* c = laser->GetComponent<Collider2D>()) c->SetEnabled(true);
    laser->SetActive(true);
  }
  // A second use while it burns lengthens it: the switch-off counts from the latest use.
  CancelInvoke("DeactivateLaser");
  // Used at second 0 and again at second 3 with a duration of 5, the laser is switched off at 8,
  // not at 5.
  Invoke("DeactivateLaser", GlobalVariables::laserDuration);
}

void Superpowers::DeactivateLaser() {
  if (!laser || !laser->activeSelf()) return;
  if (Collider2D* c = laser->GetComponent<Collider2D>()) c->SetEnabled(false);
  if (GameObject* holder = laser->Find(kLaserAnimationHolder))
    if (Animator* animator = holder->GetComponent<Animator>())
      animator->Play(kLaserDepartingState, 0, 0);
}

}  // namespace ht
