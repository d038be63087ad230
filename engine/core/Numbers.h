#pragma once

#include <charconv>
#include <concepts>
#include <string>
#include <string_view>

namespace ht {

// Every number read from outside data goes through these, on every platform, so the
// desktop and the browser build read files alike (the browser's C++ library has no
// floating-point from_chars). The whole text must be the number: no spaces, no sign
// other than a leading '-', and only finite values.
bool ParseNumber(std::string_view text, double& out);
bool ParseNumber(std::string_view text, float& out);
template <std::integral T>
bool ParseNumber(std::string_view text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  T value{};
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end) return false;
  out = value;
  return true;
}

// `value` with at most `significantDigits` digits, shortest form ("2", "0.25", "1e+20");
// the same text on every platform.
std::string FormatNumber(double value, int significantDigits = 12);

}  // namespace ht
