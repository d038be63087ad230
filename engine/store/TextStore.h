#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/store/PreferenceStore.h"

namespace ht {

// One named slot of a synchronous key-value storage that holds text (the browser's
// localStorage): where a TextStore keeps everything it saves.
class TextSlot {
 public:
  struct ReadResult {
    bool available = true;            // false: the storage cannot be used at all
    std::optional<std::string> text;  // nothing when the slot is empty
  };
  virtual ~TextSlot() = default;
  virtual ReadResult Read() = 0;
  // False when the storage refused it (full, switched off); the slot then holds its old text.
  virtual bool Write(const std::string& text) = 0;
  // Keeps `text` under a name of its own beside the slot (the slot's name plus `suffix`), so
  // a save that could not be read is never overwritten and lost.
  virtual bool Keep(const std::string& suffix, const std::string& text) = 0;
};

// The preference store kept as one text in one slot, rewritten whole at every Save, so the
// slot holds the old save or the new one, never half of each. The text is plain ASCII lines:
// a header, then one tab-separated line per key with its type and value.
class TextStore final : public PreferenceStore {
 public:
  // The largest save read or written; the browser's storage holds a few MiB per site.
  static constexpr size_t kMaxTextBytes = size_t{2} << 20;
  static constexpr size_t kMaxEntries = 10000;
  static constexpr int kFormatVersion = 1;

  // Reads the slot. Never fails: text that is not a save of ours is kept aside and a fresh
  // store started; damaged lines are skipped (the whole text kept aside first); a save from
  // a later version, or a storage that cannot be used, leaves the values in memory for
  // this run and the slot untouched. A copy that does not fit yet (full storage) is tried
  // again at each Save, which writes over the slot only once the copy is kept; a text
  // longer than any save is not copied.
  explicit TextStore(std::unique_ptr<TextSlot> slot);

  const StoredValue* Find(const std::string& key) const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override;

  // False when the last Save could not write; the values stay and the next Save tries again.
  bool LastSaveOk() const { return lastSaveOk_; }
  // False when nothing is saved this run.
  bool IsPersistent() const { return !memoryOnly_; }
  bool HasUnsavedChanges() const { return unsaved_; }

  using Values = std::map<std::string, StoredValue>;
  static std::string Encode(const Values& values);
  struct Decoded {
    enum class Status { Ok, NotOurs, LaterVersion } status = Status::Ok;
    Values values;
    size_t badLines = 0;  // lines skipped in a save that is otherwise ours
  };
  static Decoded Decode(std::string_view text);

 private:
  void Load();

  std::unique_ptr<TextSlot> slot_;
  Values values_;
  // A copy of the slot's old text still to keep aside: (suffix, text).
  std::optional<std::pair<std::string, std::string>> pendingKeep_;
  bool memoryOnly_ = false;
  bool lastSaveOk_ = true;
  bool unsaved_ = false;
};

}  // namespace ht
