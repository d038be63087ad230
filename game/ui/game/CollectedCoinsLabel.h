#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// Shows, on the level's coin bag, the coins picked up so far in this level. Display only:
// they are paid at a win, as ever.
class CollectedCoinsLabel : public BehaviourOf<CollectedCoinsLabel> {
 public:
  // Every frame: the label follows CoinsBag::numberOfCollectedCoins.
  void Update() override;

 private:
  int shown_ = -1;
};

}  // namespace ht
