#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ht {

class Animator;

// Advances every live animator once a frame, in the order they were enabled.
class AnimationSystem {
 public:
  // Frame phase "animators". Animators enabled during the step wait for the next frame;
  // ones disabled or destroyed during it are skipped.
  void Step();

  // Animators enter on enable and leave on disable; the serial names the entry.
  uint64_t Add(Animator& animator);
  void Remove(uint64_t serial);
  size_t Count() const { return entries_.size(); }
  // Some animator may still move something at this time scale (Animator::CanChange).
  bool AnyCanChange(float timeScale) const;

 private:
  struct Entry {
    Animator* animator;
    uint64_t serial;
  };
  bool Contains(const Entry& entry) const;

  std::vector<Entry> entries_;  // by serial
  std::vector<Entry> snapshot_;
  uint64_t nextSerial_ = 1;
};

}  // namespace ht
