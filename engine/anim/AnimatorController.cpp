/*
 * Turns the text of a controller file into an AnimatorController in two passes over the root's
 * children: bools and states first, then transitions, whose names are resolved to state indices.
 * The state, track, event and transition parsers take one node and return an empty optional when
 * it has to be dropped, having logged why, so the caller just moves on. The controller being
 * filled is the shared state: duplicates and references are checked against what it already holds.
 * The lookups at the end serve both the parser and users of the finished controller.
 */
#include "engine/anim/AnimatorController.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <pugixml.hpp>
#include <sstream>

#include "engine/assets/XmlFile.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"

namespace ht {

// Reads one controller file. Every complaint names the file and line so a content author
// can find it; nothing here throws or stops the game.
class ControllerParser {
 public:
  // `where` is copied into where_ and then moved into xml_. That works because members are
  // initialised in declaration order, so where_ must stay declared before xml_.
  ControllerParser(std::string_view text, std::string where)
      : text_(text), where_(where), xml_(std::move(where)) {}

  AnimatorController Parse();

 private:
  struct PropertyInfo {
    const char* name;
    AnimProperty property;
  };
  // The `property` spellings a track may use. The match is exact and case-sensitive; a new entry
  // also needs a case in ParseKeyValue, or its keys are dropped without a message.
  static constexpr PropertyInfo kProperties[] = {
      {"position", AnimProperty::Position},   {"positionX", AnimProperty::PositionX},
      {"positionY", AnimProperty::PositionY}, {"scale", AnimProperty::Scale},
      {"rotation", AnimProperty::Rotation},   {"color", AnimProperty::Color},
      {"alpha", AnimProperty::Alpha},         {"active", AnimProperty::Active},
      {"sprite", AnimProperty::Sprite},
  };

  std::string At(const pugi::xml_node& node) const { return xml_.Where(node); }
  void Warn(const pugi::xml_node& node, const std::string& what) const {
    Log::Warn(At(node) + ": " + what);
  }
  // Logs and nothing more: the element is still parsed with the attributes that are known.
  void WarnUnknownAttributes(const pugi::xml_node& node,
                             std::initializer_list<std::string_view> known) const;
  // False (and logged) when present but not a number / not a bool.
  bool ReadFloat(const pugi::xml_node& node, const char* name, float& out) const;
  // Same contract as ReadFloat: a missing attribute counts as success and leaves `out` as it was,
  // so callers put the default there first.
  bool ReadBool(const pugi::xml_node& node, const char* name, bool& out) const;

  void ParseParameter(const pugi::xml_node& node, AnimatorController& c) const;
  std::optional<AnimState> ParseState(const pugi::xml_node& node) const;
  std::optional<AnimTrack> ParseTrack(const pugi::xml_node& node) const;
  bool ParseKeyValue(const pugi::xml_node& node, AnimProperty property, AnimKey& key) const;
  std::optional<AnimEvent> ParseEvent(const pugi::xml_node& node) const;
  std::optional<AnimTransition> ParseTransition(const pugi::xml_node& node,
                                                const AnimatorController& c) const;

