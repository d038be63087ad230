#include "game/enemies/Enemy.h"

#include <array>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Properties.h"

namespace ht {
namespace {

constexpr std::array<std::pair<EnemyType, std::string_view>, 14> kTypeNames{{
    {EnemyType::Regular, "Regular"},
    {EnemyType::Running, "Running"},
    {EnemyType::ZigZag, "ZigZag"},
    {EnemyType::Armor, "Armor"},
    {EnemyType::Liquid, "Liquid"},
    {EnemyType::Levitate, "Levitate"},
    {EnemyType::Driver, "Driver"},
    {EnemyType::Protector, "Protector"},
    {EnemyType::Child, "Child"},
    {EnemyType::FlyAround, "FlyAround"},
    {EnemyType::TutorialRegular, "TutorialRegular"},
    {EnemyType::TutorialLiquid, "TutorialLiquid"},
    {EnemyType::TutorialDriver, "TutorialDriver"},
    {EnemyType::TutorialProtector, "TutorialProtector"},
}};

}  // namespace

std::string_view Enemy::TypeName(Type type) {
  for (const auto& [t, name] : kTypeNames)
    if (t == type) return name;
  return {};
}

std::optional<Enemy::Type> Enemy::TypeFromName(std::string_view name) {
  for (const auto& [t, n] : kTypeNames)
    if (n == name) return t;
  int number = 0;
  if (ParseInt(std::string(name), number))
    for (const auto& [t, n] : kTypeNames)
      if (static_cast<int>(t) == number) return t;
  return std::nullopt;
}

void Enemy::Configure(const Properties& p) {
  if (!p.Has("enemyType")) return;
  const std::string text = p.GetString("enemyType");
  if (const std::optional<Type> type = TypeFromName(text)) {
    enemyType = *type;
  } else {
    Log::Error(p.Where() + ": enemyType \"" + text + "\" is not a zombie kind; kept " +
               std::string(TypeName(enemyType)));
  }
}

}  // namespace ht
