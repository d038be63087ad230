#pragma once

#include <map>
#include <string>

#include "engine/store/PreferenceStore.h"

namespace ht {

// The store for tests: values live in an ordered map and Save only counts, so a test can
// check that a writer flushed what it set.
class MemoryStore final : public PreferenceStore {
 public:
  const StoredValue* Find(const std::string& key) const override;
  void SetInt(const std::string& key, int value) override;
  void SetString(const std::string& key, const std::string& value) override;
  void DeleteKey(const std::string& key) override;
  void DeleteAll() override;
  void Save() override;

  int FlushCount() const { return flushCount; }
  // True when something was set or deleted after the last Save: a writer forgot to flush.
  bool HasUnsavedChanges() const { return unsaved; }

 private:
  std::map<std::string, StoredValue> values;
  int flushCount = 0;
  bool unsaved = false;
};

}  // namespace ht
