#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

class Behaviour;
class Clock;

// Named calls scheduled after a delay on the game clock (Invoke / CancelInvoke).
class DelayedCalls {
 public:
  explicit DelayedCalls(const Clock& clock) : clock_(clock) {}

  // repeatRate <= 0 calls once.
  void Add(Behaviour* owner, std::string name, float delay, float repeatRate = 0);
  void Cancel(const Behaviour* owner);
  void Cancel(const Behaviour* owner, std::string_view name);
  bool Pending(const Behaviour* owner) const;
  bool Pending(const Behaviour* owner, std::string_view name) const;
  void CancelEverything() { calls_.clear(); }
  // Some call may come due at this time scale (they wait on game time).
  bool AnyCanComeDue(float timeScale) const {
    if (timeScale <= 0) return false;
    for (const Call& c : calls_)
      if (!c.cancelled) return true;
    return false;
  }

  // Frame phase: calls every due entry, earliest first, in scheduling order on ties.
  void RunDue();

 private:
  struct Call {
    uint64_t seq;
    Behaviour* owner;
    std::string name;
    double dueAt;
    double repeat;
    int64_t frame;
    bool cancelled;
  };
  const Clock& clock_;
  std::vector<Call> calls_;
  uint64_t nextSeq_ = 1;
};

}  // namespace ht
