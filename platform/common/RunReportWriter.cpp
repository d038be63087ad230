/*
 * Writes the state at the end of a run as one JSON object. The runner's own fields come first,
 * then the values registered with RunReport, then the objects and preferences named in the
 * options, and the log last. Names that would repeat a key are filtered out before anything is
 * written for them, since the writer streams straight to `out`.
 */
#include "platform/common/RunReportWriter.h"

#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/JsonWriter.h"
#include "engine/scene/ObjectPath.h"
#include "engine/scene/RunReport.h"
#include "engine/store/PreferenceStore.h"

namespace ht {
namespace {

// Must list every top-level key that WriteRunReport writes itself. A field added there but not
// here could be written a second time by a registered value.
constexpr std::string_view kOwnKeys[] = {"version",     "frames", "gameTime", "realTime",
                                         "wallSeconds", "scene",  "seed",     "scriptErrors",
                                         "queries",     "prefs",  "log"};

bool IsOwnKey(std::string_view key) {
  for (std::string_view k : kOwnKeys)
    if (k == key) return true;
  return false;
}

// A key asked for twice is written once.
bool SeenBefore(const std::vector<std::string>& list, size_t index) {
  // Looks only at earlier entries, so the first mention wins: for a, b, a the indexes 0 and 1 are
  // written and 2 is skipped.
  for (size_t i = 0; i < index; ++i)
    if (list[i] == list[index]) return true;
  return false;
}

// An object that is not found still gets its entry, with "found" false and nothing else, so every
// distinct query has an answer in the report.
void WriteQuery(JsonWriter& json, const Runtime& runtime, const std::string& path) {
  json.Key(path);
  json.BeginObject();
  const GameObject* o = FindObjectPath(runtime, path);
  json.Field("found", o != nullptr);
  if (o) {
    json.Field("active", o->activeInHierarchy());
    json.Field("activeSelf", o->activeSelf());
    const Vec3 p = o->transform().position();
    json.Key("position");
    json.BeginArray(true);
    json.Number(p.x);
    json.Number(p.y);
    json.Number(p.z);
    json.EndArray();
    // Registered writers add their fields inside this still open object, and run only when there
    // is an object to pass them.
    for (const auto& [name, write] : RunReport::ObjectFieldWriters()) write(*o, json);
  }
  json.EndObject();
}

// The store does not say which type a key holds; an int reads the same whatever default
// is asked for, a string reads as the default.
void WritePref(JsonWriter& json, const PreferenceStore& prefs, const std::string& key) {
  json.Key(key);
  if (!prefs.HasKey(key)) {
    json.Null();
    return;
  }
  // Two different defaults tell the types apart. A stored 7 reads as 7 both times and is written
  // as a number; a stored text reads as 0 and then 1, so it is written as a string.
  const int a = prefs.GetInt(key, 0);
  if (a == prefs.GetInt(key, 1))
    json.Int(a);
  else
    json.String(prefs.GetString(key));
}

}  // namespace

void WriteRunReport(Runtime& runtime, const AppOptions& options, const RunFacts& facts,
                    std::ostream& out) {
  JsonWriter json(out);
  json.BeginObject();
  json.Field("version", kHordeTapVersion);
  json.Field("frames", runtime.clock().frameCount());
  json.Field("gameTime", runtime.clock().time());
  json.Field("realTime", runtime.clock().realtimeSinceStartup());
  json.Field("wallSeconds", facts.wallSeconds);
  json.Field("scene", runtime.sceneName());
  json.Field("seed", facts.seed);
  json.Field("scriptErrors", facts.scriptErrors);

  for (const auto& [key, write] : RunReport::Values()) {
    if (IsOwnKey(key)) {
      Log::Error("report value \"" + key + "\" clashes with a field of the runner; left out");
      continue;
    }
    // The key is already out when `write` runs, so each registered writer has to produce exactly
    // one value.
    json.Key(key);
    write(json);
  }

  json.Key("queries");
  json.BeginObject();
  for (size_t i = 0; i < options.queries.size(); ++i)
    if (!SeenBefore(options.queries, i)) WriteQuery(json, runtime, options.queries[i]);
  json.EndObject();

  json.Key("prefs");
  json.BeginObject();
  for (size_t i = 0; i < options.prefs.size(); ++i)
    if (!SeenBefore(options.prefs, i)) WritePref(json, runtime.prefs(), options.prefs[i]);
  json.EndObject();

  // Kept last so that a clash logged while the registered values were written comes before the log
  // is read.
  json.Key("log");
  json.BeginArray();
  for (const std::string& line : Log::Lines()) json.String(line);
  json.EndArray();
  json.EndObject();
}

}  // namespace ht
