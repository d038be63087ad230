/*
 * Turns a scene file into root objects of the runtime. LoadScene reads and parses the file and
 * checks its root element before it touches the runtime, then builds the child elements in file
 * order inside one batch. A file that fails those checks ends the load with false, while a bad
 * element is skipped and the rest still load.
 */
#include "engine/scene/SceneLoader.h"

#include <cstring>
#include <string_view>

#include "engine/assets/Assets.h"
#include "engine/assets/ObjectReader.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace ht {
namespace {

// A destroyed root may still be listed, and it must not stop its replacement from being built.
bool HasLiveRoot(const Runtime& runtime, const std::string& name) {
  for (const auto& r : runtime.roots())
    if (!r->IsDestroyed() && r->name == name) return true;
  return false;
}

// Closes the batch on every path out of the loader.
struct Batch {
  explicit Batch(Runtime& r) : runtime(r) { runtime.BeginBatch(); }
  ~Batch() { runtime.EndBatch(); }
  Runtime& runtime;
};

}  // namespace

bool LoadScene(Runtime& runtime, const std::string& name) {
  const std::string path = Assets::ScenePath(name);
  if (path.empty()) return false;
  std::string text;
  if (!Assets::ReadFile(path, text)) {
    Log::Error("scene \"" + name + "\" not found at " + path);
    return false;
  }
  ObjectReader reader("scenes/" + name + ".xml");
  if (!reader.Parse(text)) return false;
  const pugi::xml_node scene = reader.Root();
  if (std::strcmp(scene.name(), "Scene") != 0) {
    Log::Error(reader.Where(scene) + ": the root element of a scene must be <Scene>");
    return false;
  }
  for (pugi::xml_attribute a : scene.attributes())
    Log::Error(reader.Where(scene) + ": <Scene> has no attribute \"" + a.name() + "\"; ignored");

  // Opened only once the file is accepted, and held until return so that the batch covers every
  // root.
  Batch batch(runtime);
  for (pugi::xml_node node : scene.children()) {
    if (node.type() != pugi::node_element) continue;
    if (!ObjectReader::IsObjectElement(node)) {
      Log::Error(reader.Where(node) + ": unknown element <" + node.name() +
                 "> in <Scene>; skipped");
      continue;
    }
    // Decided before building, so a kept object's twin never constructs its behaviours.
    const std::string_view keep = node.attribute("persistent").value();
    // Only persistent elements are held back by a live namesake; an ordinary root is built even
    // when its name is already taken.
    if ((keep == "true" || keep == "1") && HasLiveRoot(runtime, reader.NameOf(node))) continue;
    bool persistent = false;
    std::unique_ptr<GameObject> object = reader.Read(node, &persistent);
    if (!object) continue;
    // The runtime takes ownership here, so the object is reached through the returned reference
    // from now on.
    GameObject& root = runtime.AddRoot(std::move(object));
    if (persistent) runtime.DontDestroyOnLoad(root);
  }
  return true;
}

}  // namespace ht
