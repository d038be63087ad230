/*
 * Appends app events and the launch line to a log in the profile folder, one line each. LogEvent()
 * and Init() build the text and Append() adds the time, moves a full log aside and writes. The
 * file is opened and closed for each line, so no descriptor is held between events. Failures end
 * in a warning and a lost event; callers are not told.
 */
#include "platform/common/FileEventService.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/WallClock.h"

namespace ht {
namespace {

// Names and keys are the game's own, but a line must stay one line.
std::string OneWord(const std::string& text) {
  // Spaces separate the fields of a line, so one inside a name or key becomes an underscore.
  std::string out = PrintableText(text, 200);
  for (char& c : out)
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = '_';
  return out;
}

}  // namespace

FileEventService::FileEventService(std::string profileDir, WallClockText now)
    : path_(FilePath(profileDir)), now_(std::move(now)) {
  // An empty function would throw when called, so the system clock's local time stands in for it.
  if (!now_) now_ = [] { return FormatLocalDateTime(WallClock::System().Now()); };
}

std::string FileEventService::FilePath(const std::string& profileDir) {
  return (std::filesystem::path(profileDir) / "events.log").string();
}

void FileEventService::LogEvent(const std::string& name, const Parameters& parameters) {
  std::string line = OneWord(name);
  for (const auto& [key, value] : parameters)
    line.append(" ").append(OneWord(key)).append("=").append(std::to_string(value));
  Append(line);
}

// The app id and key flag are read here, so their setters must run first. The key itself is not
// written, just its absence.
void FileEventService::Init(const std::string& callbackObject) {
  Append("launch app=" + OneWord(appId_) + " callback=" + OneWord(callbackObject) +
         (hasKey_ ? "" : " key=none"));
}

void FileEventService::WarnOnce(const std::string& line) {
  if (warned_.insert(line).second) Log::Warn(line);
}

void FileEventService::Append(const std::string& line) {
  const std::string text = now_() + " " + line + "\n";
  struct stat info {};
  // The 64 spare bytes make the switch come a little early: at 1,048,500 bytes a 40-byte line
  // gives 1,048,604, over the limit of 1,048,576.
  if (::lstat(path_.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<uintmax_t>(info.st_size) + text.size() + 64 > kMaxBytes) {
    const std::string old = path_ + ".1";
    // rename and unlink act on names: a link at either is replaced, never what it names.
    if (std::rename(path_.c_str(), old.c_str()) != 0) ::unlink(path_.c_str());
  }
  // O_NONBLOCK: a pipe of that name would otherwise hold the start until someone reads it.
  const int fd = ::open(path_.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  // Stays empty on success; any text here leads to the warning at the end.
  std::string why;
  if (fd < 0) {
    // ENXIO: a pipe nobody reads.
    why = errno == ELOOP   ? std::string("it is a symbolic link, not followed")
          : errno == ENXIO ? std::string("it is not a regular file")
                           : std::string(std::strerror(errno));
  } else if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    why = "it is not a regular file";
  } else {
    size_t done = 0;
    // write() may take just part of the text, so the loop goes on from `done`; an interrupted call
    // is tried again.
    while (done < text.size()) {
      const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        why = n < 0 ? std::strerror(errno) : "nothing written";
        break;
      }
      done += static_cast<size_t>(n);
    }
  }
  if (fd >= 0) ::close(fd);
  if (!why.empty())
    WarnOnce("app events: cannot write " + QuotedText(path_) + " (" + why + "); event not kept");
}

}  // namespace ht