  // A view, not a copy: the caller's text has to outlive Parse.
  std::string_view text_;
  std::string where_;
  XmlFile xml_;
};

namespace {

// Splits at commas and white space alike, so "1, 2" and "1 2" both give two words. The text is
// taken by value because its commas are overwritten.
std::vector<std::string> Words(std::string text) {
  for (char& ch : text)
    if (ch == ',') ch = ' ';
  std::istringstream in(text);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// Text without words succeeds with an empty list, so callers must check the count as well as the
// result. On failure `out` holds the numbers read before the bad word.
bool ParseNumbers(const std::string& text, std::vector<float>& out) {
  out.clear();
  for (const std::string& w : Words(text)) {
    float f = 0;
    if (!ParseFloat(w, f)) return false;
    out.push_back(f);
  }
  return true;
}

bool ParseBoolText(std::string_view s, bool& out) {
  // The comma operator assigns `out` and then yields true as the result. Text that matches nothing
  // leaves `out` untouched.
  if (s == "true" || s == "1") return out = true, true;
  if (s == "false" || s == "0") return out = false, true;
  return false;
}

// "#rrggbb", "#rrggbbaa" or "r g b [a]" in 0..1, as in scene files.
bool ParseColorText(const std::string& s, std::array<float, 4>& out) {
  if (!s.empty() && s[0] == '#') {
    // Sizes include the '#': six or eight hex digits.
    if (s.size() != 7 && s.size() != 9) return false;
    char* end = nullptr;
    unsigned long bits = std::strtoul(s.c_str() + 1, &end, 16);
    // strtoul stops at the first character that is not a hex digit; ending before the end of the
    // text means there was one, as in "#12345g".
    if (end != s.c_str() + s.size()) return false;
    // Six digits carry no alpha, so an opaque one is appended: "#ff8000" becomes 0xff8000ff, the
    // same layout as eight digits.
    if (s.size() == 7) bits = (bits << 8) | 0xff;
    // Shifts of 24, 16, 8 and 0 take red, green, blue and alpha in turn; a byte of 0x80 gives 128
    // / 255, about 0.502.
    for (int i = 0; i < 4; ++i) out[i] = ((bits >> (24 - 8 * i)) & 0xff) / 255.0f;
    return true;
  }
  std::vector<float> f;
  if (!ParseNumbers(s, f) || f.size() < 3 || f.size() > 4) return false;
  out = {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
  return true;
}

}  // namespace

void ControllerParser::WarnUnknownAttributes(const pugi::xml_node& node,
                                             std::initializer_list<std::string_view> known) const {
  for (const pugi::xml_attribute& a : node.attributes())
    if (std::find(known.begin(), known.end(), std::string_view(a.name())) == known.end())
      Warn(node,
           "<" + std::string(node.name()) + "> has no attribute \"" + a.name() + "\"; ignored");
}

bool ControllerParser::ReadFloat(const pugi::xml_node& node, const char* name, float& out) const {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return true;
  // Parsed into a local so that a bad value cannot disturb the caller's default.
  float f = 0;
  if (!ParseFloat(a.value(), f)) {
    Warn(node, std::string(name) + "=\"" + a.value() + "\" is not a number");
    return false;
  }
  out = f;
  return true;
}

bool ControllerParser::ReadBool(const pugi::xml_node& node, const char* name, bool& out) const {
  pugi::xml_attribute a = node.attribute(name);
  if (!a) return true;
  if (!ParseBoolText(a.value(), out)) {
    Warn(node, std::string(name) + "=\"" + a.value() + "\" is not true or false");
    return false;
  }
  return true;
}

AnimatorController ControllerParser::Parse() {
  AnimatorController c;
  // Set before the early returns, so even an empty controller can say which file it came from.
  c.where_ = where_;
  if (const std::optional<XmlFile::Fault> fault = xml_.Parse(text_)) {
    Log::Error(xml_.Describe(
        {fault->line, "not readable XML (" + fault->problem + "); the animator stays still"}));
    return c;
  }
  pugi::xml_node root = xml_.Root();
  if (std::string_view(root.name()) != "animator") {
    Log::Error(where_ + ": the root element is <" + root.name() +
               ">, not <animator>; the animator stays still");
    return c;
  }
  WarnUnknownAttributes(root, {"defaultState", "updateMode"});
  if (pugi::xml_attribute m = root.attribute("updateMode")) {
    const std::string_view mode = m.value();
    if (mode == "UnscaledTime")
      c.unscaledTime_ = true;
    else if (mode != "Normal")
      Warn(root,
           "updateMode=\"" + std::string(mode) + "\" is not Normal or UnscaledTime; Normal used");
  }

  for (pugi::xml_node n : root.children()) {
    // Comments and stray text are nodes too; they are passed over without a warning.
    if (n.type() != pugi::node_element) continue;
    const std::string_view kind = n.name();
    if (kind == "bool") {
      ParseParameter(n, c);
    } else if (kind == "state") {
      std::optional<AnimState> s = ParseState(n);
      if (!s) continue;
      // The first state of a name wins. A skipped one takes no index, so indices count the states
      // kept, not the elements in the file.
      if (c.FindState(s->name) >= 0) {
        Warn(n, "a second state \"" + s->name + "\"; skipped");
        continue;
      }
      c.states_.push_back(std::move(*s));
    } else if (kind != "transition") {
      Warn(n, "unknown element <" + std::string(kind) + ">; skipped");
    }
  }
  // Transitions name states and parameters, which may come later in the file.
  for (pugi::xml_node n : root.children("transition"))
    if (std::optional<AnimTransition> t = ParseTransition(n, c)) c.transitions_.push_back(*t);

  // Resolved after the states are in. Without the attribute, or with an unknown name,
  // defaultState_ keeps its initial 0, the first state kept.
  if (pugi::xml_attribute d = root.attribute("defaultState")) {
    const int i = c.FindState(d.value());
    if (i >= 0)
      c.defaultState_ = i;
    else
      Warn(root, std::string("defaultState \"") + d.value() +
                     "\" is not a state; the first state is the default");
  }
  if (c.states_.empty()) Log::Warn(where_ + ": no states; the animator stays still");
  return c;
}

void ControllerParser::ParseParameter(const pugi::xml_node& n, AnimatorController& c) const {
  WarnUnknownAttributes(n, {"name", "value"});
  const std::string name = n.attribute("name").value();
  // A bool declared without a value starts as false.
  bool value = false;
  if (name.empty()) return Warn(n, "<bool> without a name; skipped");
  if (!ReadBool(n, "value", value)) return;
  if (c.HasParameter(name)) return Warn(n, "a second bool \"" + name + "\"; skipped");
  c.parameters_.emplace_back(name, value);
}

std::optional<AnimState> ControllerParser::ParseState(const pugi::xml_node& n) const {
  WarnUnknownAttributes(n, {"name", "length", "loop", "speed"});
  AnimState s;
  s.name = n.attribute("name").value();
  if (s.name.empty()) {
    Warn(n, "<state> without a name; skipped");
    return std::nullopt;
  }
  // -1 stands for "no length given". A negative number written in the file is told apart below by
  // asking whether the attribute exists.
  float length = -1;
  if (!ReadFloat(n, "length", length) || !ReadBool(n, "loop", s.clip.loop) ||
      !ReadFloat(n, "speed", s.speed)) {
    Warn(n, "state \"" + s.name + "\" skipped");
    return std::nullopt;
  }
  if (n.attribute("length") && length < 0) {
    Warn(n, "state \"" + s.name + "\" has a negative length; skipped");
    return std::nullopt;
  }
  if (s.speed < 0) {
    Warn(n, "state \"" + s.name + "\" has a negative speed; it plays at speed 0");
    s.speed = 0;
  }

  float last = 0;  // the latest key or event time
  for (pugi::xml_node c : n.children()) {
    if (c.type() != pugi::node_element) continue;
    const std::string_view kind = c.name();
    if (kind == "track") {
      if (std::optional<AnimTrack> t = ParseTrack(c)) {
        // back() is safe because ParseTrack returns no track without keys, and it is the latest
        // key because the keys are sorted there.
        last = std::max(last, t->keys.back().time);
        s.clip.tracks.push_back(std::move(*t));
      }
    } else if (kind == "event") {
      if (std::optional<AnimEvent> e = ParseEvent(c)) {
        last = std::max(last, e->time);
        s.clip.events.push_back(std::move(*e));
      }
    } else {
      Warn(c, "unknown element <" + std::string(kind) + "> in a state; skipped");
    }
  }

  // A written length wins, even 0. Otherwise the state lasts until its latest key or event: keys
  // up to 0.5 and an event at 0.8 give 0.8.
  s.clip.length = length >= 0 ? length : last;
  if (last > s.clip.length) {
    Warn(n, "state \"" + s.name + "\" has keys or events after its length: such events fire " +
                "at its end, such keys are never reached");
    // With length 0.5, an event at 0.8 moves to 0.5. Keys keep their times, so the part of a blend
    // before the end still heads for the value written in the file.
    for (AnimEvent& e : s.clip.events) e.time = std::min(e.time, s.clip.length);
  }
  // Reached, for example, by a looping state whose one key is at 0: the length derived above is
  // then 0.
  if (s.clip.loop && s.clip.length <= 0) {
    Warn(n, "state \"" + s.name + "\" loops but has no length; it plays once");
    s.clip.loop = false;
  }
  // Stable, so events at the same time keep their file order. As this runs after the clamping,
  // events pulled back to the end also follow file order, whatever times they were written with.
  std::stable_sort(s.clip.events.begin(), s.clip.events.end(),
                   [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
  return s;
}

std::optional<AnimTrack> ControllerParser::ParseTrack(const pugi::xml_node& n) const {
  WarnUnknownAttributes(n, {"path", "property", "interpolation"});
  AnimTrack t;
  t.path = n.attribute("path").value();
  const std::string_view prop = n.attribute("property").value();
  const PropertyInfo* info = nullptr;
  for (const PropertyInfo& p : kProperties)
    if (prop == p.name) info = &p;
  if (!info) {
    Warn(n, "unknown track property \"" + std::string(prop) + "\"; track skipped");
    return std::nullopt;
  }
  t.property = info->property;
  // On/off values and sprite names have nothing in between, so these tracks step whatever
  // interpolation is asked for.
  const bool discrete = t.property == AnimProperty::Active || t.property == AnimProperty::Sprite;
  const std::string_view interp = n.attribute("interpolation").value();
  if (interp == "step") {
    t.step = true;
  } else if (interp == "linear" || interp.empty()) {
    if (interp == "linear" && discrete)
      Warn(n, std::string(prop) + " tracks cannot blend; they step from key to key");
    t.step = discrete;
  } else {
    Warn(n, "interpolation \"" + std::string(interp) + "\" is not linear or step; linear used");
    t.step = discrete;
  }

  bool sorted = true;
  for (pugi::xml_node k : n.children()) {
    if (k.type() != pugi::node_element) continue;
    if (std::string_view(k.name()) != "key") {
      Warn(k, "unknown element <" + std::string(k.name()) + "> in a track; skipped");
      continue;
    }
    WarnUnknownAttributes(k, {"t", "v"});
    AnimKey key;
    // The attribute is asked for separately because ReadFloat reports success when it is missing,
    // which would place the key at its default time.
    if (!k.attribute("t") || !ReadFloat(k, "t", key.time) || key.time < 0) {
      Warn(k, "a key needs a time t of 0 or more; key skipped");
      continue;
    }
    if (!ParseKeyValue(k, t.property, key)) continue;
    // Compared with the last key kept, so skipped keys do not count. Times 0, 1, 0.5 clear the
    // flag; two keys at one time do not, and they stay in file order.
    if (!t.keys.empty() && key.time < t.keys.back().time) sorted = false;
    t.keys.push_back(std::move(key));
  }
  if (!sorted) {
    Warn(n, "keys out of time order; sorted");
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const AnimKey& a, const AnimKey& b) { return a.time < b.time; });
  }
  // Also the case when every key was rejected above. ParseState relies on a returned track having
  // at least one key.
  if (t.keys.empty()) {
    Warn(n, "a " + std::string(prop) + " track without keys; skipped");
    return std::nullopt;
  }
  return t;
}

bool ControllerParser::ParseKeyValue(const pugi::xml_node& k, AnimProperty property,
                                     AnimKey& key) const {
  const std::string v = k.attribute("v").value();
  // Logs and returns false, so a case can reject its value in a single return.
  auto bad = [&](const char* expected) {
    Warn(k, "v=\"" + v + "\" is not " + expected + "; key skipped");
    return false;
  };
  std::vector<float> f;
  switch (property) {
    case AnimProperty::Position:
      if (!ParseNumbers(v, f) || f.size() != 2) return bad("\"x y\"");
      key.value = {f[0], f[1], 0, 0};
      return true;
    case AnimProperty::Scale:
      // One number scales both axes alike.
      if (!ParseNumbers(v, f) || f.empty() || f.size() > 2) return bad("\"s\" or \"x y\"");
      // "2" gives {2, 2, 0, 0} and "2 3" gives {2, 3, 0, 0}; slots a property does not use are set
      // to 0.
      key.value = {f[0], f.size() > 1 ? f[1] : f[0], 0, 0};
      return true;
    case AnimProperty::PositionX:
    case AnimProperty::PositionY:
    case AnimProperty::Rotation:
    case AnimProperty::Alpha:
      if (!ParseNumbers(v, f) || f.size() != 1) return bad("a number");
      key.value = {f[0], 0, 0, 0};
      return true;
    case AnimProperty::Color:
      if (!ParseColorText(v, key.value)) return bad("a colour (#rrggbb[aa] or r g b [a])");
      return true;
    case AnimProperty::Active: {
      bool on = false;
      if (!ParseBoolText(v, on)) return bad("true or false");
      key.value = {on ? 1.0f : 0.0f, 0, 0, 0};
      return true;
    }
    case AnimProperty::Sprite:
      // An absent attribute and v="" both read as an empty string, but one is a mistake and the
      // other a valid value, so presence is tested on the node.
      if (!k.attribute("v")) return bad("a sprite name");
      key.sprite = v;  // "" clears the picture
      return true;
  }
  return false;
}

std::optional<AnimEvent> ControllerParser::ParseEvent(const pugi::xml_node& n) const {
  WarnUnknownAttributes(n, {"t", "call", "int", "float", "string"});
  AnimEvent e;
  e.operation = n.attribute("call").value();
  if (e.operation.empty()) {
    Warn(n, "<event> without an operation to call; skipped");
    return std::nullopt;
  }
  if (!n.attribute("t") || !ReadFloat(n, "t", e.time) || e.time < 0) {
    Warn(n, "event \"" + e.operation + "\" needs a time t of 0 or more; skipped");
    return std::nullopt;
  }
  // Counts the argument attributes present. Each one overwrites e.arg, so a second would silently
  // replace the first; the check below drops such an event instead. With none, e.arg keeps its
  // default.
  int args = 0;
  if (pugi::xml_attribute a = n.attribute("int")) {
    ++args;
    int i = 0;
    if (!ParseInt(a.value(), i)) {
      Warn(n, std::string("int=\"") + a.value() + "\" is not an integer; event skipped");
      return std::nullopt;
    }
    e.arg = i;
  }
  if (pugi::xml_attribute a = n.attribute("float")) {
    ++args;
    float f = 0;
    if (!ParseFloat(a.value(), f)) {
      Warn(n, std::string("float=\"") + a.value() + "\" is not a number; event skipped");
      return std::nullopt;
    }
    e.arg = f;
  }
  if (pugi::xml_attribute a = n.attribute("string")) {
    ++args;
    e.arg = std::string(a.value());
  }
  if (args > 1) {
    Warn(n, "event \"" + e.operation + "\" has more than one argument; skipped");
    return std::nullopt;
  }
  return e;
}

std::optional<AnimTransition> ControllerParser::ParseTransition(const pugi::xml_node& n,
                                                                const AnimatorController& c) const {
  WarnUnknownAttributes(n, {"from", "to", "onEnd"});
  AnimTransition t;
  const std::string from = n.attribute("from").value();
  const std::string to = n.attribute("to").value();
  const std::string what = "transition \"" + from + "\" -> \"" + to + "\"";
  // "*" leaves t.from at kAnyState. That constant equals the -1 FindState returns for an unknown
  // name, so the check below is essential: without it, a misspelt `from` would turn into a
  // transition out of any state.
  if (from != "*") {
    t.from = c.FindState(from);
    if (t.from < 0) {
      Warn(n, what + ": no state \"" + from + "\"; skipped");
      return std::nullopt;
    }
  }
  t.to = c.FindState(to);
  if (t.to < 0) {
    Warn(n, what + ": no state \"" + to + "\"; skipped");
    return std::nullopt;
  }
  if (!ReadBool(n, "onEnd", t.onEnd)) return std::nullopt;
  for (pugi::xml_node w : n.children()) {
    if (w.type() != pugi::node_element) continue;
    if (std::string_view(w.name()) != "when") {
      Warn(w, "unknown element <" + std::string(w.name()) + "> in a transition; skipped");
      continue;
    }
    WarnUnknownAttributes(w, {"bool", "is"});
    AnimCondition cond;
    cond.parameter = w.attribute("bool").value();
    // The whole transition goes, not just this condition: with one condition fewer it would fire
    // in cases the file rules out.
    if (!c.HasParameter(cond.parameter)) {
      Warn(w, what + ": no bool \"" + cond.parameter + "\" is declared; transition skipped");
      return std::nullopt;
    }
    // Without `is` the condition keeps its default and waits for true.
    if (!ReadBool(w, "is", cond.value)) return std::nullopt;
    t.conditions.push_back(cond);
  }
  // An empty condition list counts as fulfilled, so without onEnd nothing would hold this
  // transition back and its source state would be left at once.
  if (t.conditions.empty() && !t.onEnd) {
    Warn(n, what + " has neither a condition nor onEnd; skipped");
    return std::nullopt;
  }
  return t;
}

AnimatorController AnimatorController::FromXml(std::string_view text, std::string where) {
  // The parser is a temporary that lives until the end of this statement, so `text` need not
  // outlast the call; the controller holds its own strings.
  return ControllerParser(text, std::move(where)).Parse();
}

// A linear search over exact names. The result indexes states() and is what transitions store, so
// the order of states_ must not change once transitions are resolved.
int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Tells only whether the bool is declared; its starting value is read through parameters().
bool AnimatorController::HasParameter(std::string_view name) const {
  for (const auto& [n, v] : parameters_)
    if (n == name) return true;
  return false;
}

}  // namespace ht
