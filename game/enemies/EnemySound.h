#pragma once

#include "game/audio/SoundManager.h"
#include "game/levels/EnemyCodes.h"

namespace ht {

// The voice each kind plays once, a little after it enters the field.
struct EnemyVoice {
  float delay = 0;  // seconds of game time after start-up
  void (SoundManager::*play)() = nullptr;
  // The source checked first: the voice is skipped while it is already playing.
  AudioSource* SoundManager::*source = nullptr;
  bool skipWhilePlaying = false;
};

inline EnemyVoice VoiceFor(EnemyType type) {
  using S = SoundManager;
  switch (type) {
    case EnemyType::Regular:
    case EnemyType::TutorialRegular:
      return {2.0f, &S::Play_ZombieTalking, &S::zombieTalking, true};
    case EnemyType::Running:
      return {1.0f, &S::Play_ZombieTalking2, &S::zombieTalking2, true};
    case EnemyType::ZigZag:
      return {2.0f, &S::Play_ZombieTalking4, &S::zombieTalking4, true};
    case EnemyType::Armor:
      return {2.5f, &S::Play_ZombieTalking3, &S::zombieTalking3, true};
    case EnemyType::Liquid:
    case EnemyType::TutorialLiquid:
      return {0.8f, &S::Play_SkaterZombieMoving, &S::skaterZombieMoving, false};
    case EnemyType::Levitate:
      return {2.5f, &S::Play_ZombieTalking8, &S::zombieTalking8, true};
    case EnemyType::Driver:
    case EnemyType::TutorialDriver:
      return {1.5f, &S::Play_ZombieTalking7, &S::zombieTalking7, true};
    case EnemyType::Protector:
    case EnemyType::TutorialProtector:
      return {3.0f, &S::Play_ZombieTalking, &S::zombieTalking, true};
    case EnemyType::Child:
      return {0.25f, &S::Play_ChildArriving, &S::childArriving, false};
    case EnemyType::FlyAround:
      return {0.65f, &S::Play_FlyAroundZombieMoving, &S::flyAroundZombieMoving, false};
  }
  return {};
}

}  // namespace ht
