/*
 * Hands reminder texts and delays to the notification service and withdraws them again by
 * identifier. Scheduling and cancelling share the table kIdentifiers, which is what lets a later
 * run cancel reminders set by an earlier one.
 */
#include "game/ui/menu/NotifficationsManager.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/services/NotificationService.h"

namespace ht {

// Null when there is no runtime or no service; callers then do nothing.
NotificationService* NotifficationsManager::Service() {
  Runtime* runtime = Runtime::CurrentOrNull();
  return runtime ? runtime->GetService<NotificationService>() : nullptr;
}

void NotifficationsManager::SetNottifications() {
  Log::Info("OPALIM ti NOTIFIKACIJU");
  NotificationService* service = Service();
  if (!service) return;
  const std::array<std::pair<int, const std::string*>, 5> reminders{{
      {time1, &notificationText1},
      {time2, &notificationText2},
      {time3, &notificationText3},
      {time4, &notificationText4},
      {time5, &notificationText5},
  }};
  // Row and identifier are paired by index: the first goes out as "86400" under 11223310, the
  // fifth as "777600" under 11223314.
  for (size_t i = 0; i < reminders.size(); ++i)
    service->Schedule(std::to_string(reminders[i].first), *reminders[i].second, kIdentifiers[i]);
}

void NotifficationsManager::CancelNotiffications() {
  Log::Info("TREBA DA CANCELUJE NOTIFIKACIJE");
  NotificationService* service = Service();
  if (!service) return;
  for (int identifier : kIdentifiers) service->Cancel(identifier);
}

void NotifficationsManager::SetNotification(int time, const std::string& msg) {
  if (NotificationService* service = Service())
    service->Schedule(std::to_string(time), msg, kSingleReminderIdentifier);
}

void NotifficationsManager::Awake() {
  CancelNotiffications();
}

}  // namespace ht
