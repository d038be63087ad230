#pragma once

namespace ht {

// Advances every live animator once a frame.
class AnimationSystem {
 public:
  // Frame phase "animators".
  void Step() {}
};

}  // namespace ht
