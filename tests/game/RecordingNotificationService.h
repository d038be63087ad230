/*
 * Records reminder calls for tests in two views: `calls` is the full history, while `pending`
 * holds only what has been scheduled and not since cancelled.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/services/NotificationService.h"

namespace ht::test {

// Keeps every call in order and what would be pending on a phone.
class RecordingNotificationService final : public NotificationService {
 public:
  struct Pending {
    std::string delaySeconds;
    std::string message;
    bool operator==(const Pending&) const = default;
  };

  void Schedule(const std::string& delaySeconds, const std::string& message,
                int identifier) override {
    calls.push_back("schedule " + std::to_string(identifier) + " " + delaySeconds);
    // Scheduling an identifier again replaces its entry here, while `calls` keeps both.
    pending[identifier] = {delaySeconds, message};
  }
  void Cancel(int identifier) override {
    calls.push_back("cancel " + std::to_string(identifier));
    // An unknown identifier changes nothing here but is still logged.
    pending.erase(identifier);
  }
  void CancelAll() override {
    calls.push_back("cancel all");
    pending.clear();
  }

  std::vector<std::string> calls;
  std::map<int, Pending> pending;  // by identifier
};

}  // namespace ht::test
