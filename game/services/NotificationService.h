#pragma once

#include <string>

namespace ht {

// The device's local reminders, as the game sees them. The platform registers one with
// Runtime::SetService<NotificationService>; without one, reminders are simply not shown.
class NotificationService {
 public:
  virtual ~NotificationService() = default;
  // Shows `message` `delaySeconds` from now (decimal text, e.g. "86400"). A reminder still
  // pending under the same identifier is replaced: leaving twice must not remind twice.
  virtual void Schedule(const std::string& delaySeconds, const std::string& message,
                        int identifier) = 0;
  // Removes the pending reminder with this identifier, if there is one.
  virtual void Cancel(int identifier) = 0;
  // Removes every pending reminder.
  virtual void CancelAll() = 0;
};

}  // namespace ht
