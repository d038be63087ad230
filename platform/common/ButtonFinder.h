#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace ht {

class Runtime;

// Where a finger would press the button at a scene path: the middle of its box on screen,
// provided a press there reaches that button through the interface's own hit test. A
// hidden, disabled, covered or non-interactable button has no such point.
struct ButtonPoint {
  bool ok = false;
  Vec2 screen;      // pixels, for the pointer events
  std::string why;  // when not ok: what stands in the way, for a log line
};

ButtonPoint FindButtonPoint(Runtime& runtime, std::string_view path);

}  // namespace ht
