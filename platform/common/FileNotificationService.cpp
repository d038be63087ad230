/*
 * Keeps pending reminders in a text file and holds no copy in memory: scheduling or cancelling one
 * loads the list, edits it and writes it back whole. An empty list is stored as no file at all.
 * Lines are checked strictly on loading, and one bad line discards the entire list. Failures are
 * logged rather than passed on to the caller.
 */
#include "platform/common/FileNotificationService.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/store/StoreFiles.h"

namespace ht {
namespace {

constexpr const char* kFileName = "reminders.txt";
// Load() compares the first line with this exactly, so changing it makes existing files count as
// damaged.
constexpr const char* kHeader = "hordetap-reminders 1";
constexpr const char* kTempSuffix = ".tmp";

int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One reminder per line: texts may hold any character, so line breaks, tabs and the
// escape character itself are written as two-character escapes.
std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      // Without this case, a backslash followed by the letter n in a text would read back as a
      // line break.
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Reverses Escape(). It fails on a lone backslash at the end or an unknown escape, and `out` then
// holds only the part read so far.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; the loop's own increment then moves past it.
    if (++i == text.size()) return false;
    switch (text[i]) {
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        return false;
    }
  }
  return true;
}

template <class T>
bool ParseWhole(std::string_view text, T& value) {
  return ParseNumber(text, value);
}

// "<identifier>\t<due>\t<text>"
bool ParseLine(std::string_view line, FileNotificationService::Reminder& reminder) {
  // Only the first two tabs divide the line; everything after the second is the text. On failure
  // `reminder` may be partly filled, so the caller must discard it.
  const size_t first = line.find('\t');
  if (first == std::string_view::npos) return false;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos) return false;
  return ParseWhole(line.substr(0, first), reminder.identifier) &&
         ParseWhole(line.substr(first + 1, second - first - 1), reminder.dueEpochSeconds) &&
         Unescape(line.substr(second + 1), reminder.text);
}

// Seconds as the game passes them: decimal text, a fraction rounded down.
bool ParseDelay(const std::string& text, int64_t& seconds) {
  // Far beyond any reminder, and far enough from the int64 limit that adding now() is safe.
  constexpr int64_t kMaxDelaySeconds = 1'000'000'000'000'000;
  // Whole numbers are tried first, which keeps them exact. Once one parses, its range alone
  // decides, so "-5" is refused here without trying the fractional form.
  if (ParseWhole(std::string_view(text), seconds))
    return seconds >= 0 && seconds <= kMaxDelaySeconds;
  double fractional = 0;
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!ParseWhole(std::string_view(text), fractional) || !(fractional >= 0) ||
      fractional > static_cast<double>(kMaxDelaySeconds))
    return false;
  // The value is not negative here, so dropping the fraction rounds down: "90.7" becomes 90.
  seconds = static_cast<int64_t>(fractional);
  return true;
}

}  // namespace

// path_ is built from the member, because the parameter has been moved from by then. This relies
// on profileDir_ being declared before path_.
FileNotificationService::FileNotificationService(std::string profileDir, WallClock now)
    : profileDir_(std::move(profileDir)),
      path_(FilePath(profileDir_)),
      now_(now ? std::move(now) : WallClock(SystemNow)) {}

std::string FileNotificationService::FilePath(const std::string& profileDir) {
  // An empty folder gives a name relative to the working directory; adding a slash would point to
  // the root of the file system.
  if (profileDir.empty()) return kFileName;
  return profileDir.back() == '/' ? profileDir + kFileName : profileDir + "/" + kFileName;
}

std::vector<FileNotificationService::Reminder> FileNotificationService::Pending() const {
  bool damaged = false;
  return Load(damaged);
}

