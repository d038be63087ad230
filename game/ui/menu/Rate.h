#pragma once

#include <string>

#include "engine/core/Behaviour.h"
#include "engine/time/Routine.h"

namespace ht {

// The rate popup ("PopUps/PopUpRate"): five stars, later, no thanks and a close button. Any
// star or "no thanks" ends the prompt for good; "later" and close let it return on a later
// fifth launch.
class Rate : public BehaviourOf<Rate> {
 public:
  static inline int appStartedNumber = 0;
  static inline int alreadyRated = 0;
  static constexpr float kStarPause = 0.5f;

  std::string rateURL;
  bool rateClicked = false;

  Rate();
  // Before the first frame: the store page's address.
  void Start() override;

  void RateClicked(int number);
  void XClose();
  void Later();
  void NoThanks();
  void ShowRateMenu();
  void HideRateMenu(const std::string& menu);
  Routine Stars(int number);

 private:
  static void SaveRated();
  void Close();
};

}  // namespace ht
