/*
 * Turns the text of a timed input script into a list of events sorted by time. Load checks that
 * the path names a regular file, reads a bounded amount of it and passes the text to Parse. Parse
 * goes line by line, keeping the pixel or world mode that holds for the lines after it, and gives
 * each event line to a LineParser of its own. A wrong line costs only itself: it is counted,
 * perhaps logged, and the rest of the script still loads.
 */
#include "platform/common/InputScript.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/core/Utf8.h"

namespace ht {
namespace {

using Verb = ScriptEvent::Verb;

struct VerbInfo {
  const char* name;
  Verb verb;
  int points;  // points that follow the verb
};

constexpr VerbInfo kVerbs[] = {
    {"down", Verb::Down, 1},   {"move", Verb::Move, 1},     {"up", Verb::Up, 1},
    {"tap", Verb::Tap, 1},     {"swipe", Verb::Swipe, 2},   {"back", Verb::Back, 0},
    {"pause", Verb::Pause, 0}, {"resume", Verb::Resume, 0}, {"quit", Verb::Quit, 0},
    {"scene", Verb::Scene, 0}, {"button", Verb::Button, 0},
};

bool Number(std::string_view s, double& out) {
  return ParseNumber(s, out);
}

// NaN fails both comparisons, so it is refused along with negative and overlong times. `out` may
// already be changed when this returns false.
bool Seconds(std::string_view s, double& out) {
  return Number(s, out) && out >= 0 && out <= kMaxRunSeconds;
}

// One coordinate: a number, "px" after it for pixels.
bool Coordinate(std::string_view s, double& out, bool& px) {
  // The size test keeps a bare "px" from counting as a pixel value with no digits. "540px" is
  // parsed as "540" with `px` set.
  px = s.size() > 2 && s.substr(s.size() - 2) == "px";
  return Number(px ? s.substr(0, s.size() - 2) : s, out) && std::abs(out) <= kMaxScriptCoordinate;
}

constexpr size_t kMaxButtonPathBytes = 1024;

const std::string kSecondsRange = "seconds from 0 to " + FormatNumber(kMaxRunSeconds);

// Parses one line that is already split into words. The caller must have checked words_[0] as the
// time and made sure words_[1] exists. The words are held by reference, so they must outlive the
// parser.
class LineParser {
 public:
  LineParser(const std::vector<std::string>& words, bool pixelMode)
      : words_(words), pixelMode_(pixelMode) {}

  // Fills `e` from the words after the time; an error message when they are wrong.
  std::string Parse(ScriptEvent& e) {
    const VerbInfo* info = nullptr;
    for (const VerbInfo& v : kVerbs)
      if (words_[1] == v.name) info = &v;
    if (!info) return "unknown verb " + QuotedText(words_[1]);
    e.verb = info->verb;
    // `at` is the next unread word, starting after the time and the verb. For "1.5 swipe 0 0 100
    // 200 0.3" the points move it from 2 to 4 to 6, the duration to 7, and 7 is the word count, so
    // nothing is left over.
    size_t at = 2;
    if (info->points > 0 && !Point(at, e.from, error_)) return error_;
    if (info->points > 1 && !Point(at, e.to, error_)) return error_;
    if (e.verb == Verb::Swipe) {
      if (at >= words_.size() || !Seconds(words_[at], e.duration))
        return "swipe wants X1 Y1 X2 Y2 DURATION, the duration in " + kSecondsRange;
      ++at;
    }
    if (e.verb == Verb::Scene) {
      if (at >= words_.size() || !Assets::IsSafeName(words_[at])) return "scene wants a scene NAME";
      e.scene = words_[at++];
    }
    if (e.verb == Verb::Button) {
      // A scene path: names joined by "/", as the reports and tests write them.
      if (at >= words_.size() || words_[at].size() > kMaxButtonPathBytes)
        return "button wants the scene PATH of a button";
      e.path = words_[at++];
    }
    // Words are split at white space, so a scene name or button path containing a space ends up
    // here as a leftover word.
    if (at != words_.size()) return "unexpected " + QuotedText(words_[at]) + " after " + info->name;
    return {};
  }

