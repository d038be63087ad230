#pragma once

#include "engine/core/Runtime.h"

namespace ht {

// The class-wide `Instance` accessor of the game's controllers: finds the live object of
// the class on first use, caches it, and forgets it when that behaviour is destroyed.
//
//   class EnemyManager : public BehaviourOf<EnemyManager>, public Singleton<EnemyManager>
template <class T>
class Singleton {
 public:
  static T* Instance() {
    if (cached_ && cached_->IsDestroyed()) ForgetInstance();
    if (!cached_) {
      if (Runtime* rt = Runtime::CurrentOrNull()) {
        cached_ = rt->FindObjectOfType<T>();
        if (!cached_) cached_ = rt->FindObjectOfType<T>(true);
        cachedBase_ = cached_;
      }
    }
    return cached_;
  }
  static void ForgetInstance() {
    cached_ = nullptr;
    cachedBase_ = nullptr;
  }

 protected:
  Singleton() = default;
  Singleton(const Singleton&) {}
  ~Singleton() {
    if (cachedBase_ == this) ForgetInstance();
  }

 private:
  static inline T* cached_ = nullptr;
  // Compared in the destructor, where `this` is no longer a T.
  static inline const Singleton* cachedBase_ = nullptr;
};

}  // namespace ht
