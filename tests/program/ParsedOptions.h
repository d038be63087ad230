#pragma once

#include <string>
#include <vector>

#include "platform/common/AppOptions.h"

namespace ht {

// A command line as the hordetap command would read it.
struct Parsed {
  bool ok;
  AppOptions options;
  std::string error;
};

inline Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "hordetap");
  Parsed p;
  p.ok = ParseAppOptions(static_cast<int>(args.size()), args.data(), p.options, p.error);
  return p;
}

}  // namespace ht
