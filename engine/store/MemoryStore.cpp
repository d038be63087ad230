/*
 * Keeps preferences in a map; every set or delete marks the store unsaved, and Save clears the
 * mark and counts one flush.
 */
#include "engine/store/MemoryStore.h"

namespace ht {

const StoredValue* MemoryStore::Find(const std::string& key) const {
  auto it = values.find(key);
  return it == values.end() ? nullptr : &it->second;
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
  // Deleting a missing key still marks the store as changed.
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
