/*
 * Turns a component's stored text settings into typed values when a getter asks for them. Each
 * getter looks its key up through Find, which also records the key as read; a missing key quietly
 * yields the default, while text that fails to parse goes through Bad for a warning first. Unread
 * then compares the stored keys with the recorded ones, so it is meaningful only after the
 * component has done its reading.
 */
#include "engine/core/Properties.h"

#include <cstdlib>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Numbers.h"

namespace ht {

bool ParseFloat(const std::string& text, float& out) {
  std::string_view t = text;
  // ParseNumber takes no leading plus, so "+5" is handed on as "5".
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  return ParseNumber(t, out);
}

bool ParseInt(const std::string& text, int& out) {
  std::string_view t = text;
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  return ParseNumber(t, out);
}

// The pointer refers into the map, so it stays valid while the entry exists, but Set on the same
// key changes the text behind it.
const std::string* Properties::Find(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return nullptr;
  // Marked before any parsing, so a malformed value is not also listed by Unread. `read_` is
  // mutable to let const getters do this.
  read_[key] = true;
  return &it->second;
}

void Properties::Bad(const std::string& key, const std::string& value, const char* expected) const {
  Log::Warn(where_ + ": " + key + "=\"" + value + "\" is not " + expected + "; using the default");
}

std::string Properties::GetString(const std::string& key, const std::string& def) const {
  const std::string* v = Find(key);
  return v ? *v : def;
}

int Properties::GetInt(const std::string& key, int def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  int out = 0;
  if (ParseInt(*v, out)) return out;
  Bad(key, *v, "an integer");
  return def;
}

float Properties::GetFloat(const std::string& key, float def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  float out = 0;
  if (ParseFloat(*v, out)) return out;
  Bad(key, *v, "a number");
  return def;
}

bool Properties::GetBool(const std::string& key, bool def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  if (*v == "true" || *v == "1") return true;
  if (*v == "false" || *v == "0") return false;
  Bad(key, *v, "true or false");
  return def;
}

// All or nothing: "1, x, 3" gives an empty list rather than {1, 3}, which would move 3 into the
// wrong position. Callers see the same empty result for a missing key.
std::vector<float> Properties::GetFloats(const std::string& key) const {
  std::vector<float> out;
  const std::string* v = Find(key);
  if (!v) return out;
  // Works on a copy so that a warning can still quote the original text with its commas.
  std::string text = *v;
  for (char& c : text)
    if (c == ',') c = ' ';
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    float f = 0;
    if (!ParseFloat(word, f)) {
      Bad(key, *v, "a list of numbers");
      return {};
    }
    out.push_back(f);
  }
  return out;
}

// Parts are replaced one by one: "5" with default (1, 2) gives (5, 2). Extra numbers are ignored.
Vec2 Properties::GetVec2(const std::string& key, Vec2 def) const {
  std::vector<float> f = GetFloats(key);
  if (f.size() > 0) def.x = f[0];
  if (f.size() > 1) def.y = f[1];
  return def;
}

Vec3 Properties::GetVec3(const std::string& key, Vec3 def) const {
  std::vector<float> f = GetFloats(key);
  if (f.size() > 0) def.x = f[0];
  if (f.size() > 1) def.y = f[1];
  if (f.size() > 2) def.z = f[2];
  return def;
}

Color Properties::GetColor(const std::string& key, Color def) const {
  const std::string* v = Find(key);
  if (!v) return def;
  const std::string& s = *v;
  if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
    char* end = nullptr;
    unsigned long bits = std::strtoul(s.c_str() + 1, &end, 16);
    // strtoul stops at the first character that is not a hex digit, so reaching the end proves all
    // the digits were read.
    if (end == s.c_str() + s.size()) {
      // Appends an opaque alpha so both lengths unpack alike: "#ff8000" becomes ff8000ff, giving r
      // = 1, g = 128/255, b = 0, a = 1.
      if (s.size() == 7) bits = (bits << 8) | 0xff;
      return {((bits >> 24) & 0xff) / 255.0f, ((bits >> 16) & 0xff) / 255.0f,
              ((bits >> 8) & 0xff) / 255.0f, (bits & 0xff) / 255.0f};
    }
  } else {
    std::vector<float> f = GetFloats(key);
    // Components are taken as written, without clamping to 0..1.
    if (f.size() >= 3) return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
  }
  Bad(key, s, "a colour");
  return def;
}

// Has() and All() do not count as reading. Keys come out in the map's sorted order.
std::vector<std::string> Properties::Unread() const {
  std::vector<std::string> out;
  for (const auto& [k, v] : values_)
    if (!read_.count(k)) out.push_back(k);
  return out;
}

}  // namespace ht
