/*
 * Holds the report writers in one process-wide registry with two separate lists, one for top-level
 * values and one for object fields. Add and AddObjectFields both go through Put; the accessors
 * return the live lists, so adding or removing while iterating over them can invalidate the
 * iteration.
 */
#include "engine/scene/RunReport.h"

#include <vector>

namespace ht {
namespace {

// Registration order is report order, so reports compare line by line between runs.
struct Registry {
  std::vector<std::pair<std::string, RunReport::Value>> values;
  std::vector<std::pair<std::string, RunReport::ObjectFields>> objectFields;
};

// Built on the first call, so registering during static initialisation works too.
Registry& Get() {
  static Registry registry;
  return registry;
}

// Replacing in place keeps the key's position in the report; a key removed and added again goes to
// the end.
template <class F>
void Put(std::vector<std::pair<std::string, F>>& list, const std::string& key, F f) {
  for (auto& [k, existing] : list)
    if (k == key) {
      existing = std::move(f);
      return;
    }
  list.emplace_back(key, std::move(f));
}

}  // namespace

void RunReport::Add(const std::string& key, Value write) {
  Put(Get().values, key, std::move(write));
}

void RunReport::AddObjectFields(const std::string& name, ObjectFields write) {
  Put(Get().objectFields, name, std::move(write));
}

// A name present in both lists is removed from both.
void RunReport::Remove(const std::string& keyOrName) {
  std::erase_if(Get().values, [&](const auto& e) { return e.first == keyOrName; });
  std::erase_if(Get().objectFields, [&](const auto& e) { return e.first == keyOrName; });
}

const std::vector<std::pair<std::string, RunReport::Value>>& RunReport::Values() {
  return Get().values;
}

const std::vector<std::pair<std::string, RunReport::ObjectFields>>&
RunReport::ObjectFieldWriters() {
  return Get().objectFields;
}

}  // namespace ht
