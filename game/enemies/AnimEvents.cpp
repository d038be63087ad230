#include "game/enemies/AnimEvents.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/levels/EnemyManager.h"

namespace ht {

AnimEvents::AnimEvents() {
  Expose("WaveTitleExit", &AnimEvents::WaveTitleExit);
  Expose("DisableObject", &AnimEvents::DisableObject);
  Expose("DisableParentObject", &AnimEvents::DisableParentObject);
}

void AnimEvents::WaveTitleExit() {
  if (EnemyManager* manager = EnemyManager::Instance()) {
    manager->ResolveWave();
  } else {
    Log::Warn("wave title ended but the scene has no EnemyManager");
  }
}

void AnimEvents::DisableObject() {
  gameObject().SetActive(false);
}

void AnimEvents::DisableParentObject() {
  if (GameObject* parent = gameObject().parent()) parent->SetActive(false);
}

}  // namespace ht
