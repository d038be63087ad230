#pragma once

#include <string_view>

#include "engine/core/Behaviour.h"

namespace ht {

class Animator;

// A coin a killed zombie dropped: it waits, blinks away, or is picked up by a tap.
class Coin : public BehaviourOf<Coin> {
 public:
  static constexpr std::string_view kAnimationHolderName = "AnimationHolder";
  static constexpr std::string_view kDisappearState = "CoinDisappear";
  static constexpr std::string_view kCollectState = "CoinCollect";
  // Seconds of game time a coin waits before it starts to blink away.
  static constexpr float kBlinkDelay = 2.5f;

  Coin();

  // Before its first frame: animation pace under Slow Time, the first level's tutorial
  // coin, the blink delay.
  void Start() override;

  void CoinClicked();
  void TurnOnBlinkingAnimation();

  bool tutorialCoin = false;
  bool coinCollected = false;
  // A coin came while time was slowed (neither stopped nor normal).
  static inline bool timeScaleChanged = false;

 private:
  Animator* HolderAnimator() const;
};

}  // namespace ht
