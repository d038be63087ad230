#pragma once

#include <cstdint>
#include <ostream>

#include "platform/common/AppOptions.h"

namespace ht {

class Runtime;

// What only the runner knows about a run.
struct RunFacts {
  uint64_t seed = 0;
  double wallSeconds = 0;  // measured, so it differs between runs
  int scriptErrors = 0;
};

// The --report json document: the run's own fields, the values game code registered with
// RunReport, the --query objects, the --pref values and the log.
void WriteRunReport(Runtime& runtime, const AppOptions& options, const RunFacts& facts,
                    std::ostream& out);

}  // namespace ht
