#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// A line on the launch screen, shown once a run and only when the save cannot keep what is
// played this run (a save file the game may not open or write): the player should not learn
// it by losing a level. Its object holds the Text it fills; without a problem it hides.
class SaveNotice : public BehaviourOf<SaveNotice> {
 public:
  static constexpr const char* kLead = "Progress cannot be saved this time: ";

  void Start() override;

 private:
  static inline bool shown_ = false;
};

}  // namespace ht
