#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace ht {

// Says when a locked power-up or superpower opens ("Unlocks at level 9"): its covers are
// buttons that call ShowUnlockLevel, and the level is the number the cover shows. The
// words show for a moment on the real clock (the power-ups popup waits at time scale 1,
// but a pause or a lesson may have stopped the game's).
class LockedMessage : public BehaviourOf<LockedMessage> {
 public:
  float showSeconds = 1.8f;  // = 1.8, real time

  LockedMessage();
  // Settings: showSeconds.
  void Configure(const Properties& p) override;
  // Button handler: the pressed cover's number names the level.
  void ShowUnlockLevel();
  // The words for a total level index: world 1 by its number, later worlds as "2-2".
  static std::string UnlockText(int totalLevel);
  void Show(const std::string& words);
  // Every frame: hides the words when their time is up.
  void Update() override;

 private:
  float left_ = 0;
};

}  // namespace ht
