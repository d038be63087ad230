#include "engine/core/ComponentRegistry.h"

namespace ht {

void RegisterGameComponents() {
  [[maybe_unused]] ComponentRegistry& r = ComponentRegistry::Get();
  // One line per game behaviour, e.g. r.Register<EnemyManager>("EnemyManager");
}

}  // namespace ht
