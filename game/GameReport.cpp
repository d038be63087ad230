#include "game/GameReport.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider2D.h"
#include "engine/scene/JsonWriter.h"
#include "engine/scene/RunReport.h"
#include "game/enemies/Coin.h"
#include "game/enemies/Enemy.h"
#include "game/levels/EnemyManager.h"
#include "game/player/Player.h"
#include "game/state/GlobalVariables.h"
#include "game/tutorial/TutorialReport.h"
#include "game/ui/game/CanvasButtons.h"

namespace ht {
namespace {

// The loss is tested first, so it wins if both flags are set. Without a player the result can only
// be "won" or "running".
const char* Outcome(const Player* player, const EnemyManager& manager) {
  if (player && player->gameOverCalled) return "lost";
  if (manager.levelCompletedCalled) return "won";
  return "running";
}

// The level so far: zombies that came into play, and of those the ones gone again (killed,
// or past the field). The pool hands them out in order, so the first `spawnEnemyIndex`
// entries are the ones that came.
struct LevelTally {
  int spawned = 0;
  int gone = 0;
};

LevelTally Tally(const EnemyManager& manager) {
  LevelTally t;
  const size_t pool = manager.spawnedEnemies.size();
  const size_t came = std::min(pool, static_cast<size_t>(std::max(manager.spawnEnemyIndex, 0)));
  t.spawned = static_cast<int>(came);
  for (size_t i = 0; i < came; ++i) {
    const GameObject* zombie = manager.spawnedEnemies[i];
    const Enemy* enemy = zombie->GetComponent<Enemy>();
    if (!zombie->activeSelf() || (enemy && enemy->enemyDestroyed)) ++t.gone;
  }
  return t;
}

void WriteZombies(JsonWriter& json, const EnemyManager& manager) {
  json.Key("zombies");
  json.BeginArray();
  for (const GameObject* zombie : manager.spawnedEnemies) {
    // Entries are used without a null check, so spawnedEnemies must hold live objects only.
    if (!zombie->activeInHierarchy()) continue;
    const Enemy* enemy = zombie->GetComponent<Enemy>();
    // A zombie already killed is only playing its death.
    if (!enemy || enemy->enemyDestroyed) continue;
    const Vec3 at = zombie->transform().position();
    json.BeginObject();
    json.Field("kind", Enemy::TypeName(enemy->enemyType));
    json.Field("x", at.x);
    json.Field("y", at.y);
    json.Field("health", enemy->health);
    json.Field("shielded", enemy->shieldOn);
    json.Field("indestructible", enemy->indestructible);
    json.EndObject();
  }
  json.EndArray();
}

void WriteCoins(JsonWriter& json, const Runtime& runtime) {
  json.Key("coins");
  json.BeginArray();
  for (const Coin* coin : runtime.FindObjectsOfType<Coin>()) {
    // A coin being picked up is no longer on the field.
    const Collider2D* collider = coin->gameObject().GetComponent<Collider2D>();
    // A coin without any collider still counts as lying on the field.
    if (collider && !collider->enabled()) continue;
    const Vec3 at = coin->transform().position();
    json.BeginObject();
    json.Field("x", at.x);
    json.Field("y", at.y);
    json.EndObject();
  }
  json.EndArray();
}

void WriteGame(JsonWriter& json) {
  Runtime* runtime = Runtime::CurrentOrNull();
  EnemyManager* manager = runtime ? EnemyManager::Instance() : nullptr;
  if (!manager) {
    json.Null();
    return;
  }
  const Player* player = Player::Instance();
  json.BeginObject();
  json.Field("lives", player ? player->lives : 0);
  json.Field("money", GlobalVariables::money);
  json.Field("wave", manager->currentWave > 0 ? manager->currentWave - 1 : 0);
  const LevelTally tally = Tally(*manager);
  json.Field("spawned", tally.spawned);
  json.Field("slain", tally.gone);
  // The scheduler's own counters: the current wave's zombies, counted ahead as it starts.
  json.Field("waveSpawned", manager->numberOfSpawnedEnemies);
  json.Field("waveSlain", manager->numberOfSlainEnemies);
  json.Field("kills", player ? player->kills : 0);
  json.Field("outcome", Outcome(player, *manager));
  const CanvasButtons* screens = CanvasButtons::Instance();
  json.Field("stars", screens ? screens->CompletedStars() : 0);
  json.Field("screen", screens ? screens->OpenScreenName() : "play");
  WriteZombies(json, *manager);
  WriteCoins(json, *runtime);
  WriteTutorialReport(json, *manager);
  json.EndObject();
}

}  // namespace

void RegisterGameReport() {
  RunReport::Add("game", WriteGame);
}

}  // namespace ht
