#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

class Animator;
class Text;

// The coin counter in the home screen's header, on the text that shows the balance, and
// the one place the menu's coin rewards are paid: "+N" appears beside it and, a second
// later, the coins are added and saved.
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

  // After a watched free-coins video.
  void GiveRewardFreeCoins();
  // The timed reward's collect animation.
  void TimeReward(int ammount);
  Routine AddMoneyToHeader(int ammount);
  Routine ShowPaidCoins(int ammount);
  // Coins already paid and saved: "+N" now, the new balance a second later, like a payment.
  void ShowArrivingCoins(int ammount);

 private:
  void ShowBalance();

  std::string coinsHolderAnimPath_, coinsAmountTextPath_;
};

}  // namespace ht
