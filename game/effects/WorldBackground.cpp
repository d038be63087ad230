/*
 * Picks a ground sprite by world number from a configured list and puts it on the object's
 * SpriteRenderer at creation. Configure must have filled the list before Awake reads it.
 */
#include "game/effects/WorldBackground.h"

#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/SpriteRenderer.h"
#include "game/state/GlobalVariables.h"

namespace ht {

void WorldBackground::Configure(const Properties& p) {
  // A missing setting keeps the current list, while a present one replaces it entirely. Names are
  // split at whitespace, so a sprite name cannot contain a space.
  if (!p.Has("BgForWorld")) return;
  BgForWorld.clear();
  std::istringstream names(p.GetString("BgForWorld"));
  for (std::string name; names >> name;) BgForWorld.push_back(name);
  if (BgForWorld.empty()) Log::Warn(p.Where() + ": BgForWorld names no sprite");
}

std::string WorldBackground::SpriteForWorld(int world) const {
  // With three names, world 3 gives index 2, while worlds 0 and 4 give an empty string.
  if (world < 1 || world > static_cast<int>(BgForWorld.size())) return {};
  return BgForWorld[static_cast<size_t>(world - 1)];
}

void WorldBackground::Awake() {
  SpriteRenderer* renderer = gameObject().GetComponent<SpriteRenderer>();
  const int world = GlobalVariables::currentWorld;
  const std::string sprite = SpriteForWorld(world);
  if (!renderer) {
    Log::Warn("WorldBackground on \"" + gameObject().name + "\": no SpriteRenderer to set");
    return;
  }
  if (sprite.empty()) {
    // A world without its own picture keeps the scene's, rather than showing nothing.
    Log::Warn("WorldBackground: no background for world " + std::to_string(world) + "; keeping \"" +
              renderer->sprite + "\"");
    return;
  }
  renderer->sprite = sprite;
}

}  // namespace ht
