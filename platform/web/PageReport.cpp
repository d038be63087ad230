// What the page can ask the running game: the run report the headless runner prints, and
// where a world point lies on the canvas. Read-only; the browser test's page reads them to
// find zombies and check the progress, the player's page never calls them.
#include <emscripten.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/render/View.h"
#include "engine/scene/JsonWriter.h"
#include "platform/common/AppOptions.h"
#include "platform/common/RunReportWriter.h"

namespace {

// Keys and object paths the report may be asked to include, and how long each may be.
constexpr size_t kMaxReportedNames = 64;
constexpr size_t kMaxNameBytes = 512;

char* Copy(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  if (out) std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// One name a line into `out`, within the bounds above.
void SplitNames(const char* text, std::vector<std::string>& out) {
  std::string_view names = text ? text : "";
  while (!names.empty() && out.size() < kMaxReportedNames) {
    const size_t end = names.find('\n');
    const std::string_view name = names.substr(0, end);
    if (!name.empty() && name.size() <= kMaxNameBytes) out.emplace_back(name);
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
  }
}

}  // namespace

extern "C" {

// The report as JSON, with the saved values of `prefKeys` and the objects at
// `objectPaths` (one a line each), as --pref and --query give them; null before the game
// runs. Free the result with ht_web_free.
EMSCRIPTEN_KEEPALIVE char* ht_web_report(const char* prefKeys, const char* objectPaths) {
  ht::Runtime* runtime = ht::Runtime::CurrentOrNull();
  if (!runtime) return nullptr;
  ht::AppOptions options;
  SplitNames(prefKeys, options.prefs);
  SplitNames(objectPaths, options.queries);
  std::ostringstream out;
  ht::WriteRunReport(*runtime, options, ht::RunFacts{}, out);
  return Copy(out.str());
}

// Where world point (x, y) is drawn, in canvas pixels from the top-left, with the canvas
// size: {"x":..,"y":..,"width":..,"height":..}. Free the result with ht_web_free.
EMSCRIPTEN_KEEPALIVE char* ht_web_screen_of(float x, float y) {
  ht::Runtime* runtime = ht::Runtime::CurrentOrNull();
  if (!runtime) return nullptr;
  const ht::View view = ht::View::Of(*runtime);
  const ht::Vec2 at = view.WorldToScreen({x, y});
  std::ostringstream out;
  ht::JsonWriter json(out);
  json.BeginObject();
  json.Field("x", at.x);
  json.Field("y", view.screenHeight - at.y);
  json.Field("width", view.screenWidth);
  json.Field("height", view.screenHeight);
  json.EndObject();
  return Copy(out.str());
}

EMSCRIPTEN_KEEPALIVE void ht_web_free(char* text) {
  std::free(text);
}

}  // extern "C"
