/*
 * Resolves a slash-separated path by matching the first name against the runtime's roots and
 * leaving the rest to GameObject::Find.
 */
#include "engine/scene/ObjectPath.h"

#include "engine/core/Runtime.h"

namespace ht {

GameObject* FindObjectPath(const Runtime& runtime, std::string_view path) {
  const size_t slash = path.find('/');
  const std::string_view rootName = path.substr(0, slash);
  // An empty path or a leading slash leaves no root name and finds nothing.
  if (rootName.empty()) return nullptr;
  for (const auto& r : runtime.roots()) {
    if (r->IsDestroyed() || r->name != rootName) continue;
    if (slash == std::string_view::npos) return r.get();
    GameObject* found = r->Find(path.substr(slash + 1));
    if (found && !found->IsDestroyed()) return found;
  }
  return nullptr;
}

}  // namespace ht
