#pragma once

#include <optional>
#include <string>
#include <variant>

namespace ht {

// A value as a backend holds it: the type its writer chose.
using StoredValue = std::variant<int, std::string>;

// The persistent key-value store the game saves into: ints and strings under case-sensitive
// keys. Writers set a key and call Save() at once; nothing is flushed behind their back.
class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // The value as stored, or null when the key is missing. Valid until the next change.
  virtual const StoredValue* Find(const std::string& key) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual void SetString(const std::string& key, const std::string& value) = 0;
  virtual void DeleteKey(const std::string& key) = 0;
  virtual void DeleteAll() = 0;
  // Makes every value set so far durable (one transaction for everything set since the last
  // flush).
  virtual void Save() = 0;
  // Why what is set this run cannot be kept, in words for the player; empty when it is kept
  // (or when the store is meant to live in memory only).
  virtual std::string SaveProblem() const { return {}; }

  bool HasKey(const std::string& key) const { return Find(key) != nullptr; }
  // A value saved as the other type is converted when it converts cleanly: text holding a
  // whole number in int range ("500", "-3", "2.0") reads as that int, an int as its decimal
  // text. Missing keys and values that do not convert give nothing.
  std::optional<int> FindInt(const std::string& key) const;
  std::optional<std::string> FindString(const std::string& key) const;
  int GetInt(const std::string& key, int defaultValue = 0) const {
    return FindInt(key).value_or(defaultValue);
  }
  std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
};

// The conversions FindInt and FindString apply, for code that holds a StoredValue.
std::optional<int> IntFromStored(const StoredValue& value);
std::string StringFromStored(const StoredValue& value);

}  // namespace ht
