#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// Scrolls the texture of its object's renderer and can make the object's trail pulse in
// width. The speeds are seconds per full scroll, so a larger value scrolls more slowly.
class OffsetTexture : public BehaviourOf<OffsetTexture> {
 public:
  float offsetSpeedX = 0;                // = 0 // seconds per horizontal scroll; 0: none
  float offsetSpeedY = 25;               // = 25 // seconds per vertical scroll; 0: none
  bool trailRendererAlternator = false;  // = false // the trail pulses in width
  float step = 0.015f;                   // = 0.015 // width change per frame of the pulse

  // Settings: offsetSpeedX, offsetSpeedY, trailRendererAlternator, step.
  void Configure(const Properties& p) override;
  // Every frame: moves the offset (and the trail's width).
  void Update() override;
};

}  // namespace ht
