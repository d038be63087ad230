#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

class Camera;

// Frames the field for the main camera so that the interface never covers a lane: the top
// bar and the bottom bar (superpowers, power-ups) each take a band of the screen, and the
// camera's size is chosen so that every lane, from the spawn line where a zombie steps out
// from under the top bar down to the bottom line, lies in the room between the bands, and
// its outer zombies (shield bubble included) lie inside the screen's sides. The camera
// stays centred on the field (the bomb's shake animates its position), so the bands are
// equal and the field's top and bottom are measured from its middle.
class FieldFrame : public BehaviourOf<FieldFrame> {
 public:
  // The lanes' top: where a zombie is placed as it spawns.
  float fieldTop = 10.0f;  // = 10
  // The lanes' bottom: the lower edge of the bottom line, which stays in sight.
  float fieldBottom = -10.2f;  // = -10.2
  // Room beside the outer column's centre: half a shield bubble, the widest thing a
  // zombie wears.
  float laneMargin = 1.2f;  // = 1.2
  // Height of each interface band, in the canvas's reference pixels (1080 wide).
  float bandHeight = 160;  // = 160

  // Settings: fieldTop, fieldBottom, laneMargin, bandHeight.
  void Configure(const Properties& p) override;
  // When the scene is built, so the first layout and the first frame see the frame; then
  // every frame, so a resized window or a turned phone is framed again.
  void Awake() override;
  void Update() override;

  // Half the visible height the camera needs on a view of this aspect (width / height).
  float ViewHalfHeightFor(float aspect) const;
  // Applies the frame to a camera for its current screen.
  void Apply(Camera& camera) const;
};

}  // namespace ht
