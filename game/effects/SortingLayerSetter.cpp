/*
 * Copies the configured draw order, 0 unless set, onto the object's renderer once at creation; an
 * object without a renderer is left as it is and logs a warning.
 */
#include "game/effects/SortingLayerSetter.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/Renderer.h"

namespace ht {

void SortingLayerSetter::Configure(const Properties& p) {
  orderInLayerIndex = p.GetInt("orderInLayerIndex", orderInLayerIndex);
}

void SortingLayerSetter::Awake() {
  if (Renderer* renderer = gameObject().GetComponent<Renderer>()) {
    renderer->sortingOrder = orderInLayerIndex;
    return;
  }
  Log::Warn(Describe() + ": no renderer to order");
}

}  // namespace ht
