#pragma once

#include <array>
#include <string>

#include "engine/core/Behaviour.h"

namespace ht {

class NotificationService;

// The reminders shown when the player stays away. The game state's pause and quit hooks
// schedule them; coming back (and every launch) cancels them, so a regular player never
// sees one. All of it is class-wide: the hooks call it with no object at hand.
class NotifficationsManager : public BehaviourOf<NotifficationsManager> {
 public:
  // Delays count from the moment of scheduling, in seconds: 1, 3, 5, 7 and 9 days.
  static inline int time1 = 86400;
  static inline int time2 = 259200;
  static inline int time3 = 432000;
  static inline int time4 = 604800;
  static inline int time5 = 777600;
  static inline std::string notificationText1 = "Come quick! It's zombie tapping time again!";
  static inline std::string notificationText2 = "Ready for an exciting zombie tapping adventure?";
  static inline std::string notificationText3 =
      "There's a wave of zombies approaching \u2013 come back and tap them all!";
  static inline std::string notificationText4 =
      "We need your help to fight off these annoying zombie attacks!";
  static inline std::string notificationText5 =
      "Hey! Did you forget there's a zombie attack going on?";

  // Reminders 1..5 use the first five; the single reminder of SetNotification the last.
  static constexpr std::array<int, 6> kIdentifiers{11223310, 11223311, 11223312,
                                                   11223313, 11223314, 11223315};
  static constexpr int kSingleReminderIdentifier = 11223315;

  // When the app is paused or quits: the five reminders, in table order.
  static void SetNottifications();
  // When the app is resumed, and when this object is created: every identifier above.
  static void CancelNotiffications();
  // One reminder `msg` after `time` seconds; nothing in the game calls it.
  static void SetNotification(int time, const std::string& msg);

  // When the scene object is created: a fresh launch clears reminders of an earlier run.
  void Awake() override;

 private:
  static NotificationService* Service();
};

}  // namespace ht
