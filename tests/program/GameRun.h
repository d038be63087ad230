#pragma once

#include <cstdio>
#include <string>

namespace ht {

// Runs the hordetap binary with `args` (a shell word list) and returns its standard output;
// its log on standard error is dropped.
inline std::string RunGame(const std::string& args) {
  const std::string command = std::string(HT_BINARY) + " " + args + " 2>/dev/null";
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

}  // namespace ht
