#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// The scene after the last level of the last world; its one button goes home.
class LastScene : public BehaviourOf<LastScene> {
 public:
  LastScene();
  // Before the first frame: the curtain that closed over the last level opens.
  void Start() override;
  // The home button: the menu opens on its home screen.
  void BtnHome_Click();

 private:
  bool leaving_ = false;
};

}  // namespace ht
