/*
 * Parses interface handlers from text, then finds their target objects and sends them the
 * operation. ParseList splits and checks the text and builds each entry through Make; Invoke later
 * resolves the path with FindTarget, so a target need not exist at parse time. ToString gives the
 * form used in error logs and to recognise calls already reported.
 */
#include "engine/ui/UiCall.h"

#include <functional>
#include <set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/core/Runtime.h"
#include "engine/scene/ObjectPath.h"

namespace ht {
namespace {

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  const size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

MessageArg ParseArg(const std::string& text) {
  if (text.empty()) return {};
  int i = 0;
  // The int is tried before the float, so 2 arrives as an int and 2.5 as a float.
  if (ParseInt(text, i)) return i;
  float f = 0;
  if (ParseFloat(text, f)) return f;
  return text;
}

}  // namespace

UiCall UiCall::Make(std::string path, std::string operation, const std::string& argument) {
  return {std::move(path), std::move(operation), ParseArg(Trim(argument))};
}

std::vector<UiCall> UiCall::ParseList(const std::string& text, const std::string& where) {
  std::vector<UiCall> out;
  size_t start = 0;
  // The last entry sets start to size + 1, which ends the loop. Splitting comes before brackets
  // are looked at, so an argument cannot contain ';'.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string entry = Trim(text.substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    std::string head = entry, argument;
    const size_t open = entry.find('(');
    if (open != std::string::npos) {
      if (entry.back() != ')') {
        Log::Warn(where + ": handler \"" + entry + "\" has an unclosed bracket; ignored");
        continue;
      }
      head = Trim(entry.substr(0, open));
      // The 2 leaves out both brackets: "A.B(15)" has its bracket at 3 and a size of 7, giving 2
      // characters.
      argument = entry.substr(open + 1, entry.size() - open - 2);
    }
    // Searched after the argument is cut off, so the dot in "(2.5)" is not taken for the
    // separator. The last dot counts: "A.B.Run" is operation Run on "A.B".
    const size_t dot = head.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == head.size()) {
      Log::Warn(where + ": handler \"" + entry + "\" is not Object.Operation; ignored");
      continue;
    }
    out.push_back(Make(head.substr(0, dot), head.substr(dot + 1), argument));
  }
  return out;
}

GameObject* UiCall::FindTarget(const Runtime& runtime, const std::string& path) {
  if (GameObject* o = FindObjectPath(runtime, path)) return o;
  // A path with a slash must match exactly; only a bare name falls back to the search below.
  if (path.find('/') != std::string::npos) return nullptr;
  std::function<GameObject*(GameObject&)> visit = [&](GameObject& o) -> GameObject* {
    // Leaves out the destroyed object's whole subtree. The search goes parent first and in child
    // order, so the first of several equal names wins.
    if (o.IsDestroyed()) return nullptr;
    if (o.name == path) return &o;
    for (const auto& c : o.children())
      if (GameObject* f = visit(*c)) return f;
    return nullptr;
  };
  for (const auto& r : runtime.roots())
    if (GameObject* f = visit(*r)) return f;
  return nullptr;
}

std::string UiCall::ToString() const {
  std::string s = path;
  s.append(".").append(operation);
  std::string value;
  if (auto* i = std::get_if<int>(&arg)) value = std::to_string(*i);
  if (auto* f = std::get_if<float>(&arg)) value = std::to_string(*f);
  if (auto* t = std::get_if<std::string>(&arg)) value = *t;
  if (!std::holds_alternative<std::monostate>(arg)) s.append("(").append(value).append(")");
  return s;
}

bool UiCall::Invoke(Runtime& runtime) const {
  // Shared by all calls and keyed by their text, so two handlers with the same text log one error
  // between them, even if the reason changes later.
  static std::set<std::string> reported;
  GameObject* target = FindTarget(runtime, path);
  const bool ok = target && target->SendMessage(operation, arg);
  if (!ok && reported.insert(ToString()).second)
    Log::Error("interface call " + ToString() +
               (target ? ": no behaviour there has that operation" : ": no such object"));
  return ok;
}

}  // namespace ht
