/*
 * Pays coin rewards into the global balance and shows them arriving in the header. The two reward
 * methods pay first and then call ShowArrivingCoins, which only displays, so a caller that has
 * already paid can use it alone. The counter's text is rewritten from GlobalVariables::money,
 * never added up here.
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

void MainSceneCoins::Awake() {
  const Runtime& rt = Runtime::Current();
  // An empty path or an object not found leaves the pointer as it was; the uses below check for
  // null, so the counter works without its animator or "+N" label.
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
  // The balance goes to the Text on this object, not to coinsAmountText, which holds the "+N".
  if (Text* own = gameObject().GetComponent<Text>())
    own->text = std::to_string(GlobalVariables::money);
}

void MainSceneCoins::GiveRewardFreeCoins() {
  // Paid and saved as the video is reported watched, before "+60" shows: closing the game
  // during the animation keeps them.
  GlobalVariables::UpdateMoney(GlobalVariables::freeCoinsReward, false);
  if (coinsHolderAnim) coinsHolderAnim->Play("CoinsArriving", 0, 0);
  ShowArrivingCoins(GlobalVariables::freeCoinsReward);
}

void MainSceneCoins::TimeReward(int ammount) {
  GlobalVariables::UpdateMoney(ammount, false);
  ShowArrivingCoins(ammount);
}

void MainSceneCoins::ShowArrivingCoins(int ammount) {
  // A hidden counter runs no routine; it shows the balance when it shows again.
  if (!gameObject().activeInHierarchy()) return;
  StartCoroutine("AddMoneyToHeader", AddMoneyToHeader(ammount));
}

Routine MainSceneCoins::AddMoneyToHeader(int ammount) {
  if (coinsAmountText) coinsAmountText->text = std::string("+") + std::to_string(ammount);
  co_await WaitForSeconds(kPaySeconds);
  // The balance is read after the wait, so coins paid in the meantime show as well.
  ShowBalance();
}

}  // namespace ht
