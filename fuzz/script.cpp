// Input scripts: every event kept is in time order, inside the run's bounds and well
// formed; bad lines are counted, and the log about them stays bounded.
#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "fuzz/FuzzSupport.h"
#include "platform/common/InputScript.h"

using namespace ht;

// Parses each input as an input script and checks the events in stored order, carrying the
// previous time and line from one to the next. The line count taken from the raw text bounds both
// the number of results and the line each event reports.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::Text(data, size);
  const InputScript script = InputScript::Parse(text, "fuzz.txt");

  // Text after the last newline is a line too: "a\nb" gives 2.
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  HT_FUZZ_CHECK(script.events.size() + static_cast<size_t>(script.badLines) <= lines,
                "more events and bad lines than lines");
  double previous = 0;
  int previousLine = 0;
  for (const ScriptEvent& e : script.events) {
    HT_FUZZ_CHECK(std::isfinite(e.time) && e.time >= 0 && e.time <= kMaxRunSeconds,
                  "time " + std::to_string(e.time));
    HT_FUZZ_CHECK(e.time >= previous, "events out of time order");
    if (e.time == previous) HT_FUZZ_CHECK(e.line > previousLine || previousLine == 0, "file order");
    previous = e.time;
    previousLine = e.line;
    // Both points must be bounded whatever the verb.
    for (const ScriptPoint* p : {&e.from, &e.to})
      HT_FUZZ_CHECK(std::isfinite(p->value.x) && std::isfinite(p->value.y) &&
                        std::abs(p->value.x) <= kMaxScriptCoordinate &&
                        std::abs(p->value.y) <= kMaxScriptCoordinate,
                    "a point past the bound");
    // Duration is bounded by itself, not as time plus duration.
    HT_FUZZ_CHECK(std::isfinite(e.duration) && e.duration >= 0 && e.duration <= kMaxRunSeconds,
                  "duration");
    if (e.verb == ScriptEvent::Verb::Scene)
      HT_FUZZ_CHECK(Assets::IsSafeName(e.scene), "an unsafe scene name");
    HT_FUZZ_CHECK(e.line >= 1 && static_cast<size_t>(e.line) <= lines, "line number");
  }
  fuzz::CheckLogAndClear(size);
  return 0;
}
