#pragma once

#include <ostream>

#include "platform/common/AppOptions.h"

namespace ht {

// `hordetap --headless`: no window and no sound device, the fixed 60 Hz step as fast as
// the machine goes, the input script fed at its times, and the report on `out`.
class HeadlessRunner {
 public:
  // Without --seconds or --frames a run lasts this long (a quit ends it sooner).
  static constexpr double kDefaultSeconds = 10;

  explicit HeadlessRunner(AppOptions options) : options_(std::move(options)) {}

  // The process exit code: 0 for a run that went to its end (or quit), 1 when it could not
  // start (a missing scene, script or asset folder, or an asset folder with no scenes).
  int Run(std::ostream& out);

 private:
  AppOptions options_;
};

}  // namespace ht
