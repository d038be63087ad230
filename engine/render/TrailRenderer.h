#pragma once

#include <deque>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/render/Renderer.h"

namespace ht {

// A fading ribbon along the object's recent positions. Positions are recorded each frame
// on the game clock and dropped `time` seconds later; the ribbon narrows from
// `startWidth` at the object to `endWidth` at its oldest point.
class TrailRenderer : public BehaviourOf<TrailRenderer, Renderer> {
 public:
  TrailRenderer();

  float time = 0.5f;        // seconds a point lives
  float startWidth = 0.5f;  // world units, at the object
  float endWidth = 0;       // world units, at the oldest point
  Color startColor = Color::White();
  Color endColor = {1, 1, 1, 0};
  float minVertexDistance = 0.1f;  // world units the object moves before a point is added
  bool emitting = true;            // false: no new points; the old ones still fade
  bool additive = false;
  std::string sprite;  // stretched along the ribbon; empty: plain colour

  // Settings: time, startWidth, endWidth, startColor, endColor, minVertexDistance,
  // emitting, additive, sprite and the Renderer's.
  void Configure(const Properties& p) override;
  // Enabling starts a fresh trail, so a reused object does not draw a streak from its
  // last place.
  void OnEnable() override;
  // Every frame: record the position, forget expired points.
  void Update() override;
  void Draw(DrawContext& ctx) override;

  // Drops every point (an object that jumped).
  void Clear();
  int positionCount() const { return static_cast<int>(points_.size()); }

 private:
  struct Sample {
    Vec3 position;
    double time;
  };
  double Now() const;
  void Expire(double now);

  std::deque<Sample> points_;  // oldest first
  Vec3 last_;                  // where the newest point was laid, even once it expired
  bool hasLast_ = false;
};

}  // namespace ht
