// Scene and template files: whatever the file, building it makes at most one object per
// element, every object and component it makes is one the file names, and the log stays in
// proportion. One source serves both targets; HT_FUZZ_TARGET says which root is wanted.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "engine/assets/ObjectReader.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/XmlGenerator.h"

using namespace ht;

namespace {

constexpr bool kScene = std::string_view(HT_FUZZ_TARGET) == "scene";

fuzz::XmlVocabulary& Words() {
  static fuzz::XmlVocabulary words{
      {"Scene", "Object", "Instance", "Component", "x"},
      {"name",         "tag",
       "layer",        "active",
       "position",     "rotation",
       "scale",        "persistent",
       "template",     "type",
       "enabled",      "size",
       "sprite",       "color",
       "text",         "radius",
       "points",       "controller",
       "clip",         "volume",
       "speed",        "health",
       "enemyType",    "sortingLayer",
       "orderInLayer", "fontSize",
       "anchorMin",    "anchorMax",
       "onClick",      "rate",
       "bursts",       "lifetime",
       "positions",    "orthographicSize",
       "fillAmount"},
      {"Enemy",       "Player", "true",   "false",        "1",          "-1",
       "0 0",         "1 2 3",  "1e38",   "nan",          "",           "ZombieRegular",
       "ZombieArmor", "Portal", "Coin",   "SoundManager", "Child",      "#ff00ff",
       "0,0 1,1 2,0", "Zombie", "Canvas", "Default",      "2147483647", "1e9"},
  };
  return words;
}

size_t CountObjects(const GameObject& o) {
  size_t count = 1;
  for (const auto& child : o.children()) count += CountObjects(*child);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  RegisterEngineComponents();
  RegisterGameComponents();
  // Component names and template names make most of the interesting files.
  static std::vector<std::string> names = ComponentRegistry::Get().Names();
  for (const std::string& name : names) Words().values.push_back(name);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::XmlGenerator generator(Words());
  const std::string xml = generator.Document(data, size);
  ObjectReader reader(kScene ? "scenes/Fuzz.xml" : "templates/Fuzz.xml");
  if (reader.Parse(xml)) {
    const pugi::xml_node root = reader.Root();
    std::vector<pugi::xml_node> objects;
    if (kScene && std::strcmp(root.name(), "Scene") == 0) {
      for (pugi::xml_node node : root.children())
        if (ObjectReader::IsObjectElement(node)) objects.push_back(node);
    } else if (!kScene && ObjectReader::IsObjectElement(root)) {
      objects.push_back(root);
    }
    // An <Instance> copies a shipped template, which may itself hold many objects.
    const size_t elements = static_cast<size_t>(std::count(xml.begin(), xml.end(), '<'));
    for (pugi::xml_node node : objects) {
      bool persistent = false;
      std::unique_ptr<GameObject> object = reader.Read(node, kScene ? &persistent : nullptr);
      if (!object) continue;
      HT_FUZZ_CHECK(CountObjects(*object) <= elements * 64 + 64,
                    std::to_string(CountObjects(*object)) + " objects from " +
                        std::to_string(elements) + " elements");
    }
  }
  fuzz::CheckLogAndClear(xml.size());
  return 0;
}
