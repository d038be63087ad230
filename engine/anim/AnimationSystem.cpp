#include "engine/anim/AnimationSystem.h"

#include <algorithm>

#include "engine/anim/Animator.h"

namespace ht {

uint64_t AnimationSystem::Add(Animator& animator) {
  const uint64_t serial = nextSerial_++;
  entries_.push_back({&animator, serial});
  return serial;
}

void AnimationSystem::Remove(uint64_t serial) {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), serial,
                             [](const Entry& e, uint64_t s) { return e.serial < s; });
  if (it != entries_.end() && it->serial == serial) entries_.erase(it);
}

bool AnimationSystem::Contains(const Entry& entry) const {
  auto it = std::lower_bound(entries_.begin(), entries_.end(), entry.serial,
                             [](const Entry& e, uint64_t s) { return e.serial < s; });
  return it != entries_.end() && it->serial == entry.serial && it->animator == entry.animator;
}

void AnimationSystem::Step() {
  // Events may enable, disable or destroy animators, so walk a copy and check that each
  // entry is still registered before touching it. The copy's storage is reused.
  std::vector<Entry> list;
  list.swap(snapshot_);
  list.assign(entries_.begin(), entries_.end());
  for (const Entry& e : list)
    if (Contains(e)) e.animator->Tick();
  snapshot_.swap(list);
}

bool AnimationSystem::AnyCanChange(float timeScale) const {
  for (const Entry& e : entries_)
    if (e.animator->CanChange(timeScale)) return true;
  return false;
}

}  // namespace ht
