#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Affine2.h"
#include "engine/render/RenderList.h"

namespace ht {

class Transform;

// What a canvas tells the interface drawn under it.
struct CanvasScope {
  int layer = 0;
  int order = 0;
  Affine2 worldToScreen;  // the canvas's world (camera plane or screen) to screen pixels
  float scaleFactor = 1;  // screen pixels per reference pixel
};

// Collects draw items while the render list is built.
class DrawContext {
 public:
  DrawContext(RenderList& out, const View& view) : out_(out), view_(view) {}

  const View& view() const { return view_; }
  // Game time of the frame being drawn (trails age by it).
  double time() const { return time_; }
  void SetTime(double t) { time_ = t; }
  static Affine2 LocalToWorld(const Transform& transform);

  // False when the local rectangle [min, max] under `toScreen` misses the screen.
  bool OnScreen(const Affine2& toScreen, Vec2 min, Vec2 max) const;

  // The sort key of the items started from now on.
  void SetKey(int layer, int order, float depth);

  // A mesh item: vertices and triangles added until EndMesh belong to it; indices given
  // to AddTriangle count from the mesh's first vertex.
  void BeginMesh(int sprite, BlendMode blend = BlendMode::Alpha);
  uint32_t AddVertex(Vec2 screen, Color color, Vec2 uv);
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
  // Corners counter-clockwise from the bottom-left; uv of the top-left and bottom-right.
  void AddQuad(const Vec2 corners[4], Color color, Vec2 uvTopLeft, Vec2 uvBottomRight);
  void EndMesh();
  // A single quad as one mesh.
  void DrawQuad(int sprite, const Vec2 corners[4], Color color, Vec2 uvTopLeft = {0, 0},
                Vec2 uvBottomRight = {1, 1}, BlendMode blend = BlendMode::Alpha);
  void DrawText(TextDraw text);

  void PushCanvas(const CanvasScope& scope) { canvases_.push_back(scope); }
  void PopCanvas() { canvases_.pop_back(); }
  const CanvasScope* canvas() const { return canvases_.empty() ? nullptr : &canvases_.back(); }

  // Items drawn while a clip is pushed are cut to it (nested clips intersect).
  void PushClip(ScreenRect rect);
  void PopClip();

  // Magenta: what a renderer shows in place of a sprite that could not be found.
  static constexpr Color kMissingColor = {1, 0, 1, 1};

 private:
  DrawItem& NewItem();

  RenderList& out_;
  const View& view_;
  int layer_ = 0, order_ = 0;
  float depth_ = 0;
  double time_ = 0;
  uint32_t sequence_ = 0;
  uint32_t meshBase_ = 0;
  bool inMesh_ = false;
  std::vector<CanvasScope> canvases_;
  std::vector<int> clipStack_;
};

}  // namespace ht
