#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace ht {

class EdgeCollider2D;
class GameObject;
class TrailRenderer;
class Transform;

// One entry of the Fire Touch pool: while its stroke lasts it follows the finger and lays
// a chain of burning points into an edge collider tagged "Fire"; 1.6 s after a chain's
// first point it starts eating the chain from its oldest end. Entries are created inactive
// and, once used, stay active and are reused in turn (FireTouchPool).
class FireTouch : public BehaviourOf<FireTouch> {
 public:
  static constexpr std::string_view kColliderName = "FireTouchCollider";
  static constexpr std::string_view kVisualName = "FireTouchVisual";
  // The finger must travel this far on one axis before the next point is laid; it also
  // bounds how many points one stroke can hold.
  static constexpr float kLayingStep = 0.5f;
  // A new chain's second point sits this far from its first on both axes, so even a chain
  // that has just begun is a segment that can touch something.
  static constexpr float kSecondPointOffset = 0.5f;
  // Seconds of game time a chain burns whole before the eraser starts on it.
  static constexpr float kEraseDelay = 1.6f;
  // Seconds between two points the eraser removes.
  static constexpr float kEraseInterval = 0.02f;
  // After the eraser ends, the flame goes out this much later.
  static constexpr float kFlameOffDelay = 2.0f;
  // After a release the collider is switched off this much later at the latest.
  static constexpr float kReleaseOffDelay = 2.5f;
  // A finger scribbling faster than the eraser eats would grow a chain without end; past
  // this many points the oldest goes as each new one is laid.
  static constexpr size_t kMaxChainPoints = 240;

  FireTouch();

  // When the entry is first activated (its first stroke): its parts and the finger.
  void Awake() override;
  // Every frame: lays the next point while the stroke goes on; notes the release.
  void Update() override;

  // The first stroke of an entry just activated: the flame starts where the finger is.
  void InitializeInstance();
  // A later stroke on an entry already in use: a fresh chain.
  void ResetInstance();
  // The stroke ends as at a release: no more points, the collider off a little later.
  void EndStroke();
  void DisableParticle();
  void DisableObjectForSecurityReasons();
  Routine EraseCollider();

  int verticeIndex = 0;  // laying steps since the chain began; 0: the next step starts one
  Vec3 previousPosition;
  EdgeCollider2D* edgeCollider = nullptr;
  std::vector<Vec2> colliderVerts;  // oldest point first
  bool creatingFire = true;
  Transform* playerTransform = nullptr;
  Transform* visual = nullptr;

 private:
  void LayPoint(Vec3 at);
  void StartChain(Vec3 at);
  void MoveVisual(Vec3 at);
  void SetFlame(bool on);
  void EnableCollider();
  // The chain in the collider's own space.
  void PushPoints();
  GameObject* Flame() const;

  TrailRenderer* visualTrail_ = nullptr;
  RoutineHandle eraser_;
};

}  // namespace ht
