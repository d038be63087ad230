#include "engine/core/ComponentRegistry.h"
#include "game/enemies/AnimEvents.h"
#include "game/enemies/Enemy.h"
#include "game/enemies/Portal.h"
#include "game/levels/EnemyManager.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/Tutorial.h"
#include "game/ui/menu/NotifficationsManager.h"

namespace ht {

void RegisterGameComponents() {
  [[maybe_unused]] ComponentRegistry& r = ComponentRegistry::Get();
  // One line per game behaviour, e.g. r.Register<EnemyManager>("EnemyManager");
  r.Register<GlobalVariables>("GlobalVariables");
  r.Register<NotifficationsManager>("NotifficationsManager");
  r.Register<EnemyManager>("EnemyManager");
  r.Register<Tutorial>("Tutorial");
  r.Register<Enemy>("Enemy");
  r.Register<Portal>("Portal");
  r.Register<AnimEvents>("AnimEvents");
}

}  // namespace ht
