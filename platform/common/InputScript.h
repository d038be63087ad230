#pragma once

#include <cstdint>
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

// The longest run and the latest time anything can be timed at (--seconds, script times
// and durations, screenshots): over eleven days of frames, far past any soak run, and
// every frame count it makes fits an int64 with room to spare.
inline constexpr double kMaxRunSeconds = 1e6;
// Script points lie within this many world units or pixels of the origin, so that every
// conversion to screen pixels stays finite.
inline constexpr double kMaxScriptCoordinate = 1e6;
// A script is a text file a person or a tool writes; a bigger one is a wrong file.
inline constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;

struct ScriptEvent {
  enum class Verb { Down, Move, Up, Tap, Swipe, Back, Pause, Resume, Quit, Scene, Button };
  double time = 0;  // seconds of real time since the run started
  Verb verb = Verb::Tap;
  ScriptPoint from, to;  // `to` only for swipes
  double duration = 0;   // swipes
  std::string scene;     // scene NAME
  std::string path;      // button PATH
  int line = 0;
};

// A timed input script (format in assets/README.md), one event a line:
//   <time> <verb> [args]      down X Y | move X Y | up X Y | tap X Y |
//                             swipe X1 Y1 X2 Y2 DURATION | back | pause | resume | quit |
//                             scene NAME | button PATH
//   pixels | world            later points are screen pixels / world units (the default)
//   # comment                 a number written "540px" is pixels whatever the mode
// A bad line is logged with its line number and skipped; after kMaxLoggedBadLines the
// rest are only counted.
class InputScript {
 public:
  static constexpr int kMaxLoggedBadLines = 50;

  static InputScript Parse(std::string_view text, const std::string& file);
  // Nothing (logged) when the file cannot be read, is not a regular file (a folder, a
  // device, a pipe) or is larger than kMaxScriptBytes.
  static std::optional<InputScript> Load(const std::string& path);

  std::vector<ScriptEvent> events;  // in time order; equal times keep their file order
  int badLines = 0;
};

}  // namespace ht
