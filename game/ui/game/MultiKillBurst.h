#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace ht {

class GameObject;

// "×3!" by the finger when one slide kills three zombies or more, growing with each one
// more, and gone a moment after the finger lifts. Display only: it counts the zombies of
// the level that die while the finger slides.
class MultiKillBurst : public BehaviourOf<MultiKillBurst> {
 public:
  int leastKills = 3;        // = 3, kills of one slide that earn the burst
  float showSeconds = 0.9f;  // = 0.9, real time after the slide's last kill

  // Settings: leastKills, showSeconds.
  void Configure(const Properties& p) override;
  // Every frame, after the touch has been read.
  void Update() override;

 private:
  void Show(int kills);
  void Hide();

  std::vector<const GameObject*> dead_;  // zombies already dead or counted in this touch
  int kills_ = 0;
  float left_ = 0;
};

}  // namespace ht
