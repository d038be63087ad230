// Animator files: whatever the file, the controller holds only sound states (finite,
// non-negative lengths and speeds, keys and events in time order inside the clip),
// transitions that name real states and parameters, and the log stays in proportion.
#include <cmath>

#include "engine/anim/AnimatorController.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/XmlGenerator.h"

using namespace ht;

namespace {

// The values mix usable settings with ones that press on the checks below, such as nan, inf,
// negative numbers and the empty string. The generator keeps a reference to this object, so it has
// to outlive each generator.
const fuzz::XmlVocabulary kWords{
    {"animator", "state", "track", "key", "event", "transition", "when", "bool"},
    {"name",  "defaultState", "updateMode",    "value", "length", "loop", "speed",
     "path",  "property",     "interpolation", "t",     "v",      "call", "int",
     "float", "string",       "from",          "to",    "onEnd",  "bool", "is"},
    {"Idle",         "Walk",   "Destroy",  "*",         "0",         "1",
     "-1",           "0.5",    "1e38",     "-0",        "true",      "false",
     "UnscaledTime", "Normal", "position", "positionX", "positionY", "scale",
     "rotation",     "color",  "alpha",    "active",    "sprite",    "step",
     "linear",       "1 2",    "1,2",      "#ff00ff",   "#ff00ff80", "0.1 0.2 0.3 0.4",
     "Body/Head",    "",       "nan",      "inf",       "2147483648"},
};

}  // namespace

// libFuzzer calls this once before the first input, so the log is already quiet and empty when the
// checks start.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::XmlGenerator generator(kWords);
  const std::string xml = generator.Document(data, size);
  // A file that yields no states is a valid outcome too: the loops below then have nothing to
  // visit, and the default state must be -1.
  const AnimatorController c = AnimatorController::FromXml(xml, "anims/Fuzz.xml");

  const int states = static_cast<int>(c.states().size());
  HT_FUZZ_CHECK(
      c.empty() ? c.defaultState() == -1 : c.defaultState() >= 0 && c.defaultState() < states,
      "default state " + std::to_string(c.defaultState()));
  for (const AnimState& s : c.states()) {
    HT_FUZZ_CHECK(!s.name.empty(), "a state without a name");
    // Both halves are needed: infinity passes the comparison and a negative number passes
    // isfinite.
    HT_FUZZ_CHECK(std::isfinite(s.speed) && s.speed >= 0, "speed");
    const AnimationClip& clip = s.clip;
    HT_FUZZ_CHECK(std::isfinite(clip.length) && clip.length >= 0, "length");
    // A length of 0 passes the check above, so a looping clip without duration is caught only
    // here.
    HT_FUZZ_CHECK(!clip.loop || clip.length > 0, "a loop without a length");
    for (const AnimTrack& t : clip.tracks) {
      HT_FUZZ_CHECK(!t.keys.empty(), "a track without keys");
      for (size_t i = 0; i < t.keys.size(); ++i) {
        HT_FUZZ_CHECK(std::isfinite(t.keys[i].time) && t.keys[i].time >= 0, "key time");
        // Equal times are allowed; only a step backwards breaks the order.
        if (i > 0) HT_FUZZ_CHECK(t.keys[i - 1].time <= t.keys[i].time, "keys out of order");
        for (float v : t.keys[i].value) HT_FUZZ_CHECK(std::isfinite(v), "a key value");
      }
    }
    for (size_t i = 0; i < clip.events.size(); ++i) {
      const AnimEvent& e = clip.events[i];
      HT_FUZZ_CHECK(!e.operation.empty(), "an event without an operation");
      // No isfinite is needed: NaN fails both comparisons, and the upper bound was found finite
      // above.
      HT_FUZZ_CHECK(e.time >= 0 && e.time <= clip.length, "an event outside its clip");
      if (i > 0) HT_FUZZ_CHECK(clip.events[i - 1].time <= e.time, "events out of order");
    }
  }
  for (const AnimTransition& t : c.transitions()) {
    // kAnyState is accepted only as a source; the target below must be a real index, so with 3
    // states it is 0, 1 or 2.
    HT_FUZZ_CHECK(t.from == AnimTransition::kAnyState || (t.from >= 0 && t.from < states),
                  "transition from nowhere");
    HT_FUZZ_CHECK(t.to >= 0 && t.to < states, "transition to nowhere");
    // A transition needs the clip's end or at least one condition to set it off.
    HT_FUZZ_CHECK(t.onEnd || !t.conditions.empty(), "a transition that can never fire");
    for (const AnimCondition& w : t.conditions)
      HT_FUZZ_CHECK(c.HasParameter(w.parameter), "a condition on an undeclared bool");
  }
  // Measured against the generated document, not the raw input, since a few program bytes can
  // describe a very large file. It comes last, so messages logged by the calls above count too.
  fuzz::CheckLogAndClear(xml.size());
  return 0;
}
