/*
 * Converts between a moment, held as UTC seconds plus a zone offset, and its local date text, and
 * reads the machine's clock. Formatting adds the offset, splits the sum into days and second of
 * day, and turns the days into a calendar date. Parsing checks the text field by field, rebuilds
 * the local seconds and takes the offset off again.
 */
#include "engine/services/WallClock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace ht {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Offsets beyond this exist nowhere on Earth; a text claiming one is not ours.
constexpr int kMaxOffsetSeconds = 18 * 3600;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the year before, which puts a leap day last in its
  // year.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are lowered first: year -1 lands in era -1
  // and yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of a year that starts on 1 March: 1 March gives 0, 29 February gives 337 + 28 = 365.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil: day 0 gives 1970-01-01, and negative days give earlier dates.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

// Rounds down for negative values too: -1 second is day -1, which leaves second 86399 of that day
// rather than a negative time.
int64_t FloorDiv(int64_t a, int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Takes exactly `count` digits, with no sign or space, and leaves `out` alone on failure.
bool Digits(std::string_view text, size_t at, size_t count, int& out) {
  if (at + count > text.size()) return false;
  int value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  out = value;
  return true;
}

bool IsLeap(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// `m` must be 1 to 12, since it indexes the table.
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

class SystemWallClock final : public WallClock {
 public:
  LocalDateTime Now() const override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    return {static_cast<int64_t>(seconds), static_cast<int>(local.tm_gmtoff)};
  }
};

}  // namespace

const WallClock& WallClock::System() {
  static const SystemWallClock clock;
  return clock;
}

std::string FormatLocalDateTime(const LocalDateTime& when) {
  const int64_t local = when.epochSeconds + when.utcOffsetSeconds;
  const int64_t days = FloorDiv(local, kSecondsPerDay);
  const int64_t secondOfDay = local - days * kSecondsPerDay;
  int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  const int offset = when.utcOffsetSeconds;
  // The sign is printed on its own, so -5400 comes out as -01:30.
  const int offsetAbs = offset < 0 ? -offset : offset;
  char text[64];
  std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d %c%02d:%02d",
                static_cast<long long>(year), month, day, static_cast<int>(secondOfDay / 3600),
                static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60),
                offset < 0 ? '-' : '+', offsetAbs / 3600, offsetAbs / 60 % 60);
  return text;
}

bool ParseLocalDateTime(std::string_view text, LocalDateTime& out, int assumedOffsetSeconds) {
  // "YYYY-MM-DD HH:MM:SS" then optionally " +HH:MM".
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  if (text.size() != 19 && text.size() != 26) return false;
  if (!Digits(text, 0, 4, year) || text[4] != '-' || !Digits(text, 5, 2, month) || text[7] != '-' ||
      !Digits(text, 8, 2, day) || text[10] != ' ' || !Digits(text, 11, 2, hour) ||
      text[13] != ':' || !Digits(text, 14, 2, minute) || text[16] != ':' ||
      !Digits(text, 17, 2, second))
    return false;
  // The month is tested before DaysInMonth uses it. A leap second written as 60 is refused.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 ||
      minute > 59 || second > 59)
    return false;
  int offset = assumedOffsetSeconds;
  if (text.size() == 26) {
    int oh = 0, om = 0;
    if (text[19] != ' ' || (text[20] != '+' && text[20] != '-') || !Digits(text, 21, 2, oh) ||
        text[23] != ':' || !Digits(text, 24, 2, om) || om > 59)
      return false;
    offset = (oh * 3600 + om * 60) * (text[20] == '-' ? -1 : 1);
  }
  // Covers the assumed offset as well as a parsed one: 18:00 passes, 18:01 does not.
  if (offset > kMaxOffsetSeconds || offset < -kMaxOffsetSeconds) return false;
  const int64_t local =
      DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  out = {local - offset, offset};
  return true;
}

}  // namespace ht
