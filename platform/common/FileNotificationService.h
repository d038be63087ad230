#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "game/services/NotificationService.h"

namespace ht {

// Reminders on a desktop, where no system scheduler shows them: the pending ones are kept
// in a small file in the player's profile folder (identifier, text, due time), so they
// survive the process and a launch can clear them. Every change rewrites the file through
// a temporary file and a rename, so a crash leaves the old or the new list, never half.
// Neither name is followed if it is a link, nor read if it is not a regular file; at most
// kMaxFileBytes are read, and each problem is logged once a run.
class FileNotificationService final : public NotificationService {
 public:
  struct Reminder {
    int identifier = 0;
    std::string text;
    int64_t dueEpochSeconds = 0;  // wall clock, seconds since 1970
    bool operator==(const Reminder&) const = default;
  };
  // Wall-clock seconds since 1970; replaceable so tests can fix the time.
  using WallClock = std::function<int64_t()>;

  // Far more than the six reminders the game keeps; a larger file is not one of ours.
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  explicit FileNotificationService(std::string profileDir, WallClock now = {});

  void Schedule(const std::string& delaySeconds, const std::string& message,
                int identifier) override;
  void Cancel(int identifier) override;
  void CancelAll() override;

  // What the file holds now, ordered by identifier; empty when it is missing or damaged.
  std::vector<Reminder> Pending() const;
  const std::string& path() const { return path_; }

  // <profileDir>/reminders.txt
  static std::string FilePath(const std::string& profileDir);

 private:
  std::vector<Reminder> Load(bool& damaged) const;
  bool Write(const std::vector<Reminder>& reminders) const;
  // Logs `line` unless it was logged before this run: a full disk would otherwise say the
  // same at every one of the five reminders.
  void WarnOnce(const std::string& line) const;

  std::string profileDir_;
  std::string path_;
  WallClock now_;
  mutable std::set<std::string> warned_;
};

}  // namespace ht
