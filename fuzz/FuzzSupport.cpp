/*
 * Supplies the failure exit, log set-up and size bounds that the fuzz targets share.
 */
#include "fuzz/FuzzSupport.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/Log.h"

namespace ht::fuzz {
namespace {

// Room for the fixed words of a few dozen messages, none quoting the input.
constexpr size_t kFixedAllowance = 16 * 1024;

}  // namespace

void Fail(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "\n*** broken invariant at %s:%d\n    %s\n", file, line, what.c_str());
  std::fflush(stderr);
  // Abort raises a signal that libFuzzer reports as a crash, which makes it save the input.
  std::abort();
}

void QuietLog() {
  Log::SetEcho(false);
  Log::SetEnabled(true);
  Log::Clear();
}

size_t OutputBound(size_t inputBytes, size_t factor) {
  // For 100 input bytes and factor 64 the bound is 16384 + 6400 = 22784 bytes.
  return kFixedAllowance + factor * inputBytes;
}

void CheckLogAndClear(size_t inputBytes) {
  size_t bytes = 0;
  for (const std::string& line : Log::Lines()) bytes += line.size();
  const size_t lines = Log::Lines().size();
  // Emptied only after both totals are taken, so the next input starts from zero.
  Log::Clear();
  HT_FUZZ_CHECK(bytes <= OutputBound(inputBytes),
                std::to_string(lines) + " log lines of " + std::to_string(bytes) + " bytes for " +
                    std::to_string(inputBytes) + " bytes of input");
}

}  // namespace ht::fuzz
