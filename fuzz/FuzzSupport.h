#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What every fuzz target shares: a check that stops the run with a message (libFuzzer then
// keeps the input that broke it), a quiet log emptied after each input, and the bound on how
// much any output may grow over the input that made it.
namespace ht::fuzz {

[[noreturn]] void Fail(const char* file, int line, const std::string& what);

#define HT_FUZZ_CHECK(condition, what)                                                          \
  do {                                                                                          \
    if (!(condition))                                                                           \
      ::ht::fuzz::Fail(__FILE__, __LINE__, std::string(#condition) + ": " + std::string(what)); \
  } while (0)

// Once, before the first input: log lines are kept for the checks but not printed.
void QuietLog();

// A message per item of a few bytes ("x__") runs to a few dozen bytes: linear, and fine.
inline constexpr size_t kOutputFactor = 64;

// Output allowed for `inputBytes` of input: a fixed allowance for messages that quote
// nothing, plus `factor` times the input for those that quote it. Anything quadratic
// (a line quoting the whole file once per element) breaks it at once.
size_t OutputBound(size_t inputBytes, size_t factor = kOutputFactor);

// Checks the log lines kept for this input against OutputBound and empties the log.
void CheckLogAndClear(size_t inputBytes);

// The input as text.
inline std::string_view Text(const uint8_t* data, size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace ht::fuzz
