#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ht {

class GameObject;
class JsonWriter;

// What a run reports beyond the runner's own fields (frames, times, scene, seed, queries,
// prefs, log). Game code registers its values once at start-up, e.g. next to its component
// registrations; the headless runner's --report json writes them at the end of the run.
class RunReport {
 public:
  // Writes exactly one JSON value (a number, a string, an object, ...).
  using Value = std::function<void(JsonWriter&)>;
  // Writes key/value pairs into the entry of a queried object (--query PATH), e.g. "text".
  using ObjectFields = std::function<void(const GameObject&, JsonWriter&)>;

  // A top-level "key": value of the report; a second registration of a key replaces it.
  static void Add(const std::string& key, Value write);
  static void AddObjectFields(const std::string& name, ObjectFields write);
  static void Remove(const std::string& keyOrName);

  static const std::vector<std::pair<std::string, Value>>& Values();
  static const std::vector<std::pair<std::string, ObjectFields>>& ObjectFieldWriters();
};

}  // namespace ht
