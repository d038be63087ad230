#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Singleton.h"

namespace ht {

class GameObject;

// The bomb and the laser, on the player's object: the superpower buttons send it
// "ActivateBomb" and "ActivateLaser". The zombie side kills what touches their "Bomb" and
// "Laser" colliders; their animations' events (DeactivateBomb, TurnOffLaser) switch them
// off and give the buttons back.
class Superpowers : public BehaviourOf<Superpowers>, public Singleton<Superpowers> {
 public:
  static constexpr std::string_view kCameraShakeState = "MainCameraShake";
  static constexpr std::string_view kLaserDepartingState = "LaserDeparting";
  static constexpr std::string_view kLaserAnimationHolder = "AnimationHolder";

  Superpowers();

  // bomb="Path" laser="Path": the scene objects.
  void Configure(const Properties& p) override;
  // When the game scene is built: the two objects, inactive until used.
  void Awake() override;

  void ActivateBomb();
  void ActivateLaser();
  // The laser stops killing at once; its departing animation shows it going.
  void DeactivateLaser();

  GameObject* bomb = nullptr;
  GameObject* laser = nullptr;

 private:
  GameObject* FindRoot(const std::string& path) const;

  std::string bombPath_ = "Bomb";
  std::string laserPath_ = "Laser";
};

}  // namespace ht
