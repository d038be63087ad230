/*
 * Implements the typed reads on top of the backend's Find, converting a value stored as the other
 * type.
 */
#include "engine/store/PreferenceStore.h"

#include <climits>
#include <cmath>

#include "engine/core/Numbers.h"

namespace ht {

std::optional<int> IntFromStored(const StoredValue& value) {
  if (const int* number = std::get_if<int>(&value)) return *number;
  const std::string& text = std::get<std::string>(value);
  int whole = 0;
  // Integer parsing goes first; only text it rejects is tried as a real.
  if (ParseNumber(text, whole)) return whole;
  // "2.0" and "5e2" are whole numbers too; "2.5" and "1e10" are not ints.
  double real = 0;
  // The range is tested before the cast, because converting an out-of-range double to int is
  // undefined. "5e2" gives 500, while "2.5" differs from its truncation and gives nothing.
  if (ParseNumber(text, real) && std::trunc(real) == real && real >= INT_MIN && real <= INT_MAX)
    return static_cast<int>(real);
  return std::nullopt;
}

std::string StringFromStored(const StoredValue& value) {
  if (const int* number = std::get_if<int>(&value)) return std::to_string(*number);
  return std::get<std::string>(value);
}

std::optional<int> PreferenceStore::FindInt(const std::string& key) const {
  const StoredValue* value = Find(key);
  if (!value) return std::nullopt;
  return IntFromStored(*value);
}

std::optional<std::string> PreferenceStore::FindString(const std::string& key) const {
  const StoredValue* value = Find(key);
  if (!value) return std::nullopt;
  return StringFromStored(*value);
}

std::string PreferenceStore::GetString(const std::string& key,
                                       const std::string& defaultValue) const {
  const StoredValue* value = Find(key);
  // The default stands in only for a missing key; a stored empty string is returned as it is.
  if (!value) return defaultValue;
  return StringFromStored(*value);
}

}  // namespace ht
