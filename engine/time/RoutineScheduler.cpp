#include "engine/time/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "engine/time/Clock.h"

namespace ht {
namespace {

// Float steps of 1/60 s never add up exactly; a wait that is due within this is due.
constexpr double kTimeEpsilon = 1e-7;

RoutineScheduler* g_current = nullptr;

}  // namespace

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

bool Routine::await_suspend(Handle parent) noexcept {
  RoutineRecord* record = parent.promise().record;
  if (!record) {
    // Only the scheduler resumes routines, so this is a routine awaited outside one.
    Log::Error("a timed routine was awaited outside a started routine; it is skipped");
    return false;
  }
  promise_type& child = handle_.promise();
  child.record = record;
  child.continuation = parent;
  record->leaf = handle_;
  record->handOver = true;
  return true;
}

Routine::FinalAwaiter Routine::promise_type::final_suspend() noexcept {
  return {};
}

void Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  promise_type& p = h.promise();
  if (!p.record) return;
  // A child that threw ends the whole routine: its parent does not go on.
  if (p.continuation && !p.record->done) {
    p.record->leaf = p.continuation;
    p.record->handOver = true;
    return;
  }
  p.record->done = true;
}

void Routine::promise_type::unhandled_exception() noexcept {
  if (record && record->owner)
    record->owner->ReportThrow("a timed routine", "it is stopped");
  else
    Log::Error("a timed routine threw " + Log::InFlightException() + "; it is stopped");
  if (record) record->done = true;
}

void detail::WaitAwaiter::await_suspend(Routine::Handle h) noexcept {
  RoutineRecord* record = h.promise().record;
  if (!record || !g_current) return;
  record->leaf = h;
  record->until = std::move(until);
  g_current->OnWait(*record, kind, seconds);
}

RoutineScheduler::~RoutineScheduler() {
  StopEverything();
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, std::string name, Routine routine) {
  if (!routine.Valid()) return {};
  auto record = std::make_unique<RoutineRecord>();
  record->id = nextId_++;
  record->owner = owner;
  record->name = std::move(name);
  record->top = routine.Release();
  record->top.promise().record = record.get();
  record->leaf = record->top;
  RoutineRecord& r = *record;
  records_.push_back(std::move(record));
  Run(r);  // a started routine runs at once up to its first wait
  return {r.id};
}

void RoutineScheduler::OnWait(RoutineRecord& record, WaitKind kind, double seconds) {
  record.wait = kind;
  record.waitFrame = clock_.frameCount();
  if (kind == WaitKind::GameSeconds) record.resumeAt = clock_.time() + seconds;
  if (kind == WaitKind::RealSeconds) record.resumeAt = clock_.realtimeSinceStartup() + seconds;
}

void RoutineScheduler::Run(RoutineRecord& record) {
  RoutineScheduler* previous = g_current;
  g_current = this;
  record.running = true;
  // One step of the routine, across the hand-overs between awaited routines; a stop
  // asked for during the step takes effect at the next of them.
  do {
    record.handOver = false;
    record.wait = WaitKind::None;
    record.leaf.resume();
  } while (record.handOver && !record.done && !record.stopRequested);
  record.running = false;
  g_current = previous;
  if (record.done || record.stopRequested) Finish(record);
}

void RoutineScheduler::Finish(RoutineRecord& record) {
  if (record.running) {
    record.stopRequested = true;  // destroyed once it suspends
    return;
  }
  if (record.top) {
    record.top.destroy();  // also destroys the awaited child routines it holds
    record.top = {};
  }
  record.done = true;
}

bool RoutineScheduler::AnyCanComeDue(float timeScale) const {
  for (const auto& r : records_) {
    if (r->done) continue;
    if (r->wait != WaitKind::GameSeconds || timeScale > 0) return true;
  }
  return false;
}

bool RoutineScheduler::Due(const RoutineRecord& r) const {
  const bool laterFrame = clock_.frameCount() > r.waitFrame;
  switch (r.wait) {
    case WaitKind::GameSeconds:
      return laterFrame && clock_.time() + kTimeEpsilon >= r.resumeAt;
    case WaitKind::RealSeconds:
      return laterFrame && clock_.realtimeSinceStartup() + kTimeEpsilon >= r.resumeAt;
    case WaitKind::NextFrame:
      return laterFrame;
    case WaitKind::Until:
      return laterFrame && (!r.until || r.until());
    case WaitKind::EndOfFrame:
    case WaitKind::None:
      return false;
  }
  return false;
}

void RoutineScheduler::ResumeDue() {
  // Index loop: routines started while resuming are appended and wait for their own time.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineRecord& r = *records_[i];
    if (r.done) continue;
    bool due = false;
    try {
      due = Due(r);  // a WaitUntil condition is game code
    } catch (...) {
      if (r.owner)
        r.owner->ReportThrow("a timed routine's wait condition", "the routine is stopped");
      else
        Log::Error("a routine's wait condition threw " + Log::InFlightException());
      Finish(r);
      continue;
    }
    if (due) Run(r);
  }
  Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  inEndOfFrame_ = true;
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineRecord& r = *records_[i];
    if (!r.done && r.wait == WaitKind::EndOfFrame) Run(r);
  }
  inEndOfFrame_ = false;
  Compact();
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& r : records_)
    if (r->id == handle.id && !r->done) Finish(*r);
}

void RoutineScheduler::Stop(const Behaviour* owner, std::string_view name) {
  for (auto& r : records_)
    if (r->owner == owner && r->name == name && !r->done) Finish(*r);
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
  for (auto& r : records_)
    if (r->owner == owner && !r->done) Finish(*r);
}

void RoutineScheduler::StopEverything() {
  for (auto& r : records_)
    if (!r->done) Finish(*r);
  Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  for (const auto& r : records_)
    if (r->id == handle.id) return !r->done;
  return false;
}

size_t RoutineScheduler::Count() const {
  return static_cast<size_t>(
      std::count_if(records_.begin(), records_.end(), [](const auto& r) { return !r->done; }));
}

void RoutineScheduler::Compact() {
  if (g_current == this) return;  // a routine is on the stack; its record must stay put
  std::erase_if(records_, [](const auto& r) { return r->done && !r->running; });
}

}  // namespace ht
