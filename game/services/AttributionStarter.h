#pragma once

#include <string>

#include "engine/core/Behaviour.h"

namespace ht {

// Starts the install-attribution service once at start-up with its settings: the app's
// identifier and the object that receives its answers from the scene, the developer key
// from the environment (HORDETAP_ATTRIBUTION_KEY), so no key is ever written in the game's
// files or its log.
class AttributionStarter : public BehaviourOf<AttributionStarter> {
 public:
  static constexpr const char* kKeyVariable = "HORDETAP_ATTRIBUTION_KEY";

  std::string appId = "com.hordetap.game";
  std::string callbackObject = "AttributionStarter";

  // appId, callbackObject.
  void Configure(const Properties& p) override;
  // Once, when the first scene is built.
  void Awake() override;

  static bool started;
};

}  // namespace ht
