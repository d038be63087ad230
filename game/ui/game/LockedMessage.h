#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

class GameObject;

// Says when a locked power-up or superpower opens ("Unlocks at level 9") as a finger goes
// down on its cover; the level is the number the cover shows. It only looks at what lies
// under the finger, so it takes no touch from anything. The words show for a moment on
// the real clock (a pause or a lesson may have stopped the game's).
class LockedMessage : public BehaviourOf<LockedMessage> {
 public:
  float showSeconds = 1.8f;  // = 1.8, real time
  // Names of the covers over locked powers.
  std::vector<std::string> covers{"LockedHolder", "ButtonBombLocked", "ButtonLaserLocked",
                                  "ButtonSlowLocked"};

  // Settings: showSeconds, covers (names, space-separated).
  void Configure(const Properties& p) override;
  // Every frame, after the interface has seen the pointer.
  void Update() override;

  // The words for a total level index: world 1 by its number, later worlds as "2-2".
  static std::string UnlockText(int totalLevel);
  void Show(const std::string& words);

 private:
  // The cover at or just above an object under the finger, or null.
  const GameObject* CoverAt(const GameObject* hit) const;

  float left_ = 0;
};

}  // namespace ht
