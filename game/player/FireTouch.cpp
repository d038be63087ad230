/*
 * Lays a burning line behind the moving finger and eats it away again from its oldest end. Update
 * compares the player's position with the last laid point; the first step of a chain goes to
 * StartChain, later ones to LayPoint, and both push colliderVerts into the edge collider.
 * StartChain also starts the EraseCollider coroutine, which shares colliderVerts and verticeIndex
 * with the laying side and sets the index back to 0 when done. The pool calls InitializeInstance
 * or ResetInstance before a stroke, while the release is noticed in Update.
 */
#include "game/player/FireTouch.h"

#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/EdgeCollider2D.h"
#include "engine/render/TrailRenderer.h"
#include "game/audio/SoundManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"

namespace ht {

// These strings must match the names passed to Invoke and CancelInvoke below.
FireTouch::FireTouch() {
  Expose("DisableParticle", &FireTouch::DisableParticle);
  Expose("DisableObjectForSecurityReasons", &FireTouch::DisableObjectForSecurityReasons);
}

void FireTouch::Awake() {
  GameObject* colliderObject = gameObject().Find(kColliderName);
  edgeCollider = colliderObject ? colliderObject->GetComponent<EdgeCollider2D>() : nullptr;
  if (!edgeCollider)
    Log::Warn("FireTouch: \"" + gameObject().name + "\" has no " + std::string(kColliderName) +
              " edge collider; its fire burns nothing");
  GameObject* visualObject = gameObject().Find(kVisualName);
  visual = visualObject ? &visualObject->transform() : nullptr;
  visualTrail_ = visualObject ? visualObject->GetComponent<TrailRenderer>() : nullptr;
  colliderVerts.clear();
  if (Player* player = Player::Instance()) playerTransform = &player->transform();
  creatingFire = true;
}

GameObject* FireTouch::Flame() const {
  if (!visual || visual->gameObject().children().empty()) return nullptr;
  return visual->gameObject().children().front().get();
}

void FireTouch::SetFlame(bool on) {
  if (GameObject* flame = Flame(); flame && flame->activeSelf() != on) flame->SetActive(on);
}

void FireTouch::MoveVisual(Vec3 at) {
  if (visual) visual->SetPosition(at);
}

void FireTouch::EnableCollider() {
  if (edgeCollider && !edgeCollider->enabled()) edgeCollider->SetEnabled(true);
}

void FireTouch::PushPoints() {
  if (!edgeCollider) return;
  std::vector<Vec2> local;
  local.reserve(colliderVerts.size());
  const Transform& space = edgeCollider->transform();
  // The chain is kept in world space and converted with the collider's transform as it stands at
  // this push.
  for (Vec2 p : colliderVerts) local.push_back(space.InverseTransformPoint(Vec3(p, 0)).xy());
  edgeCollider->SetPoints(std::move(local));
}

void FireTouch::InitializeInstance() {
  if (playerTransform) previousPosition = playerTransform->position();
  MoveVisual(previousPosition);
  if (visualTrail_) visualTrail_->Clear();
  SetFlame(true);
  EnableCollider();
}

void FireTouch::ResetInstance() {
  // Zero sends the next step to StartChain, which also starts a new eraser.
  verticeIndex = 0;
  colliderVerts.clear();
  PushPoints();
  creatingFire = true;
  EnableCollider();
  // The last stroke's eraser and switch-off belong to a chain that is gone: left running,
  // they would eat the new chain without its burning time and switch its collider off
  // while the finger still lays it.
  if (eraser_) StopCoroutine(eraser_);
  eraser_ = {};
  CancelInvoke("DisableObjectForSecurityReasons");
}

void FireTouch::Update() {
  if (!Player::playingActive || !creatingFire || Input::GetMouseButtonDown()) return;
  if (Input::GetMouseButton() && GlobalVariables::fireTouchBought) {
    if (!playerTransform) return;
    const Vec3 at = playerTransform->position();
    // Both axes must fall short for the step to be skipped. previousPosition stays put meanwhile,
    // so small moves add up: at 0.2 a frame along x, the third frame reaches 0.6 and lays a point.
    if (std::fabs(at.x - previousPosition.x) < kLayingStep &&
        std::fabs(at.y - previousPosition.y) < kLayingStep)
      return;
    if (verticeIndex == 0)
      StartChain(at);
    else
      LayPoint(at);
  } else if (Input::GetMouseButtonUp()) {
    EndStroke();
  }
}

void FireTouch::EndStroke() {
  creatingFire = false;
  Invoke("DisableObjectForSecurityReasons", kReleaseOffDelay);
}

void FireTouch::StartChain(Vec3 at) {
  EnableCollider();
  previousPosition = at;
  MoveVisual(at);
  // The flame jumps to the new chain; its ribbon must not streak there from the old one.
  if (visualTrail_) visualTrail_->Clear();
  // A flame-off still due from the previous chain would put out this one's flame.
  CancelInvoke("DisableParticle");
  SetFlame(true);
  // A chain left by an eraser that has ended keeps its last two points; they belong to
  // the old chain, and joining them to this one would burn a line where no fire shows.
  colliderVerts.clear();
  colliderVerts.push_back(at.xy());
  colliderVerts.push_back(at.xy() + Vec2(kSecondPointOffset, kSecondPointOffset));
  PushPoints();
  ++verticeIndex;
  eraser_ = StartCoroutine("EraseCollider", EraseCollider());
  SoundManager* sound = SoundManager::Instance();
  if (sound && !(sound->fireTouchActive && sound->fireTouchActive->isPlaying()))
    sound->Play_FireTouchActive();
}

void FireTouch::LayPoint(Vec3 at) {
  EnableCollider();
  colliderVerts.push_back(at.xy());
  // The index is not lowered here: it counts steps, not stored points, and the code tests it only
  // against 0.
  if (colliderVerts.size() > kMaxChainPoints) colliderVerts.erase(colliderVerts.begin());
  PushPoints();
  ++verticeIndex;
  previousPosition = at;
  MoveVisual(at);
  CancelInvoke("DisableParticle");
  SetFlame(true);
}

Routine FireTouch::EraseCollider() {
  co_await WaitForSeconds(kEraseDelay);
  // With 12 points, ten are removed in about 0.2 s, so the collider goes off roughly 1.8 s after
  // the chain began. Points laid meanwhile prolong the loop.
  while (colliderVerts.size() > 2) {
    co_await WaitForSeconds(kEraseInterval);
    colliderVerts.erase(colliderVerts.begin());
    PushPoints();
  }
  if (edgeCollider) edgeCollider->SetEnabled(false);
  // If the finger is still down, its next step now begins a new chain within the same stroke.
  verticeIndex = 0;
  eraser_ = {};
  Invoke("DisableParticle", kFlameOffDelay);
}

void FireTouch::DisableParticle() {
  SetFlame(false);
}

void FireTouch::DisableObjectForSecurityReasons() {
  if (edgeCollider) edgeCollider->SetEnabled(false);
}

}  // namespace ht
