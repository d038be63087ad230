#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "engine/time/Coro.h"

namespace ht {

class Behaviour;
struct RoutineRecord;

// A timed routine: a coroutine that runs a step, waits (game seconds, real seconds, one
// frame, end of frame, or another routine), and goes on. Start it with
// Behaviour::StartCoroutine; it ends when its owner's object goes inactive or is destroyed.
//
//   Routine Blink() {
//     co_await WaitForSeconds(0.5f);
//     ...
//   }
class Routine {
 public:
  struct FinalAwaiter;
  struct promise_type {
    RoutineRecord* record = nullptr;
    coro::coroutine_handle<> continuation;

    Routine get_return_object() {
      return Routine(coro::coroutine_handle<promise_type>::from_promise(*this));
    }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept;
    void return_void() noexcept {}
    void unhandled_exception() noexcept;
  };
  using Handle = coro::coroutine_handle<promise_type>;

  // A finished child hands its parent back to the scheduler, which resumes it in the
  // same step (no handle is returned: the browser's WebAssembly has no tail calls).
  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  Handle Release() { return std::exchange(handle_, {}); }
  bool Valid() const { return static_cast<bool>(handle_); }

  // Awaiting a routine runs it to its end inside the awaiting one: the parent suspends and
  // the scheduler resumes the child at once, in the same step.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  bool await_suspend(Handle parent) noexcept;
  void await_resume() const noexcept {}

 private:
  Handle handle_;
};

// Identifies one started routine; 0 is "none".
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Until };

struct RoutineRecord {
  uint64_t id = 0;
  Behaviour* owner = nullptr;
  std::string name;
  Routine::Handle top;
  coro::coroutine_handle<> leaf;
  WaitKind wait = WaitKind::None;
  double resumeAt = 0;    // on the clock the wait is measured on
  int64_t waitFrame = 0;  // frame in which the wait began
  std::function<bool()> until;
  bool running = false;
  bool handOver = false;  // `leaf` changed to a child or back to its parent: resume it now
  bool done = false;
  bool stopRequested = false;
};

namespace detail {
// Waits record the request on the running routine and suspend it.
struct WaitAwaiter {
  WaitKind kind;
  double seconds = 0;
  std::function<bool()> until;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) noexcept;
  void await_resume() const noexcept {}
};
}  // namespace detail

// Waits `seconds` of game time (stretched or stopped by the time scale).
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
  return {WaitKind::GameSeconds, seconds, {}};
}
// Waits `seconds` of real time, whatever the time scale.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  return {WaitKind::RealSeconds, seconds, {}};
}
// Resumes in the next frame's routine phase.
inline detail::WaitAwaiter NextFrame() {
  return {WaitKind::NextFrame, 0, {}};
}
// Resumes at the end of this frame, after contacts and animators.
inline detail::WaitAwaiter EndOfFrame() {
  return {WaitKind::EndOfFrame, 0, {}};
}
// Resumes in the first routine phase where `condition` holds (checked once a frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {WaitKind::Until, 0, std::move(condition)};
}

}  // namespace ht
