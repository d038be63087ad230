/*
 * Turns a press on a locked cover into a short message naming the level that unlocks it. Update
 * finds the object under the pointer, climbs to a cover by name, reads the number shown on it and
 * hands it through UnlockText to Show. Show starts the countdown left_, which Update runs down in
 * unscaled time before hiding the words.
 */
#include "game/ui/game/LockedMessage.h"

#include <algorithm>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Numbers.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/state/GlobalVariables.h"

namespace ht {
namespace {

constexpr const char* kWordsPath = "Words";
constexpr const char* kLabelPath = "Words/Text";
// A cover's lock and number lie this far below it at most.
constexpr int kCoverDepth = 3;

}  // namespace

void LockedMessage::Configure(const Properties& p) {
  showSeconds = p.GetFloat("showSeconds", showSeconds);
  // A given list replaces the built-in names instead of adding to them; a blank one leaves no
  // covers, so no press brings up a message.
  if (p.Has("covers")) {
    covers.clear();
    std::istringstream names(p.GetString("covers"));
    for (std::string name; names >> name;) covers.push_back(name);
  }
}

std::string LockedMessage::UnlockText(int totalLevel) {
  const int perWorld = GlobalVariables::numberOfLevels;
  if (totalLevel <= perWorld || perWorld <= 0)
    return "Unlocks at level " + std::to_string(totalLevel);
  // Levels count from 1, hence the subtraction before dividing. With 20 levels per world, 22 gives
  // 21 / 20 + 1 = 2 and 21 % 20 + 1 = 2, so "2-2"; 40 gives "2-20", not "3-0".
  return "Unlocks at level " + std::to_string((totalLevel - 1) / perWorld + 1) + "-" +
         std::to_string((totalLevel - 1) % perWorld + 1);
}

const GameObject* LockedMessage::CoverAt(const GameObject* hit) const {
  // Tests the hit object and then up to three of its ancestors, nearest first; running out of
  // parents ends the climb early.
  for (int depth = 0; hit && depth <= kCoverDepth; ++depth) {
    if (std::find(covers.begin(), covers.end(), hit->name) != covers.end()) return hit;
    const Transform* parent = hit->transform().parent();
    hit = parent ? &parent->gameObject() : nullptr;
  }
  return nullptr;
}

void LockedMessage::Update() {
  if (left_ > 0) {
    left_ -= Time::unscaledDeltaTime();
    // Runs once per message, on the frame the countdown reaches zero; from then on left_ is not
    // positive and the block is skipped.
    if (left_ <= 0)
      if (GameObject* holder = gameObject().Find(kWordsPath)) holder->SetActive(false);
  }
  if (!Input::GetMouseButtonDown()) return;
  const GameObject* cover = CoverAt(Runtime::Current().ui().HitTest(Input::mousePosition()));
  const Text* number = cover ? cover->GetComponentInChildren<Text>() : nullptr;
  int level = 0;
  // A cover without a Text, or with text that is not a number of at least 1, shows nothing.
  if (number && ParseNumber(number->text, level) && level >= 1) Show(UnlockText(level));
}

void LockedMessage::Show(const std::string& words) {
  GameObject* holder = gameObject().Find(kWordsPath);
  GameObject* label = gameObject().Find(kLabelPath);
  Text* text = label ? label->GetComponent<Text>() : nullptr;
  if (!holder || !text) return;
  text->text = words;
  holder->SetActive(true);
  // A press on another cover while words are showing replaces them and starts the full time again.
  left_ = showSeconds;
}

}  // namespace ht
