/*
 * Shifts the depth of the zombie two levels up when its detector touches an obstacle's zone, one
 * unit to either side of the obstacle.
 */
#include "game/enemies/ZPosition.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Collider2D.h"

namespace ht {

void ZPosition::Start() {
  GameObject* parent = gameObject().parent();
  GameObject* root = parent ? parent->parent() : nullptr;
  enemyTransform = root ? &root->transform() : nullptr;
}

void ZPosition::OnTriggerEnter2D(Collider2D& other) {
  if (!enemyTransform) return;
  GameObject& zone = other.gameObject();
  const GameObject* obstacle = zone.parent();
  if (!obstacle) return;
  const Vec3 self = transform().position();
  const Vec3 at = zone.transform().position();
  Vec3 zombie = enemyTransform->position();
  if (zone.CompareTag("MoveFrontZ")) {
    // Only a detector above the zone counts. An obstacle at depth 5 puts the zombie at 4.
    if (self.y <= at.y) return;
    zombie.z = obstacle->transform().position().z - 1;
  } else if (zone.CompareTag("MoveBackZ")) {
    // Only a detector with smaller depth than the zone moves back, here to 6.
    if (self.z >= at.z) return;
    zombie.z = obstacle->transform().position().z + 1;
  } else {
    return;
  }
  enemyTransform->SetPosition(zombie);
}

}  // namespace ht
