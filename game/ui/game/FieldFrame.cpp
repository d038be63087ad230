#include "game/ui/game/FieldFrame.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "game/levels/FieldGrid.h"

namespace ht {

void FieldFrame::Configure(const Properties& p) {
  fieldTop = p.GetFloat("fieldTop", fieldTop);
  fieldBottom = p.GetFloat("fieldBottom", fieldBottom);
  laneMargin = std::max(0.0f, p.GetFloat("laneMargin", laneMargin));
  // A band of half the reference width or more would leave no room on a 9:21 screen.
  bandHeight = std::clamp(p.GetFloat("bandHeight", bandHeight), 0.0f, Canvas::kReferenceWidth / 3);
}

float FieldFrame::ViewHalfHeightFor(float aspect) const {
  if (!(aspect > 0) || !std::isfinite(aspect)) aspect = Camera::kReferenceAspect;
  // The canvas scales with the screen's width, so a band is this share of the view's
  // height: band / 1080 × width / height.
  const float bandShare = bandHeight / Canvas::kReferenceWidth * aspect;
  const float halfField = std::max(std::fabs(fieldTop), std::fabs(fieldBottom));
  // Half the height = half the field + one band, the band being bandShare × the height.
  const float forHeight = halfField / (1 - 2 * bandShare);
  const FieldGrid grid(aspect);
  const float halfLanes = std::fabs(grid.spawnPositionsForEnemiesX.back()) + laneMargin;
  return std::max(forHeight, halfLanes / aspect);
}

void FieldFrame::Apply(Camera& camera) const {
  const float aspect = camera.aspect();
  // The camera widens the view past its size on screens taller than 9:16.
  const float widening = std::max(1.0f, Camera::kReferenceAspect / aspect);
  camera.orthographicSize = ViewHalfHeightFor(aspect) / widening;
}

void FieldFrame::Awake() {
  if (Camera* camera = gameObject().GetComponent<Camera>()) {
    Apply(*camera);
    return;
  }
  Log::Warn(Describe() + ": no camera to frame the field with");
}

void FieldFrame::Update() {
  if (Camera* camera = gameObject().GetComponent<Camera>()) Apply(*camera);
}

}  // namespace ht