 private:
  bool Point(size_t& at, ScriptPoint& p, std::string& error) {
    double x = 0, y = 0;
    bool pxX = false, pxY = false;
    if (at + 1 >= words_.size() || !Coordinate(words_[at], x, pxX) ||
        !Coordinate(words_[at + 1], y, pxY)) {
      error = words_[1] + " wants X Y (numbers from -" + FormatNumber(kMaxScriptCoordinate) +
              " to " + FormatNumber(kMaxScriptCoordinate) + "; \"px\" after a number for pixels)";
      return false;
    }
    // In pixel mode a bare number is a pixel too, so "540px 960" is fine there; in world mode the
    // same pair would mix units.
    if (pxX != pxY && !pixelMode_) {
      error = "X and Y of one point must both be pixels or both world units";
      return false;
    }
    p.value = {static_cast<float>(x), static_cast<float>(y)};
    p.pixels = pixelMode_ || pxX;
    at += 2;
    return true;
  }

  const std::vector<std::string>& words_;
  bool pixelMode_;
  std::string error_;
};

}  // namespace

InputScript InputScript::Parse(std::string_view text, const std::string& file) {
  InputScript script;
  bool pixelMode = false;
  int lineNumber = 0;
  std::istringstream lines{std::string(text)};
  std::string line;
  while (std::getline(lines, line)) {
    ++lineNumber;
    // The cut is made at the first '#' wherever it stands, so no name or path can contain one. The
    // line was counted before this, which keeps the logged numbers true to the file.
    if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream in(line);
    std::vector<std::string> words;
    // Extraction also drops a carriage return, so files with Windows line ends parse the same
    // although Load opens them as binary.
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) continue;

    auto bad = [&](const std::string& why) {
      if (++script.badLines <= kMaxLoggedBadLines)
        Log::Error(file + ":" + std::to_string(lineNumber) + ": " + why + "; line skipped");
    };
    // The mode follows file order, not event time: it affects the lines written below it, even
    // those with earlier times.
    if (words.size() == 1 && (words[0] == "pixels" || words[0] == "world")) {
      pixelMode = words[0] == "pixels";
      continue;
    }
    ScriptEvent e;
    e.line = lineNumber;
    if (!Seconds(words[0], e.time)) {
      bad("a line starts with a time in " + kSecondsRange + ", not " + QuotedText(words[0]));
      continue;
    }
    if (words.size() < 2) {
      bad("a verb must follow the time");
      continue;
    }
    if (std::string why = LineParser(words, pixelMode).Parse(e); !why.empty()) {
      bad(why);
      continue;
    }
    script.events.push_back(std::move(e));
  }
  // With 53 bad lines, 50 are logged one by one and this line reports the other 3.
  if (script.badLines > kMaxLoggedBadLines)
    Log::Error(file + ": " + std::to_string(script.badLines - kMaxLoggedBadLines) +
               " more bad lines skipped without a word");
  // ScriptPlayer walks the events with one forward index and stops at the first that is not due,
  // so an unsorted list would hold events back. The sort must be stable to keep a "down" before an
  // "up" written for the same time.
  std::stable_sort(script.events.begin(), script.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.time < b.time; });
  return script;
}

std::optional<InputScript> InputScript::Load(const std::string& path) {
  namespace fs = std::filesystem;
  const std::string name = "--script " + PrintableText(path);
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec || !fs::exists(status)) {
    Log::Error(name + ": cannot read the file");
    return std::nullopt;
  }
  // A folder would read as an empty script, /dev/zero as an endless one.
  if (!fs::is_regular_file(status)) {
    Log::Error(name + ": not a regular file; give a script file");
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  // One byte more than the limit, so a file of exactly 4 MiB passes while a larger one fills the
  // extra byte and is refused below.
  std::string text(kMaxScriptBytes + 1, '\0');
  if (in.is_open()) in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // Reaching the end early sets eofbit and failbit, which is normal for a file shorter than the
  // buffer; only badbit means a read error.
  if (!in.is_open() || in.bad()) {
    Log::Error(name + ": cannot read the file");
    return std::nullopt;
  }
  // Counted while reading: the file may grow after it was looked at.
  if (static_cast<std::uintmax_t>(in.gcount()) > kMaxScriptBytes) {
    Log::Error(name + ": larger than " + std::to_string(kMaxScriptBytes >> 20) +
               " MiB; a script is a short text file");
    return std::nullopt;
  }
  // Drops the zero bytes that the read did not overwrite, which would otherwise reach the parser
  // as text.
  text.resize(static_cast<size_t>(in.gcount()));
  return Parse(text, PrintableText(path));
}

}  // namespace ht
