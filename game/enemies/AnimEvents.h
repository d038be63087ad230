#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// Receives animation events on the object whose animator raises them and passes them on
// to the game. So far the wave title's end; the zombies', curtain's and powers' events are
// added here as those are built.
class AnimEvents : public BehaviourOf<AnimEvents> {
 public:
  AnimEvents();

  // The wave title's exit animation ended: the announced wave starts spawning.
  void WaveTitleExit();
  // Hides the receiver's own object, or its parent (a holder whose animation has ended).
  void DisableObject();
  void DisableParentObject();
};

}  // namespace ht
