#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ht {

// The runtime's debug log. Lines are kept for the headless report and printed to stderr:
// warnings and errors always, the game's own chatter (info lines) only when verbose, so a
// player's terminal stays quiet. Tests read `Lines()` to check that a fault was reported.
class Log {
 public:
  static void Info(std::string_view line);
  static void Warn(std::string_view line);
  static void Error(std::string_view line);

  // Switches output off (the game's DisableLog); lines are dropped while off.
  static void SetEnabled(bool on);
  static bool Enabled();
  // Printing to stderr can be silenced (tests, benchmarks) while lines are still kept.
  static void SetEcho(bool on);
  // Info lines reach stderr too (--verbose); kept in Lines() either way.
  static void SetVerbose(bool on);
  static bool Verbose();
  // An info line that a caller asked for on the terminal (a benchmark's time stamp): shown
  // even when not verbose.
  static void InfoShown(std::string_view line);

  static const std::vector<std::string>& Lines();
  static void Clear();
  // True when some kept line contains `text`.
  static bool Contains(std::string_view text);

  // Inside a catch block: what the exception in flight says ("\"what()\"" or a plain note
  // for exceptions that are not std::exception), for a log line.
  static std::string InFlightException();
};

}  // namespace ht
