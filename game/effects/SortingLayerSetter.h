#pragma once

#include "engine/core/Behaviour.h"

namespace ht {

// Puts its object's renderer at a fixed drawing order within its sorting layer.
class SortingLayerSetter : public BehaviourOf<SortingLayerSetter> {
 public:
  int orderInLayerIndex = 0;

  // Settings: orderInLayerIndex.
  void Configure(const Properties& p) override;
  // Once, when the object is created.
  void Awake() override;
};

}  // namespace ht
