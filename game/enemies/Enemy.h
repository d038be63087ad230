#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "game/levels/EnemyCodes.h"

namespace ht {

// The zombie on every pooled enemy (and every child). For now it carries its kind, set by
// the template; the zombie's movement and hit rules are built on this class.
class Enemy : public BehaviourOf<Enemy> {
 public:
  using Type = EnemyType;

  // enemyType="Regular" (a kind's name) or enemyType="0" (its number). Not "type": the
  // component element uses that for the component's own type name.
  void Configure(const Properties& p) override;

  Type enemyType = Type::Regular;

  static std::string_view TypeName(Type type);
  static std::optional<Type> TypeFromName(std::string_view name);
};

}  // namespace ht
