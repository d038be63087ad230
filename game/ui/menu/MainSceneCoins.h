#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

class Animator;
class Text;

// The coin counter in the home screen's header, on the text that shows the balance, and
// the one place the menu's coin rewards are paid: the coins are added and saved at once,
// "+N" appears beside the counter and, a second later, the counter shows the new balance.
class MainSceneCoins : public BehaviourOf<MainSceneCoins> {
 public:
  static constexpr float kPaySeconds = 1.0f;

  Animator* coinsHolderAnim = nullptr;
  Text* coinsAmountText = nullptr;

  MainSceneCoins();
  // Scene paths: coinsHolderAnim, coinsAmountText.
  void Configure(const Properties& p) override;
  void Awake() override;
  // Each time the counter shows: the balance.
  void OnEnable() override;

  // After a watched free-coins video: pays freeCoinsReward.
  void GiveRewardFreeCoins();
  // Pays `ammount` (nothing in the game calls it: the timed reward pays on collecting).
  void TimeReward(int ammount);
  // Coins already paid and saved: "+N" now, the new balance a second later.
  void ShowArrivingCoins(int ammount);
  Routine AddMoneyToHeader(int ammount);

 private:
  void ShowBalance();

  std::string coinsHolderAnimPath_, coinsAmountTextPath_;
};

}  // namespace ht
