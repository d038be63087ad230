/*
 * Keeps one process-wide log state that the static calls share: each message passes through a
 * single writer, which stores the raw line and prints a cleaned copy to stderr.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <exception>

#include "engine/core/Utf8.h"

namespace ht {
namespace {

// Keeps the report from growing without bound in long soak runs.
constexpr size_t kMaxKeptLines = 10000;

struct LogState {
  bool enabled = true;
  bool echo = true;
  bool verbose = false;
  std::vector<std::string> lines;
};

LogState& State() {
  // Built on first use, so logging from another file's static initialiser works.
  static LogState state;
  return state;
}

void Write(const char* level, std::string_view line, bool shown) {
  LogState& s = State();
  if (!s.enabled) return;
  // Once 10000 lines are kept, later ones are still printed but Lines() and Contains() miss them
  // until Clear().
  if (s.lines.size() < kMaxKeptLines) s.lines.emplace_back(line);
  // Lines quote outside text (script words, file names): raw control bytes would drive the
  // terminal.
  if (s.echo && shown) {
    const std::string shown = PrintableText(line);
    std::fprintf(stderr, "[%s] %s\n", level, shown.c_str());
  }
}

}  // namespace

void Log::Info(std::string_view line) {
  // Verbose decides printing only; the line is kept either way.
  Write("info", line, State().verbose);
}
void Log::InfoShown(std::string_view line) {
  Write("info", line, true);
}
void Log::Warn(std::string_view line) {
  Write("warn", line, true);
}
void Log::Error(std::string_view line) {
  Write("error", line, true);
}
void Log::SetEnabled(bool on) {
  State().enabled = on;
}
bool Log::Enabled() {
  return State().enabled;
}
void Log::SetEcho(bool on) {
  State().echo = on;
}
void Log::SetVerbose(bool on) {
  State().verbose = on;
}
bool Log::Verbose() {
  return State().verbose;
}
const std::vector<std::string>& Log::Lines() {
  return State().lines;
}
void Log::Clear() {
  State().lines.clear();
}

bool Log::Contains(std::string_view text) {
  for (const std::string& l : State().lines)
    if (l.find(text) != std::string::npos) return true;
  return false;
}

std::string Log::InFlightException() {
  try {
    // Rethrows the current exception to learn its type; with none in flight, this bare throw calls
    // std::terminate, so call it only while handling one.
    throw;
  } catch (const std::exception& e) {
    return std::string("\"") + e.what() + "\"";
  } catch (...) {
    return "an exception that is not a std::exception";
  }
}

}  // namespace ht
