/*
 * Keeps the game's pending reminders in a small text file: a header line, then one line per
 * reminder with identifier, due time and escaped text. Schedule() and Cancel() each load the file,
 * change the list and write it back whole, so the file is the one store and no list is held in
 * memory. Load() accepts a file entirely or not at all, and Write() swaps in a finished temporary
 * file, so a failed save leaves the earlier reminders in place. An empty list is stored as no
 * file.
 */
#include "platform/common/FileNotificationService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"
#include "engine/store/StoreFiles.h"

namespace ht {
namespace {

constexpr const char* kFileName = "reminders.txt";
// Load() compares the whole first line with this, so changing it makes existing files count as
// damaged and their reminders are dropped.
constexpr const char* kHeader = "hordetap-reminders 1";
// The temporary file sits beside the real one, since rename() cannot cross file systems.
constexpr const char* kTempSuffix = ".tmp";

int64_t SystemNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// One reminder per line: texts may hold any character, so line breaks, tabs and the
// escape character itself are written as two-character escapes.
std::string Escape(const std::string& text) {
  // With tabs and line breaks gone from the text, those characters can serve as the file's
  // separators.
  std::string out;
  for (char c : text) {
    switch (c) {
      // Without this, a text holding a backslash followed by the letter n would come back as a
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

// The reverse of Escape(). A backslash at the end or before an unknown letter gives false, and
// `out` then holds just the part read so far.
bool Unescape(std::string_view text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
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
  // For "7\t1700000000\tHi" the tabs are at 1 and 12, so the fields are "7", the ten digits from
  // 2, and "Hi".
  const size_t first = line.find('\t');
  if (first == std::string_view::npos) return false;
  const size_t second = line.find('\t', first + 1);
  if (second == std::string_view::npos) return false;
  // A failure can leave `reminder` partly filled, so the caller must drop it.
  return ParseWhole(line.substr(0, first), reminder.identifier) &&
         ParseWhole(line.substr(first + 1, second - first - 1), reminder.dueEpochSeconds) &&
         Unescape(line.substr(second + 1), reminder.text);
}

// Seconds as the game passes them: decimal text, a fraction rounded down.
bool ParseDelay(const std::string& text, int64_t& seconds) {
  // Far beyond any reminder, and far enough from the int64 limit that adding now() is safe.
  constexpr int64_t kMaxDelaySeconds = 1'000'000'000'000'000;
  // A whole number is judged here for good: "-5" is refused without a try as a fraction.
  if (ParseWhole(std::string_view(text), seconds))
    return seconds >= 0 && seconds <= kMaxDelaySeconds;
  double fractional = 0;
  // Written as !(x >= 0) so that NaN, for which every comparison is false, is refused too.
  if (!ParseWhole(std::string_view(text), fractional) || !(fractional >= 0) ||
      fractional > static_cast<double>(kMaxDelaySeconds))
    return false;
  // The value is not negative, so cutting off the fraction rounds down: "90.7" gives 90.
  seconds = static_cast<int64_t>(fractional);
  return true;
}

// Reads at most `limit` + 1 bytes of the regular file `path` without following a link or
// waiting on a pipe. ENOENT leaves `error` empty.
enum class ReadResult { Read, Missing, Refused };
ReadResult ReadSmallFile(const std::string& path, size_t limit, std::string& bytes,
                         std::string& error) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A file that is not there is the normal state with no reminders, so it is kept apart from a
    // refusal and gives no warning.
    if (errno == ENOENT) return ReadResult::Missing;
    error = errno == ELOOP ? std::string("it is a symbolic link, not followed")
                           : std::string(std::strerror(errno));
    return ReadResult::Refused;
  }
  struct stat info {};
  // Asks about the opened descriptor, not the name, so the answer holds for the very file that is
  // read.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    error = "it is not a regular file";
    ::close(fd);
    return ReadResult::Refused;
  }
  char buffer[8192];
  // Reading stops once the size has passed `limit`, so a huge file is not loaded whole, and a
  // result longer than `limit` tells Load() that it was too large.
  while (bytes.size() <= limit) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = std::strerror(errno);
      ::close(fd);
      return ReadResult::Refused;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return ReadResult::Read;
}

// Carries on after short writes and interruptions. A write of 0 bytes counts as failure, as the
// loop might otherwise never end.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

void FileNotificationService::WarnOnce(const std::string& line) const {
  // The whole text is the key: the same problem with another error message is logged again.
  if (warned_.insert(line).second) Log::Warn(line);
}

// The path is built from the member because the parameter has been moved from by then, so
// profileDir_ must be initialized before path_.
FileNotificationService::FileNotificationService(std::string profileDir, WallClock now)
    : profileDir_(std::move(profileDir)),
      path_(FilePath(profileDir_)),
      now_(now ? std::move(now) : WallClock(SystemNow)) {}

std::string FileNotificationService::FilePath(const std::string& profileDir) {
  // An empty folder gives the bare name, relative to the working directory. "/p" and "/p/" give
  // the same path.
  if (profileDir.empty()) return kFileName;
  return profileDir.back() == '/' ? profileDir + kFileName : profileDir + "/" + kFileName;
}

std::vector<FileNotificationService::Reminder> FileNotificationService::Pending() const {
  bool damaged = false;
  return Load(damaged);
}

// Returns the reminders by rising identifier, each identifier once. `damaged` is set when the
// content was read but is unusable; a missing or refused file leaves it false, so Cancel() does
// not touch such a file.
std::vector<FileNotificationService::Reminder> FileNotificationService::Load(bool& damaged) const {
  damaged = false;
  std::string bytes, error;
  const ReadResult read = ReadSmallFile(path_, kMaxFileBytes, bytes, error);
  if (read == ReadResult::Missing) return {};
  if (read == ReadResult::Refused) {
    // Not the game's file; a rewrite replaces the name, never what a link names.
    WarnOnce("reminder file " + path_ + " cannot be read (" + error + "); no reminders read");
    return {};
  }
  if (bytes.size() > kMaxFileBytes) {
    damaged = true;
    WarnOnce("reminder file " + path_ + " is larger than " + std::to_string(kMaxFileBytes) +
             " bytes; its reminders are dropped");
    return {};
  }
  std::vector<Reminder> reminders;
  std::string_view rest(bytes);
  int lineNumber = 0;
  // Each line ends with '\n'; a last line without one is still a line.
  auto nextLine = [&](std::string_view& line) {
    if (rest.empty()) return false;
    const size_t end = rest.find('\n');
    // Without a line break `end` is npos, and substr() then takes all that is left.
    line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    ++lineNumber;
    return true;
  };
  std::string_view line;
  // An empty file has no header and so is damaged too. No line was counted in that case, hence the
  // step to 1 below for the warning.
  damaged = !nextLine(line) || line != kHeader;
  if (lineNumber == 0) lineNumber = 1;
  while (!damaged && nextLine(line)) {
    Reminder reminder;
    // One bad line, even a blank one, condemns the whole file; the reminders parsed before it are
    // dropped as well.
    if (!ParseLine(line, reminder)) {
      damaged = true;
      break;
    }
    reminders.push_back(std::move(reminder));
  }
  if (damaged) {
    WarnOnce("reminder file " + path_ + " is damaged at line " + std::to_string(lineNumber) +
             "; its reminders are dropped");
    return {};
  }
  std::sort(reminders.begin(), reminders.end(),
            [](const Reminder& a, const Reminder& b) { return a.identifier < b.identifier; });
  // A hand-edited file may repeat an identifier; one reminder per identifier, the last.
  std::vector<Reminder> unique;
  // Sorting has put equal identifiers side by side, so comparing with the last one kept is enough.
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
  // Checked before the file is touched: an unusable delay leaves an earlier reminder with this
  // identifier as it was.
  if (!ParseDelay(delaySeconds, delay)) {
    WarnOnce("reminder " + std::to_string(identifier) + " has no usable delay \"" + delaySeconds +
             "\"; not scheduled");
    return;
  }
  std::vector<Reminder> reminders = Pending();
  // Scheduling an identifier again replaces its reminder. The due time is absolute: at clock 1000
  // a delay of "90.7" is stored as 1090.
  std::erase_if(reminders, [&](const Reminder& r) { return r.identifier == identifier; });
  reminders.push_back({identifier, message, now_() + delay});
  std::sort(reminders.begin(), reminders.end(),
            [](const Reminder& a, const Reminder& b) { return a.identifier < b.identifier; });
  Write(reminders);
}

void FileNotificationService::Cancel(int identifier) {
  bool damaged = false;
  std::vector<Reminder> reminders = Load(damaged);
  const size_t before = reminders.size();
  std::erase_if(reminders, [&](const Reminder& r) { return r.identifier == identifier; });
  // A damaged file is cleared so it is reported once, not on every later call.
  if (reminders.size() != before || damaged) Write(reminders);
}

void FileNotificationService::CancelAll() {
  // An empty list makes Write() remove the file without reading it, so this works on a damaged one
  // too.
  Write({});
}

bool FileNotificationService::Write(const std::vector<Reminder>& reminders) const {
  if (reminders.empty()) {
    // unlink, not remove: a folder of that name is not the game's to delete.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT) {
      WarnOnce("cannot remove reminder file " + path_ + ": " + std::strerror(errno));
      return false;
    }
    return true;
  }
  std::string error;
  // The folder may not exist before the first reminder is saved.
  if (!MakePrivateDirs(profileDir_, &error)) {
    WarnOnce("reminders not saved: " + error);
    return false;
  }
  std::ostringstream text;
  text << kHeader << '\n';
  for (const Reminder& r : reminders)
    text << r.identifier << '\t' << r.dueEpochSeconds << '\t' << Escape(r.text) << '\n';
  const std::string body = text.str();

  // A temporary file left by a crash, or a link put in its place, is removed (a link, not
  // what it names) and the file made afresh: it is never opened through a link.
  const std::string temp = path_ + kTempSuffix;
  // O_EXCL below fails if the name exists, so a leftover must go first; that there was none is
  // fine.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) {
    WarnOnce("cannot write reminder file " + temp + ": " + std::strerror(errno));
    return false;
  }
  const int fd =
      ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    WarnOnce("cannot write reminder file " + temp + ": " + std::strerror(errno));
    return false;
  }
  // The data must reach the disk before the rename, or a power cut could leave the real name on an
  // incomplete file.
  const bool written = WriteAll(fd, body) && ::fsync(fd) == 0;
  // Kept now because close() may change errno before the warning is built.
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  // rename() replaces the old file in one step, so a reader finds either the old list or the new
  // one. If anything failed before it, the old file is untouched and the temporary one is removed.
  if (!written || !closed || std::rename(temp.c_str(), path_.c_str()) != 0) {
    WarnOnce("cannot write reminder file " + path_ + ": " +
             std::strerror(written && closed ? errno : writeError));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace ht
