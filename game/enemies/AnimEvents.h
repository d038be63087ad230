#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace ht {

class Enemy;

// Receives named animation events on the object whose animator raises them and turns them
// into game actions: zombies', the bomb's and laser's, the wave title's, the lives
// holder's and the loading curtain's.
class AnimEvents : public BehaviourOf<AnimEvents> {
 public:
  static constexpr std::string_view kLoadingScene = "LoadingScene";
  static constexpr std::string_view kDepartingState = "LoadingTransitionDeparting";
  // The zombie is put away this long (game time) after its death animation ends.
  static constexpr float kDestroyDelay = 0.3f;

  AnimEvents();

  // When created: the zombie whose animations these are, the nearest Enemy above, if any.
  void Awake() override;

  // Zombies.
  void StopMoving();
  void ContinueMoving();
  void DestroyEnemy();
  void DestroyEnemyWithDelay();
  // Bomb and laser.
  void DeactivateBomb();
  void TurnOffLaser();
  void LaserStart();
  void LaserStop();
  // The wave title's exit animation ended: the announced wave starts spawning.
  void WaveTitleExit();
  // The heart's "HeartLost" reached the moment the number changes.
  void ReduceLife();
  // Hides the receiver's own object, or its parent (a holder whose animation has ended).
  void DisableObject();
  void DisableParentObject();
  // The loading curtain.
  void LoadLevelAfterClosingDoor();
  void Delayche();
  void DoorDepartingAfterText();

  Enemy* enemy = nullptr;

 private:
  void PlayDeparting();
};

}  // namespace ht
