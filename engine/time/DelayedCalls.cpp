/*
 * Holds named calls on the game clock and runs the due ones once per frame. Cancelling only flags
 * an entry; RunDue skips flagged entries and erases them at its end, so operations can add or
 * cancel calls while it is working through its list.
 */
#include "engine/time/DelayedCalls.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/time/Clock.h"

namespace ht {
namespace {
// Game time is a sum of many 1/60 steps, and rounding can leave it just short of the due time.
constexpr double kTimeEpsilon = 1e-7;
}

// The frame stamp keeps even a zero delay from running before the next frame. The owner is a raw
// pointer, so its calls must be cancelled before it is destroyed.
void DelayedCalls::Add(Behaviour* owner, std::string name, float delay, float repeatRate) {
  calls_.push_back({nextSeq_++, owner, std::move(name), clock_.time() + delay, repeatRate,
                    clock_.frameCount(), false});
}

void DelayedCalls::Cancel(const Behaviour* owner) {
  for (Call& c : calls_)
    if (c.owner == owner) c.cancelled = true;
}

void DelayedCalls::Cancel(const Behaviour* owner, std::string_view name) {
  for (Call& c : calls_)
    if (c.owner == owner && c.name == name) c.cancelled = true;
}

bool DelayedCalls::Pending(const Behaviour* owner) const {
  return std::any_of(calls_.begin(), calls_.end(),
                     [&](const Call& c) { return c.owner == owner && !c.cancelled; });
}

bool DelayedCalls::Pending(const Behaviour* owner, std::string_view name) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const Call& c) {
    return c.owner == owner && !c.cancelled && c.name == name;
  });
}

void DelayedCalls::RunDue() {
  const double now = clock_.time();
  const int64_t frame = clock_.frameCount();
  // (due time, sequence): earliest first, scheduling order on ties.
  std::vector<std::pair<double, uint64_t>> due;
  for (const Call& c : calls_)
    if (!c.cancelled && c.frame < frame && now + kTimeEpsilon >= c.dueAt)
      due.emplace_back(c.dueAt, c.seq);
  std::sort(due.begin(), due.end());
  for (const auto& entry : due) {
    // Looked up again by sequence number, because an earlier operation may have grown the vector
    // and moved its entries.
    const uint64_t seq = entry.second;
    auto it =
        std::find_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.seq == seq; });
    if (it == calls_.end() || it->cancelled) continue;  // cancelled by an earlier call
    Behaviour* owner = it->owner;
    std::string name = it->name;
    if (it->repeat > 0) {
      // Counts from the due time, not from now, so lateness does not add up: due at 1.0 with
      // repeat 0.5, run at 1.01, next due at 1.5.
      it->dueAt += it->repeat;
      it->frame = frame;
    } else {
      // Flagged before the call, so Pending no longer counts it while the operation runs.
      it->cancelled = true;
    }
    owner->CallOperation(name);  // may add or cancel calls: `it` is not used after this
  }
  std::erase_if(calls_, [](const Call& c) { return c.cancelled; });
}

}  // namespace ht
