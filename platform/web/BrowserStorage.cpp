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

// 1: written; 0: refused (full, switched off); 2: not written, another tab holds the save.
// The page hears of each outcome, to tell the player once when the storage is full.
EM_JS(int, ht_storage_write, (const char* name, const char* text), {
  var page = Module.hordetapSave;
  if (page && !page.mayWrite()) return 2;
  try {
    window.localStorage.setItem(UTF8ToString(name), UTF8ToString(text));
    if (page) page.written();
    return 1;
  } catch (e) {
    if (page) page.refused(String(e && e.name));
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
    if (text) {
      result.text = std::string(text);
      std::free(text);
    }
    return result;
  }
  bool Write(const std::string& text) override { return Put(name_, text); }
  bool Keep(const std::string& suffix, const std::string& text) override {
    return Put(name_ + suffix, text);
  }

 private:
  bool Put(const std::string& name, const std::string& text) {
    const int result = ht_storage_write(name.c_str(), text.c_str());
    if (result == 2 && !toldNotOwner_) {
      toldNotOwner_ = true;
      Log::Warn("another tab plays now and holds the save; this tab no longer writes it");
    }
    return result == 1;
  }

  std::string name_;
  bool toldNotOwner_ = false;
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
