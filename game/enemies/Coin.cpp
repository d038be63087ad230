/*
 * Runs a coin from its appearance to its blinking away or its collection. Start sets the animation
 * pace and, except for the tutorial coin, schedules the blink; CoinClicked cancels that and plays
 * the collection instead. Both outcomes go through the animator on the holder child.
 */
#include "game/enemies/Coin.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "game/enemies/CoinsBag.h"
#include "game/levels/EnemyManager.h"
#include "game/state/GlobalVariables.h"

namespace ht {

Coin::Coin() {
  Expose("CoinClicked", &Coin::CoinClicked);
  Expose("TurnOnBlinkingAnimation", &Coin::TurnOnBlinkingAnimation);
}

Animator* Coin::HolderAnimator() const {
  GameObject* holder = gameObject().Find(kAnimationHolderName);
  return holder ? holder->GetComponent<Animator>() : nullptr;
}

void Coin::Start() {
  const float scale = Time::timeScale();
  // At a time scale of 0.5 the animator runs at speed 2, which cancels the slowdown. A scale of 0
  // is left out because 1 / scale would divide by zero.
  if (scale != 1 && scale != 0) {
    timeScaleChanged = true;
    // Its own animations keep the normal pace while the game is slowed.
    if (Animator* animator = HolderAnimator()) animator->SetSpeed(1 / scale);
  } else if (scale == 1 && timeScaleChanged) {
    timeScaleChanged = false;
    if (Animator* animator = HolderAnimator()) animator->SetSpeed(1);
  }
  const EnemyManager* manager = EnemyManager::Instance();
  if (GlobalVariables::TotalLevelIndex() == 1 && manager && manager->tutorialLevel >= 0) {
    tutorialCoin = true;
    // Returning before the Invoke keeps the tutorial coin waiting until it is tapped.
    return;
  }
  Invoke("TurnOnBlinkingAnimation", kBlinkDelay);
}

void Coin::TurnOnBlinkingAnimation() {
  if (Animator* animator = HolderAnimator()) animator->Play(kDisappearState);
}

void Coin::CoinClicked() {
  if (tutorialCoin) coinCollected = true;
  // Without this, a blink still pending would replace the collection animation.
  CancelInvoke("TurnOnBlinkingAnimation");
  if (Animator* animator = HolderAnimator()) animator->Play(kCollectState);
  if (CoinsBag* bag = CoinsBag::Instance()) bag->PlayAnimation();
  if (SoundManager* sound = SoundManager::Instance()) sound->Play_CoinCollect();
  // With the collider off, further taps no longer hit the coin while its animation plays.
  if (Collider2D* collider = gameObject().GetComponent<Collider2D>()) collider->SetEnabled(false);
}

}  // namespace ht
