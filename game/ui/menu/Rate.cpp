/*
 * Runs the rating prompt: a star press records the answer, lights the stars, opens the store page
 * and then closes the popup. Closing goes through MainMenu::ClosePopup, so the menu's location is
 * restored along with it. The answer is kept in alreadyRated and the preference store, where
 * MainMenu::RateApp looks before offering again.
 */
#include "game/ui/menu/Rate.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/services/UrlOpener.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Image.h"
#include "game/state/PrefKeys.h"
#include "game/ui/menu/MainMenu.h"

namespace ht {

Rate::Rate() {
  Expose("RateClicked", &Rate::RateClicked);
  Expose("XClose", &Rate::XClose);
  Expose("Later", &Rate::Later);
  Expose("NoThanks", &Rate::NoThanks);
  Expose("ShowRateMenu", &Rate::ShowRateMenu);
  Expose("HideRateMenu", &Rate::HideRateMenu);
}

void Rate::Start() {
  if (MainMenu* menu = MainMenu::Instance()) rateURL = menu->StorePageAddress();
}

void Rate::SaveRated() {
  alreadyRated = 1;
  PreferenceStore& prefs = Runtime::Current().prefs();
  prefs.SetInt(std::string(PrefKeys::kAlreadyRated), alreadyRated);
  prefs.Save();
}

// The first press wins. The answer is saved before the store page opens, so leaving the app there
// does not lose it. The clamp turns 0 into 1 and 9 into 5.
void Rate::RateClicked(int number) {
  if (rateClicked) return;
  SaveRated();
  rateClicked = true;
  StartCoroutine("Stars", Stars(std::clamp(number, 1, 5)));
}

Routine Rate::Stars(int number) {
  for (int i = 1; i <= number; ++i) {
    const std::string n = std::to_string(i);
    if (GameObject* star = gameObject().Find(
            "AnimationHolder/Body/ContentHolder/StarsHolder/StarBG" + n + "/Star" + n)) {
      star->SetActive(true);
      if (Image* image = star->GetComponent<Image>()) image->SetEnabled(true);
    }
  }
  if (!rateURL.empty())
    if (UrlOpener* opener = Runtime::Current().GetService<UrlOpener>()) opener->OpenURL(rateURL);
  // The pause lets the lit stars be seen before the popup closes.
  co_await WaitForSecondsRealtime(kStarPause);
  if (GameObject* popup = Runtime::Current().Find(MainMenu::kRatePopup))
    if (Rate* rate = popup->GetComponent<Rate>()) rate->HideRateMenu(popup->name);
  co_await WaitForSecondsRealtime(kStarPause);
  co_await NextFrame();
  SaveRated();
}

void Rate::Close() {
  HideRateMenu(gameObject().name);
}

void Rate::XClose() {
  Close();
}

void Rate::Later() {
  Close();
}

// Unlike Later and XClose, this saves the answer, so the prompt is not offered again.
void Rate::NoThanks() {
  SaveRated();
  Close();
}

void Rate::ShowRateMenu() {
  if (Animator* a = gameObject().GetComponent<Animator>()) a->Play("PopupOpen", 0, 0);
}

void Rate::HideRateMenu(const std::string& menu) {
  if (MainMenu* main = MainMenu::Instance()) main->ClosePopup(menu);
}

}  // namespace ht
