/*
 * Shows the level's collected coins on the object it sits on and pays them a second time after a
 * reward. OnEnable writes the plain count; GiveRewardDoubleCoins, reachable by name, adds that
 * count to the money first and only then starts the routine that shows "+N" and later the doubled
 * total. The scene objects are looked up in Awake from paths read by Configure, and one that stays
 * null drops its part of the display but not the payment.
 */
#include "game/ui/game/CoinsBagWinScreen.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/scene/ObjectPath.h"
#include "engine/ui/Text.h"
#include "game/enemies/CoinsBag.h"
#include "game/state/GlobalVariables.h"

namespace ht {

CoinsBagWinScreen::CoinsBagWinScreen() {
  Expose("GiveRewardDoubleCoins", &CoinsBagWinScreen::GiveRewardDoubleCoins);
}

void CoinsBagWinScreen::Configure(const Properties& p) {
  animPath_ = p.GetString("coinsHolderAnim", animPath_);
  amountPath_ = p.GetString("coinsAmountText", amountPath_);
  videoPath_ = p.GetString("watchVideoButton", videoPath_);
}

void CoinsBagWinScreen::Awake() {
  const Runtime& rt = Runtime::Current();
  if (GameObject* o = animPath_.empty() ? nullptr : FindObjectPath(rt, animPath_))
    coinsHolderAnim = o->GetComponent<Animator>();
  if (GameObject* o = amountPath_.empty() ? nullptr : FindObjectPath(rt, amountPath_))
    coinsAmountText = o->GetComponent<Text>();
  if (!videoPath_.empty()) watchVideoButton = FindObjectPath(rt, videoPath_);
  if (!coinsHolderAnim || !coinsAmountText)
    Log::Warn("CoinsBagWinScreen: no bag animator or amount label; the reward shows less");
}

void CoinsBagWinScreen::ShowOwn(int value) {
  if (Text* label = gameObject().GetComponent<Text>()) label->text = std::to_string(value);
}

void CoinsBagWinScreen::OnEnable() {
  ShowOwn(CoinsBag::numberOfCollectedCoins);
}

void CoinsBagWinScreen::GiveRewardDoubleCoins() {
  // A video can only be watched once per level; a second report of it pays nothing.
  if (rewarded_) {
    Log::Warn("CoinsBagWinScreen: the double-coins reward came twice; paid once");
    return;
  }
  // Raised before paying, so the check above already turns away a further call made while the
  // steps below run.
  rewarded_ = true;
  // Paid and saved as the video is reported watched, before "+N" shows: leaving or closing
  // the game during the animation keeps them.
  const int coins = CoinsBag::numberOfCollectedCoins;
  GlobalVariables::UpdateMoney(coins, false);
  if (coinsHolderAnim) coinsHolderAnim->Play("+Coins");
  StartCoroutine("AddMoneyToHeader", AddMoneyToHeader(coins));
  if (watchVideoButton) watchVideoButton->SetActive(false);
}

Routine CoinsBagWinScreen::AddMoneyToHeader(int ammount) {
  if (coinsAmountText) coinsAmountText->text = std::string("+") + std::to_string(ammount);
  co_await WaitForSeconds(kRewardDelay);
  // With 12 coins the bag reads 12, the other label "+12", and after the delay the bag reads 24.
  // The count is read again here instead of using the parameter, so it must still hold the level's
  // value when the wait ends.
  ShowOwn(2 * CoinsBag::numberOfCollectedCoins);
}

}  // namespace ht
