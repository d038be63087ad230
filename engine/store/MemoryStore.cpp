#include "engine/store/MemoryStore.h"

namespace ht {

bool MemoryStore::HasKey(const std::string& key) const {
  return values.count(key) != 0;
}

int MemoryStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const int* value = std::get_if<int>(&it->second);
  return value ? *value : defaultValue;
}

std::string MemoryStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = values.find(key);
  if (it == values.end()) return defaultValue;
  const std::string* value = std::get_if<std::string>(&it->second);
  return value ? *value : defaultValue;
}

void MemoryStore::SetInt(const std::string& key, int value) {
  values[key] = value;
  unsaved = true;
}

void MemoryStore::SetString(const std::string& key, const std::string& value) {
  values[key] = value;
  unsaved = true;
}

void MemoryStore::DeleteKey(const std::string& key) {
  values.erase(key);
  unsaved = true;
}

void MemoryStore::DeleteAll() {
  values.clear();
  unsaved = true;
}

void MemoryStore::Save() {
  ++flushCount;
  unsaved = false;
}

}  // namespace ht
