#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "engine/time/Routine.h"

namespace ht {

class Clock;

// Owns every running routine of a runtime and resumes them in start order.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Clock& clock) : clock_(clock) {}
  ~RoutineScheduler();

  RoutineHandle Start(Behaviour* owner, std::string name, Routine routine);
  void Stop(RoutineHandle handle);
  void Stop(const Behaviour* owner, std::string_view name);
  void StopAll(const Behaviour* owner);
  void StopEverything();
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const;
  // Some routine may resume at this time scale: any wait but one on game time that stands
  // still. The window stops drawing without one.
  bool AnyCanComeDue(float timeScale) const;

  // Frame phases: time, frame and condition waits; then end-of-frame waits.
  void ResumeDue();
  void ResumeEndOfFrame();

  // Called by waits from inside a running routine.
  void OnWait(RoutineRecord& record, WaitKind kind, double seconds);

 private:
  void Run(RoutineRecord& record);
  void Finish(RoutineRecord& record);
  void Compact();
  bool Due(const RoutineRecord& record) const;

  const Clock& clock_;
  std::vector<std::unique_ptr<RoutineRecord>> records_;
  uint64_t nextId_ = 1;
  bool inEndOfFrame_ = false;
};

}  // namespace ht
