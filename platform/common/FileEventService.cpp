/*
 * Turns each event into one line of text and appends it to a log in the profile folder. The file
 * is opened anew for each line, so no handle is held between calls. Every line goes through
 * Append(), which sets the old log aside when needed and adds the time.
 */
#include "platform/common/FileEventService.h"

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Utf8.h"
#include "engine/services/WallClock.h"

namespace ht {
namespace {

// Names and keys are the game's own, but a line must stay one line.
std::string OneWord(const std::string& text) {
  std::string out = PrintableText(text, 200);
  // Spaces separate the fields of a line, so one inside a name or value would split it.
  for (char& c : out)
    if (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = '_';
  return out;
}

}  // namespace

FileEventService::FileEventService(std::string profileDir, WallClockText now)
    : path_(FilePath(profileDir)), now_(std::move(now)) {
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

void FileEventService::Init(const std::string& callbackObject) {
  // Only the absence of a key is noted; the key itself is not stored.
  Append("launch app=" + OneWord(appId_) + " callback=" + OneWord(callbackObject) +
         (hasKey_ ? "" : " key=none"));
}

void FileEventService::Append(const std::string& line) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const uintmax_t size = fs::file_size(path_, ec);
  // The 64 leaves room for the time and separators added below. A missing file sets `ec` and skips
  // this step.
  if (!ec && size + line.size() + 64 > kMaxBytes) {
    fs::rename(path_, path_ + ".1", ec);
    // If the old log cannot be renamed it is deleted, so the size limit still holds.
    if (ec) fs::remove(path_, ec);
  }
  std::ofstream out(path_, std::ios::app | std::ios::binary);
  if (!out) {
    Log::Warn("app events: cannot write " + QuotedText(path_) + "; event not kept");
    return;
  }
  out << now_() << " " << line << "\n";
}

}  // namespace ht
