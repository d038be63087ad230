#pragma once

#include <string>

#include "engine/services/UrlOpener.h"

namespace ht {

// Hands https addresses to the system's browser or store app through SDL_OpenURL (which
// starts the handler directly, never through a shell). Anything else is refused and logged.
class SdlUrl final : public UrlOpener {
 public:
  bool OpenURL(const std::string& address) override;
};

}  // namespace ht
