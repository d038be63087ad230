#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/render/Renderer.h"

namespace ht {

// A polyline with a width and colour that run from its first point to its last.
class LineRenderer : public BehaviourOf<LineRenderer, Renderer> {
 public:
  std::vector<Vec3> positions;
  float startWidth = 0.1f;  // world units
  float endWidth = 0.1f;
  Color startColor = Color::White();
  Color endColor = Color::White();
  bool loop = false;          // joins the last point to the first
  bool useWorldSpace = true;  // false: points are in the object's own space
  bool additive = false;
  std::string sprite;

  // Settings: positions ("x y, x y, ..."), width (both ends), startWidth, endWidth,
  // startColor, endColor, loop, useWorldSpace, additive, sprite and the Renderer's.
  void Configure(const Properties& p) override;
  void Draw(DrawContext& ctx) override;

  int positionCount() const { return static_cast<int>(positions.size()); }
  void SetPositionCount(int count);
  void SetPosition(int index, Vec3 position);
  Vec3 GetPosition(int index) const;
};

}  // namespace ht
