#pragma once

#include <string>

namespace ht {

// The persistent key-value store the game saves into: ints and strings under case-sensitive
// keys. Writers set a key and call Save() at once; nothing is flushed behind their back.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  // A key holding the other type reads as the default.
  virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
  virtual std::string GetString(const std::string& key,
                                const std::string& defaultValue = "") const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Makes every value set so far durable (one transaction for everything set since the last
  // flush).
  virtual void Save() = 0;
};

}  // namespace ht
