/*
 * Strict text-to-float parsing and its counterpart, number formatting, neither of which depends on
 * the locale.
 */
#include "engine/core/Numbers.h"

#include <cmath>

#include <fast_float/fast_float.h>
#define FMT_HEADER_ONLY
#include <fmt/format.h>

namespace ht {
namespace {

template <class T>
bool ParseFloating(std::string_view text, T& out) {
  if (text.empty()) return false;
  const char* end = text.data() + text.size();
  T value{};
  const auto result = fast_float::from_chars(text.data(), end, value);
  // The pointer test rejects trailing text such as "12abc"; the finite test rejects "inf" and
  // "nan", which fast_float accepts. On failure `out` keeps its old value.
  if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

bool ParseNumber(std::string_view text, double& out) {
  return ParseFloating(text, out);
}
bool ParseNumber(std::string_view text, float& out) {
  return ParseFloating(text, out);
}

std::string FormatNumber(double value, int significantDigits) {
  // ParseNumber does not read "null" back.
  if (!std::isfinite(value)) return "null";
  return fmt::format("{:.{}g}", value, significantDigits);
}

}  // namespace ht
