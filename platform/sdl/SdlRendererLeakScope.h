#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace ht {

// Starting SDL's video and making a renderer loads the system's display and GL drivers,
// which keep some allocations for the life of the process. Under the leak checker of a
// sanitizer build those are not ours to report: allocations made inside this scope are
// ignored. Elsewhere it does nothing.
class SdlRendererLeakScope {
 public:
#if defined(__SANITIZE_ADDRESS__)
  SdlRendererLeakScope() {
    __lsan_disable();
  }
  ~SdlRendererLeakScope() {
    __lsan_enable();
  }
#else
  // User-written, so a scope object never counts as an unused variable.
  SdlRendererLeakScope() {}
  ~SdlRendererLeakScope() {}
#endif
  SdlRendererLeakScope(const SdlRendererLeakScope&) = delete;
  SdlRendererLeakScope& operator=(const SdlRendererLeakScope&) = delete;
};

}  // namespace ht
