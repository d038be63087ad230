#pragma once

namespace ht {

// The touch player. For now only its class-wide play flag exists: the wave scheduler clears
// it when the last wave is over, and touches kill only while it is set. The player's
// behaviour (touch, lives) is built on this same class.
class Player {
 public:
  static inline bool playingActive = false;
};

}  // namespace ht
