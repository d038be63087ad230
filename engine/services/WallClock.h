#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ht {

// A moment of the wall clock with the local time zone's offset at that moment.
struct LocalDateTime {
  int64_t epochSeconds = 0;  // seconds since 1970-01-01 00:00:00 UTC
  int utcOffsetSeconds = 0;  // local time = UTC + this (DST included)
  bool operator==(const LocalDateTime&) const = default;
};

// The date and time of day outside the game. Game logic runs on the game clock; only what
// must count while the game is closed (the timed reward) asks this. The platform registers
// one with Runtime::SetService<WallClock>.
class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual LocalDateTime Now() const = 0;

  // The machine's own clock and time zone: what a runtime without a registered clock uses.
  static const WallClock& System();
};

// A clock that stands still until moved (tests).
class ManualWallClock final : public WallClock {
 public:
  explicit ManualWallClock(LocalDateTime start = {1714563907, 7200}) : now(start) {}
  LocalDateTime Now() const override { return now; }
  void Advance(int64_t seconds) { now.epochSeconds += seconds; }
  LocalDateTime now;
};

// Local date and time as "2024-05-01 13:45:07 +02:00": digits and fixed separators only, the
// same on every machine and language, exact to the second, and with the offset so that a
// change of summer time between two moments does not count as time passing.
std::string FormatLocalDateTime(const LocalDateTime& when);
// Reads what FormatLocalDateTime writes; a text without the offset is taken as local time in
// `assumedOffsetSeconds`. False (and `out` untouched) for anything else.
bool ParseLocalDateTime(std::string_view text, LocalDateTime& out, int assumedOffsetSeconds = 0);

}  // namespace ht
