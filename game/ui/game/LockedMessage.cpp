#include "game/ui/game/LockedMessage.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/state/GlobalVariables.h"

namespace ht {
namespace {

constexpr const char* kWordsPath = "Words";
constexpr const char* kLabelPath = "Words/Text";

}  // namespace

LockedMessage::LockedMessage() {
  Expose("ShowUnlockLevel", &LockedMessage::ShowUnlockLevel);
}

void LockedMessage::Configure(const Properties& p) {
  showSeconds = p.GetFloat("showSeconds", showSeconds);
}

std::string LockedMessage::UnlockText(int totalLevel) {
  const int perWorld = GlobalVariables::numberOfLevels;
  if (totalLevel <= perWorld || perWorld <= 0)
    return "Unlocks at level " + std::to_string(totalLevel);
  return "Unlocks at level " + std::to_string((totalLevel - 1) / perWorld + 1) + "-" +
         std::to_string((totalLevel - 1) % perWorld + 1);
}

void LockedMessage::ShowUnlockLevel() {
  const GameObject* pressed = Runtime::Current().ui().currentSelectedGameObject();
  const Text* number = pressed ? pressed->GetComponentInChildren<Text>(true) : nullptr;
  int level = 0;
  if (!number || !ParseNumber(number->text, level) || level < 1) {
    Log::Warn("LockedMessage: the pressed cover shows no level to unlock at");
    return;
  }
  Show(UnlockText(level));
}

void LockedMessage::Show(const std::string& words) {
  GameObject* holder = gameObject().Find(kWordsPath);
  GameObject* label = gameObject().Find(kLabelPath);
  Text* text = label ? label->GetComponent<Text>() : nullptr;
  if (!holder || !text) return;
  text->text = words;
  holder->SetActive(true);
  left_ = showSeconds;
}

void LockedMessage::Update() {
  if (left_ <= 0) return;
  left_ -= Time::unscaledDeltaTime();
  if (left_ > 0) return;
  if (GameObject* holder = gameObject().Find(kWordsPath)) holder->SetActive(false);
}

}  // namespace ht
