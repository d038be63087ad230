#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

class Animator;
class GameObject;
class Text;

// The coin bag of the level-completed screen, on the bag's coin label: shows the coins
// picked up in the level and, after a watched double-coins video, pays them a second time.
class CoinsBagWinScreen : public BehaviourOf<CoinsBagWinScreen> {
 public:
  static constexpr float kRewardDelay = 1.0f;  // game time between "+N" and the doubled bag

  CoinsBagWinScreen();

  // coinsHolderAnim, coinsAmountText, watchVideoButton: scene paths from a root.
  void Configure(const Properties& p) override;
  void Awake() override;
  // The level-completed popup opened: the label shows the level's coins.
  void OnEnable() override;

  // Pays the level's coins a second time at once; the routine then shows them arriving.
  void GiveRewardDoubleCoins();
  Routine AddMoneyToHeader(int ammount);

  Animator* coinsHolderAnim = nullptr;
  Text* coinsAmountText = nullptr;
  GameObject* watchVideoButton = nullptr;

 private:
  void ShowOwn(int value);

  std::string animPath_, amountPath_, videoPath_;
  bool rewarded_ = false;
};

}  // namespace ht
