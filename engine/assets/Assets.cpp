/*
 * Turns resource names into paths under one root folder, reads whole files and keeps the templates
 * built from them. The root and the template cache live in one function-local object that all
 * callers share. Template and ObjectReader call each other: building a template may meet an
 * <Instance>, which asks for its own template, and the loading list records that chain. Clearing
 * the templates destroys their trees, so no pointer returned by Template may be used afterwards.
 */
#include "engine/assets/Assets.h"

#include <cctype>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

#include "engine/assets/ObjectReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

#ifndef HT_ASSET_DIR
#define HT_ASSET_DIR "assets"
#endif

namespace ht {
namespace {

// Templates placed inside templates: each file is bounded in depth on its own, and this
// bounds the chain, so no object tree grows deeper than the code that copies it can walk.
constexpr size_t kMaxTemplateNesting = 16;

struct AssetState {
  std::string root = HT_ASSET_DIR;
  // A null entry remembers a template that could not be read, so it is reported once.
  std::map<std::string, std::unique_ptr<GameObject>, std::less<>> templates;
  std::vector<std::string> loading;  // templates being read now, to catch cycles
};

AssetState& State() {
  static AssetState state;
  return state;
}

// Adds a slash only where one is lacking, so the roots "assets" and "assets/" give the same path.
std::string Join(const std::string& dir, std::string_view rest) {
  std::string out = dir;
  if (!out.empty() && out.back() != '/') out += '/';
  out += rest;
  return out;
}

bool Refuse(std::string_view kind, std::string_view name) {
  Log::Error(std::string("refused ") + std::string(kind) + " name \"" + std::string(name) +
             "\": names are relative, without \"..\", \".\", empty parts or backslashes");
  return false;
}

// Unlike TextPath, this keeps the case of folders and adds the extension even to a name that has
// one: "Menu.xml" becomes "Menu.xml.xml".
std::string SafeFileUnder(std::string_view folder, std::string_view kind, std::string_view name) {
  if (!Assets::IsSafeName(name)) {
    Refuse(kind, name);
    return {};
  }
  return Join(Join(Assets::Root(), folder), std::string(name) + ".xml");
}

}  // namespace

const std::string& Assets::Root() {
  return State().root;
}

void Assets::SetRoot(std::string dir) {
  State().root = std::move(dir);
  // Templates read under the old root would otherwise still be found by name.
  ClearTemplates();
}

bool Assets::IsSafeName(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  size_t start = 0;
  // Going on while start equals size() catches a trailing slash: for "a/" start becomes 2, the
  // part there is empty and the name is refused.
  while (start <= name.size()) {
    const size_t slash = name.find('/', start);
    const std::string_view part = name.substr(
        start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    // The cast keeps bytes above 0x7F, negative where char is signed, from counting as control
    // characters.
    for (char c : part)
      if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return true;
}

std::string Assets::TextPath(std::string_view name) {
  if (!IsSafeName(name)) {
    Refuse("resource", name);
    return {};
  }
  std::string mapped(name);
  const size_t slash = mapped.rfind('/');
  const size_t fileStart = slash == std::string::npos ? 0 : slash + 1;
  for (size_t i = 0; i < fileStart; ++i)
    mapped[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(mapped[i])));
  // A dot that starts the file name (".hidden") is not an extension.
  const size_t dot = mapped.rfind('.');
  // A dot in a folder does not count either: in "v1.2/Map" the dot is at 2 and the file name
  // starts at 5, so ".xml" is added.
  if (dot == std::string::npos || dot <= fileStart) mapped += ".xml";
  return Join(Root(), mapped);
}

// Leaves `out` untouched on failure. An empty file still succeeds, because copying no characters
// sets the fail bit on buffer, not on in.
bool Assets::ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return false;
  out = buffer.str();
  return true;
}

std::optional<std::string> Assets::LoadText(std::string_view name) {
  const std::string path = TextPath(name);
  if (path.empty()) return std::nullopt;
  std::string text;
  if (!ReadFile(path, text)) {
    Log::Error("text resource \"" + std::string(name) + "\" not found at " + path);
    return std::nullopt;
  }
  return text;
}

std::string Assets::ScenePath(std::string_view name) {
  return SafeFileUnder("scenes", "scene", name);
}

std::string Assets::TemplatePath(std::string_view name) {
  return SafeFileUnder("templates", "template", name);
}

bool Assets::HasScene(std::string_view name) {
  // Checked here first so that probing a bad name stays silent; ScenePath would log a refusal.
  if (!IsSafeName(name)) return false;
  std::ifstream in(ScenePath(name), std::ios::binary);
  return static_cast<bool>(in);
}

const GameObject* Assets::Template(const std::string& name) {
  AssetState& s = State();
  if (auto it = s.templates.find(name); it != s.templates.end()) return it->second.get();
  for (const std::string& busy : s.loading)
    if (busy == name) {
      // If A holds B and B holds A, loading is {A, B} and the log shows "A -> B -> A". Nothing is
      // cached for this inner request, since the outer call for A is still running and stores its
      // own result.
      std::string chain;
      for (const std::string& b : s.loading) chain += b + " -> ";
      Log::Error("template \"" + name + "\" contains itself (" + chain + name + ")");
      return nullptr;
    }

  // Also returns without caching, as the same template may still load through a shorter chain.
  if (s.loading.size() >= kMaxTemplateNesting) {
    Log::Error("template \"" + name + "\" is nested in more than " +
               std::to_string(kMaxTemplateNesting) + " templates (" + s.loading.front() +
               " -> ...); refused");
    return nullptr;
  }

  const std::string path = TemplatePath(name);
  std::unique_ptr<GameObject> tree;
  std::string text;
  if (path.empty()) {
    // Refusal already logged.
  } else if (!ReadFile(path, text)) {
    Log::Error("template \"" + name + "\" not found at " + path);
  } else {
    // On the list only while its file is parsed and built, since Read can re-enter Template for
    // nested instances.
    s.loading.push_back(name);
    ObjectReader reader("templates/" + name + ".xml");
    if (reader.Parse(text)) {
      if (ObjectReader::IsObjectElement(reader.Root()))
        tree = reader.Read(reader.Root());
      else
        Log::Error(reader.Where(reader.Root()) +
                   ": a template's root element must be <Object> or <Instance>");
    }
    s.loading.pop_back();
    if (!tree) Log::Error("template \"" + name + "\" could not be built");
  }
  // Taken before the move empties tree; the object itself stays where it is, now owned by the map.
  const GameObject* result = tree.get();
  s.templates[name] = std::move(tree);
  return result;
}

void Assets::ClearTemplates() {
  State().templates.clear();
}

}  // namespace ht
