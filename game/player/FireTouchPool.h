#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"

namespace ht {

class Collider2D;
class GameObject;
class ParticleSystem;
class Player;

// The finger's side of Fire Touch, on the scene object "FireTouchPool" whose children are
// the trail entries (FireTouch). The player's touch steps hand it each held frame and each
// release: a touch that has moved far enough from its start takes the next entry in turn
// for its stroke, and every release drops the burst `fireTrail` with its "Fire" collider
// switched on for a while.
class FireTouchPool : public BehaviourOf<FireTouchPool>, public Singleton<FireTouchPool> {
 public:
  static constexpr std::string_view kDefaultFireTrailPath = "FireTrail";
  // How far the touch must move from where it began, on one axis, to start a stroke.
  static constexpr float kStrokeStartReach = 0.5f;
  // Seconds of game time the burst's collider burns after a release.
  static constexpr float kBurstSeconds = 1.5f;
  // Volume the fire sound loses each frame after a release.
  static constexpr float kFireSoundFadeStep = 0.01f;

  FireTouchPool();

  // fireTrail="Path": the scene object of the release burst.
  void Configure(const Properties& p) override;
  // When the game scene is built: the entries, in child order, and the burst.
  void Awake() override;

  // From the player's touch-held step, after it has placed the touch collider.
  void TouchHeld(Player& player);
  // From the player's touch-end step.
  void TouchReleased(Player& player);
  // A touch ended because play stopped under it: the stroke ends and no fire is dropped.
  void TouchCancelled();
  void DisableColliderOnFireParticle();

  ParticleSystem* fireTrail = nullptr;
  std::vector<GameObject*> fireTouchInstances;
  int fireInstanceIndex = 0;
  bool fireTouchActivated = false;
  bool creatingFire = false;

 private:
  void PlayBurstAt(const Player& player);
  void EndPoolStroke();
  Collider2D* BurstCollider() const;

  std::string fireTrailPath_{kDefaultFireTrailPath};
  RoutineHandle soundFade_;
};

}  // namespace ht
