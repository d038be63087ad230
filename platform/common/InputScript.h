#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace ht {

// A point of a script: world units (converted through the main camera when it is played)
// or screen pixels.
struct ScriptPoint {
  Vec2 value;
  bool pixels = false;
};

struct ScriptEvent {
  enum class Verb { Down, Move, Up, Tap, Swipe, Back, Pause, Resume, Quit, Scene };
  double time = 0;  // seconds of real time since the run started
  Verb verb = Verb::Tap;
  ScriptPoint from, to;  // `to` only for swipes
  double duration = 0;   // swipes
  std::string scene;     // scene NAME
  int line = 0;
};

// A timed input script (format in assets/README.md), one event a line:
//   <time> <verb> [args]      down X Y | move X Y | up X Y | tap X Y |
//                             swipe X1 Y1 X2 Y2 DURATION | back | pause | resume | quit |
//                             scene NAME
//   pixels | world            later points are screen pixels / world units (the default)
//   # comment                 a number written "540px" is pixels whatever the mode
// A bad line is logged with its line number and skipped.
class InputScript {
 public:
  static InputScript Parse(std::string_view text, const std::string& file);
  // Nothing (logged) when the file cannot be read.
  static std::optional<InputScript> Load(const std::string& path);

  std::vector<ScriptEvent> events;  // in time order; equal times keep their file order
  int badLines = 0;
};

}  // namespace ht
