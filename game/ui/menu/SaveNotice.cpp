/*
 * Fills its Text with the save's problem, or hides its object when there is nothing to report or
 * nowhere to write it.
 */
#include "game/ui/menu/SaveNotice.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/store/PreferenceStore.h"
#include "engine/ui/Text.h"

namespace ht {

void SaveNotice::Start() {
  const std::string problem = Runtime::Current().prefs().SaveProblem();
  Text* label = gameObject().GetComponent<Text>();
  if (problem.empty() || shown_ || !label) {
    if (!problem.empty() && !label) Log::Warn("SaveNotice: no Text beside it; nothing shown");
    gameObject().SetActive(false);
    return;
  }
  // Set only here, so a notice without a Text does not use up the run's one showing.
  shown_ = true;
  label->text = kLead + problem + ".";
}

}  // namespace ht
