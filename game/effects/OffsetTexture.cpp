#include "game/effects/OffsetTexture.h"

#include "engine/core/GameObject.h"
#include "engine/core/Properties.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/time/Time.h"

namespace ht {
namespace {

// The pulse turns round at these start widths.
constexpr float kWidestTrail = 1.75f;
constexpr float kNarrowestTrail = 1.0f;

}  // namespace

void OffsetTexture::Configure(const Properties& p) {
  offsetSpeedX = p.GetFloat("offsetSpeedX", offsetSpeedX);
  offsetSpeedY = p.GetFloat("offsetSpeedY", offsetSpeedY);
  trailRendererAlternator = p.GetBool("trailRendererAlternator", trailRendererAlternator);
  step = p.GetFloat("step", step);
}

void OffsetTexture::Update() {
  // The trail is a renderer too; the texture is the first other renderer's.
  Renderer* renderer = nullptr;
  for (Renderer* r : gameObject().GetComponents<Renderer>())
    if (!dynamic_cast<TrailRenderer*>(r)) {
      renderer = r;
      break;
    }
  if (renderer) {
    Vec2& offset = renderer->textureOffset;
    // Either axis past a whole turn starts both over; a negative speed is never reset.
    if (offset.y >= 1) offset = {0, 0};
    if (offset.x >= 1) offset = {0, 0};
    const float dt = Time::deltaTime();
    if (offsetSpeedX != 0) offset.x += dt / offsetSpeedX;
    if (offsetSpeedY != 0) offset.y += dt / offsetSpeedY;
  }
  if (trailRendererAlternator) {
    if (TrailRenderer* trail = gameObject().GetComponent<TrailRenderer>()) {
      if (trail->startWidth >= kWidestTrail || trail->startWidth < kNarrowestTrail) step = -step;
      trail->startWidth += step;
    }
  }
}

}  // namespace ht