// A missing file is an ordinary empty list and leaves `damaged` false. That flag lets Cancel()
// tell it from a file whose contents had to be dropped.
std::vector<FileNotificationService::Reminder> FileNotificationService::Load(bool& damaged) const {
  damaged = false;
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};
  std::string line;
  std::vector<Reminder> reminders;
  int lineNumber = 1;
  // A file with no content at all also counts as damaged, since not even the header can be read.
  damaged = !std::getline(in, line) || line != kHeader;
  while (!damaged && std::getline(in, line)) {
    ++lineNumber;
    Reminder reminder;
    if (!ParseLine(line, reminder)) {
      damaged = true;
      break;
    }
    reminders.push_back(std::move(reminder));
  }
  if (damaged) {
    Log::Warn("reminder file " + path_ + " is damaged at line " + std::to_string(lineNumber) +
              "; its reminders are dropped");
    return {};
  }
  std::sort(reminders.begin(), reminders.end(),
            [](const Reminder& a, const Reminder& b) { return a.identifier < b.identifier; });
  // A hand-edited file may repeat an identifier; one reminder per identifier, the last.
  std::vector<Reminder> unique;
  for (Reminder& r : reminders) {
    if (!unique.empty() && unique.back().identifier == r.identifier)
      unique.back() = std::move(r);
    else
      unique.push_back(std::move(r));
  }
  return unique;
}

void FileNotificationService::Schedule(const std::string& delaySeconds, const std::string& message,
                                       int identifier) {
  int64_t delay = 0;
  // Refused before the file is touched, so an earlier reminder with this identifier stays pending.
  if (!ParseDelay(delaySeconds, delay)) {
    Log::Warn("reminder " + std::to_string(identifier) + " has no usable delay \"" + delaySeconds +
              "\"; not scheduled");
    return;
  }
  std::vector<Reminder> reminders = Pending();
  // Removing the old entry first makes scheduling a replacement: one identifier has one reminder.
  // With the clock at 1000 and a delay of "90", the new one falls due at 1090.
  std::erase_if(reminders, [&](const Reminder& r) { return r.identifier == identifier; });
  reminders.push_back({identifier, message, now_() + delay});
  std::sort(reminders.begin(), reminders.end(),
            [](const Reminder& a, const Reminder& b) { return a.identifier < b.identifier; });
  Write(reminders);
}

// Cancelling an identifier that is not pending leaves an intact file untouched, which spares a
// needless rewrite.
void FileNotificationService::Cancel(int identifier) {
  bool damaged = false;
  std::vector<Reminder> reminders = Load(damaged);
  const size_t before = reminders.size();
  std::erase_if(reminders, [&](const Reminder& r) { return r.identifier == identifier; });
  // A damaged file is cleared so it is reported once, not on every later call.
  if (reminders.size() != before || damaged) Write(reminders);
}

void FileNotificationService::CancelAll() {
  // Writing an empty list removes the file without reading it, so this works on a damaged file as
  // well.
  Write({});
}

bool FileNotificationService::Write(const std::vector<Reminder>& reminders) const {
  if (reminders.empty()) {
    // A file that does not exist is already the wanted result, so ENOENT counts as success.
    if (std::remove(path_.c_str()) != 0 && errno != ENOENT) {
      Log::Warn("cannot remove reminder file " + path_ + ": " + std::strerror(errno));
      return false;
    }
    return true;
  }
  std::string error;
  if (!MakePrivateDirs(profileDir_, &error)) {
    Log::Warn("reminders not saved: " + error);
    return false;
  }
  std::ostringstream text;
  text << kHeader << '\n';
  for (const Reminder& r : reminders)
    text << r.identifier << '\t' << r.dueEpochSeconds << '\t' << Escape(r.text) << '\n';
  const std::string body = text.str();

  // The temporary file sits beside the real one, because rename can replace a file in one step
  // only within the same file system.
  const std::string temp = path_ + kTempSuffix;
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (!file) {
    Log::Warn("cannot write reminder file " + temp + ": " + std::strerror(errno));
    return false;
  }
  // fflush hands the buffered bytes to the system and fsync asks for them to reach the disk. Both
  // come before the rename, or a crash could leave the final name on incomplete data.
  const bool written = std::fwrite(body.data(), 1, body.size(), file) == body.size() &&
                       std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
  // Saved at once because fclose may change errno.
  const int writeError = errno;
  const bool closed = std::fclose(file) == 0;
  // The rename is tried only after a complete write and close. On any failure the previous file
  // keeps its name and contents, and the temporary one is removed.
  if (!written || !closed || std::rename(temp.c_str(), path_.c_str()) != 0) {
    Log::Warn("cannot write reminder file " + path_ + ": " +
              std::strerror(written && closed ? errno : writeError));
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace ht
