#include "engine/core/ComponentRegistry.h"

namespace ht {

void RegisterEngineComponents() {
  [[maybe_unused]] ComponentRegistry& r = ComponentRegistry::Get();
  // One line per component type, e.g. r.Register<BoxCollider2D>("BoxCollider2D");
}

}  // namespace ht
