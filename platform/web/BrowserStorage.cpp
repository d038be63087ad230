/*
 * Stores text in the browser's localStorage and passes reminders to the page, through small
 * JavaScript functions called from C++. The storage functions catch JavaScript exceptions and
 * report them as flags, which the slot turns into its results. The reminder calls do nothing when
 * the page has not put its reminder object on Module.
 */
#include "platform/web/BrowserStorage.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"

namespace ht {
namespace {

// Each returns a malloc'd copy (freed here) or null; -1 tells the storage is unusable
// (switched off, or a private window that forbids it).
// clang-format off
EM_JS(char*, ht_storage_read, (const char* name, int* unusable), {
  try {
    var text = window.localStorage.getItem(UTF8ToString(name));
    if (text === null) return 0;
    // lengthBytesUTF8 leaves out the closing zero: "é" counts 2 bytes and needs 3.
    var size = lengthBytesUTF8(text) + 1;
    var copy = _malloc(size);
    stringToUTF8(text, copy, size);
    return copy;
  } catch (e) {
    // HEAP32 is indexed in 4-byte steps, so the address is divided by 4: 4096 becomes index 1024.
    HEAP32[unusable >> 2] = 1;
    return 0;
  }
});

EM_JS(int, ht_storage_write, (const char* name, const char* text), {
  try {
    // setItem throws when the quota is full, which the catch turns into 0.
    window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
    return 1;
  } catch (e) {
    return 0;
  }
});

EM_JS(void, ht_reminder_schedule, (int identifier, double delaySeconds, const char* text), {
  if (Module.hordetapReminders) Module.hordetapReminders.schedule(identifier, delaySeconds, UTF8ToString(text));
});

EM_JS(void, ht_reminder_cancel, (int identifier), {
  if (Module.hordetapReminders) Module.hordetapReminders.cancel(identifier);
});

EM_JS(void, ht_reminder_cancel_all, (), {
  if (Module.hordetapReminders) Module.hordetapReminders.cancelAll();
});
// clang-format on

class LocalStorageSlot final : public TextSlot {
 public:
  explicit LocalStorageSlot(std::string name) : name_(std::move(name)) {}

  ReadResult Read() override {
    int unusable = 0;
    char* text = ht_storage_read(name_.c_str(), &unusable);
    ReadResult result;
    result.available = unusable == 0;
    // Null means no entry or an unusable storage, and available tells the two apart; an empty
    // entry still comes back as a one-byte copy.
    if (text) {
      result.text = std::string(text);
      std::free(text);
    }
    return result;
  }
  bool Write(const std::string& text) override {
    return ht_storage_write(name_.c_str(), text.c_str()) != 0;
  }
  // Writes under the name with the suffix added, so with a non-empty suffix the slot's own entry
  // stays as it was.
  bool Keep(const std::string& suffix, const std::string& text) override {
    return ht_storage_write((name_ + suffix).c_str(), text.c_str()) != 0;
  }

 private:
  std::string name_;
};

// The longest delay kept: a reminder further away than a year is not one.
constexpr double kMaxReminderDelaySeconds = 366.0 * 24 * 3600;

}  // namespace

std::unique_ptr<TextSlot> OpenLocalStorageSlot(const std::string& name) {
  return std::make_unique<LocalStorageSlot>(name);
}

void BrowserNotificationService::Schedule(const std::string& delaySeconds,
                                          const std::string& message, int identifier) {
  double delay = 0;
  // The bounds admit 0 and exactly 31,622,400 seconds (366 days); text that does not parse or a
  // number outside them schedules nothing.
  if (!ParseNumber(delaySeconds, delay) || delay < 0 || delay > kMaxReminderDelaySeconds) {
    Log::Warn("reminder " + std::to_string(identifier) + ": no usable delay");
    return;
  }
  ht_reminder_schedule(identifier, delay, message.c_str());
}

void BrowserNotificationService::Cancel(int identifier) {
  ht_reminder_cancel(identifier);
}

void BrowserNotificationService::CancelAll() {
  ht_reminder_cancel_all();
}

}  // namespace ht
