#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/input/Input.h"
#include "platform/common/InputScript.h"

namespace ht {

class Runtime;

// Plays an input script into a runtime on frame boundaries. An event at time t is handed
// over before the first frame that starts at or after t (frame n starts at n / 60 s), so
// runs repeat exactly. World points are converted through the main camera when played.
class ScriptPlayer {
 public:
  ScriptPlayer() = default;
  explicit ScriptPlayer(InputScript script) : script_(std::move(script)) {}

  // Call before each Runtime::Frame().
  void BeforeFrame(Runtime& runtime);
  // A "quit" event came due: stop before running this frame.
  bool quitRequested() const { return quit_; }
  bool finished() const { return next_ >= script_.events.size() && pending_.empty(); }
  // Events that could not be played (a button a finger could not press), each logged.
  int failedEvents() const { return failed_; }

  // The frame an event at `seconds` is handed over before; times are held to
  // [0, kMaxRunSeconds].
  static int64_t DueFrame(double seconds);

 private:
  // A later half: a tap's release, or the next step of a swipe (made one frame at a time,
  // so a long swipe costs no memory for its moves).
  struct Pending {
    int64_t frame = 0;
    InputEvent event;
    Vec2 from, to;
    int64_t step = 0, steps = 0;  // steps > 0: a swipe, `event` unused
  };
  void Later(Pending p);
  void Release(Runtime& runtime, const Pending& p);
  void Play(Runtime& runtime, const ScriptEvent& e, int64_t frame);
  std::optional<Vec2> ToPixels(const ScriptPoint& p, int line) const;
  void Push(Runtime& runtime, InputEvent::Type type, Vec2 at);

  InputScript script_;
  size_t next_ = 0;
  std::vector<Pending> pending_;  // by frame; equal frames in the order they were made
  bool quit_ = false;
  int failed_ = 0;
};

}  // namespace ht
