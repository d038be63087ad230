/*
 * Keeps one bag reachable through a static pointer, with a static coin count that restarts
 * whenever a bag is enabled. Instance finds the bag on demand and caches it; OnEnable uses it to
 * remove a surplus bag.
 */
#include "game/enemies/CoinsBag.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace ht {

CoinsBag::CoinsBag() {
  Expose("AddCoinsToBag", &CoinsBag::AddCoinsToBag);
  Expose("PlayAnimation", &CoinsBag::PlayAnimation);
}

CoinsBag::~CoinsBag() {
  if (instance == this) instance = nullptr;
}

CoinsBag* CoinsBag::Instance() {
  if (applicationIsQuitting) return nullptr;
  // A cached bag that has been destroyed is dropped first, so the search below can find its
  // successor.
  if (instance && instance->IsDestroyed()) instance = nullptr;
  if (!instance) {
    if (Runtime* runtime = Runtime::CurrentOrNull())
      instance = runtime->FindObjectOfType<CoinsBag>();
    if (!instance) Log::Error(kNoInstanceError);
  }
  return instance;
}

void CoinsBag::OnEnable() {
  animator = gameObject().GetComponent<Animator>();
  numberOfCollectedCoins = 0;
  // If another bag already holds the place, this one destroys its whole object.
  if (Instance() != this) Runtime::Current().Destroy(gameObject());
}

void CoinsBag::OnApplicationQuit() {
  applicationIsQuitting = true;
  instance = nullptr;
}

void CoinsBag::AddCoinsToBag() {
  ++numberOfCollectedCoins;
}

void CoinsBag::PlayAnimation() {
  // Coins that come in while the arrival is playing do not restart it.
  if (animator && animator->IsInState(kIdleState)) animator->Play(kArrivingState);
}

}  // namespace ht
