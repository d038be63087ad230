#pragma once

#include <memory>
#include <string>

#include "engine/store/TextStore.h"
#include "game/services/NotificationService.h"

namespace ht {

// The names the game keeps under in the browser's localStorage.
inline constexpr const char* kBrowserSaveName = "hordetap.prefs";
inline constexpr const char* kBrowserRemindersName = "hordetap.reminders";

// A slot of the page's localStorage, which is synchronous: a write is done when it returns.
std::unique_ptr<TextSlot> OpenLocalStorageSlot(const std::string& name);

// Reminders in a browser: the pending ones are kept in localStorage (identifier, text, due
// time) by the page, which shows them as notifications while it is open or in the
// background, and only when the player has allowed notifications.
class BrowserNotificationService final : public NotificationService {
 public:
  void Schedule(const std::string& delaySeconds, const std::string& message,
                int identifier) override;
  void Cancel(int identifier) override;
  void CancelAll() override;
};

}  // namespace ht
