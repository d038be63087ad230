/*
 * Shows the money balance on the object's own text and runs the delayed reward display. The public
 * calls start one of two routines that differ in a single point: AddMoneyToHeader changes the
 * balance after the wait, ShowPaidCoins only shows it. Both write the amount to a separate text
 * first.
 */
#include "game/ui/menu/MainSceneCoins.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Text.h"
#include "game/state/GlobalVariables.h"

namespace ht {

MainSceneCoins::MainSceneCoins() {
  Expose("GiveRewardFreeCoins", &MainSceneCoins::GiveRewardFreeCoins);
  Expose("TimeReward", &MainSceneCoins::TimeReward);
}

void MainSceneCoins::Configure(const Properties& p) {
  coinsHolderAnimPath_ = p.GetString("coinsHolderAnim", coinsHolderAnimPath_);
  coinsAmountTextPath_ = p.GetString("coinsAmountText", coinsAmountTextPath_);
}

// Either pointer stays null when its path is empty or leads nowhere; the methods below test for
// that, so a payment works without the decoration.
void MainSceneCoins::Awake() {
  const Runtime& rt = Runtime::Current();
  if (GameObject* o =
          coinsHolderAnimPath_.empty() ? nullptr : FindObjectPath(rt, coinsHolderAnimPath_))
    coinsHolderAnim = o->GetComponent<Animator>();
  if (GameObject* o =
          coinsAmountTextPath_.empty() ? nullptr : FindObjectPath(rt, coinsAmountTextPath_))
    coinsAmountText = o->GetComponent<Text>();
}

void MainSceneCoins::OnEnable() {
  ShowBalance();
}

void MainSceneCoins::ShowBalance() {
  if (Text* own = gameObject().GetComponent<Text>())
    own->text = std::to_string(GlobalVariables::money);
}

void MainSceneCoins::GiveRewardFreeCoins() {
  if (coinsHolderAnim) coinsHolderAnim->Play("CoinsArriving", 0, 0);
  StartCoroutine("AddMoneyToHeader", AddMoneyToHeader(GlobalVariables::freeCoinsReward));
}

void MainSceneCoins::TimeReward(int ammount) {
  StartCoroutine("AddMoneyToHeader", AddMoneyToHeader(ammount));
}

void MainSceneCoins::ShowArrivingCoins(int ammount) {
  StartCoroutine("AddMoneyToHeader", ShowPaidCoins(ammount));
}

// Leaves the balance alone because the coins are already in it; a call to UpdateMoney here would
// pay them twice.
Routine MainSceneCoins::ShowPaidCoins(int ammount) {
  if (coinsAmountText) coinsAmountText->text = std::string("+") + std::to_string(ammount);
  co_await WaitForSeconds(kPaySeconds);
  ShowBalance();
}

Routine MainSceneCoins::AddMoneyToHeader(int ammount) {
  if (coinsAmountText) coinsAmountText->text = std::string("+") + std::to_string(ammount);
  co_await WaitForSeconds(kPaySeconds);
  // Must precede ShowBalance, which would otherwise print the old amount.
  GlobalVariables::UpdateMoney(ammount, false);
  ShowBalance();
}

}  // namespace ht
