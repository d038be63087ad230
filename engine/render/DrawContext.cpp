/*
 * Records draw items, with their vertices, indices, texts and clip rectangles, into a shared
 * output. Each new item is stamped with the key last given to SetKey, the next sequence number and
 * the innermost clip, so key and clip must be set before the item is begun. A mesh stays open from
 * BeginMesh to EndMesh, and starting another mesh or drawing text closes it first.
 */
#include "engine/render/DrawContext.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace ht {

Affine2 DrawContext::LocalToWorld(const Transform& t) {
  // Probing the origin and both unit points yields the matrix columns as differences. An object at
  // (5, 2) scaled by 2 gives (5, 2) and (7, 2), so a = 2 and b = 0. Depth is dropped.
  const Vec3 o = t.TransformPoint({0, 0, 0});
  const Vec3 ex = t.TransformPoint({1, 0, 0});
  const Vec3 ey = t.TransformPoint({0, 1, 0});
  return {ex.x - o.x, ex.y - o.y, ey.x - o.x, ey.y - o.y, o.x, o.y};
}

bool DrawContext::OnScreen(const Affine2& m, Vec2 mn, Vec2 mx) const {
  // All four corners are needed because the map may rotate. The test uses their upright bounds, so
  // a turned quad just beyond a screen corner can still pass.
  const Vec2 c[4] = {m.Apply(mn), m.Apply({mx.x, mn.y}), m.Apply(mx), m.Apply({mn.x, mx.y})};
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return x1 >= 0 && y1 >= 0 && x0 <= view_.screenWidth && y0 <= view_.screenHeight;
}

void DrawContext::SetKey(int layer, int order, float depth) {
  layer_ = layer;
  order_ = order;
  depth_ = depth;
}

DrawItem& DrawContext::NewItem() {
  DrawItem& item = out_.items.emplace_back();
  item.layer = layer_;
  item.order = order_;
  item.depth = depth_;
  item.sequence = sequence_++;
  // The item keeps an index into the clip list, with -1 for no clip.
  item.clip = clipStack_.empty() ? -1 : clipStack_.back();
  return item;
}

void DrawContext::BeginMesh(int sprite, BlendMode blend) {
  if (inMesh_) EndMesh();
  DrawItem& item = NewItem();
  item.sprite = sprite;
  item.blend = blend;
  item.firstIndex = static_cast<uint32_t>(out_.indices.size());
  // Callers number vertices from 0 within each mesh; with a base of 100, AddTriangle stores 0, 1,
  // 2 as 100, 101, 102.
  meshBase_ = static_cast<uint32_t>(out_.vertices.size());
  inMesh_ = true;
}

uint32_t DrawContext::AddVertex(Vec2 screen, Color color, Vec2 uv) {
  out_.vertices.push_back({screen, color, uv});
  return static_cast<uint32_t>(out_.vertices.size()) - 1 - meshBase_;
}

void DrawContext::AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
  out_.indices.push_back(meshBase_ + a);
  out_.indices.push_back(meshBase_ + b);
  out_.indices.push_back(meshBase_ + c);
}

// Corners run bottom left, bottom right, top right, top left in texture terms; the two triangles
// share the diagonal from p[0] to p[2].
void DrawContext::AddQuad(const Vec2 p[4], Color color, Vec2 uvTl, Vec2 uvBr) {
  const uint32_t i0 = AddVertex(p[0], color, {uvTl.x, uvBr.y});
  const uint32_t i1 = AddVertex(p[1], color, {uvBr.x, uvBr.y});
  const uint32_t i2 = AddVertex(p[2], color, {uvBr.x, uvTl.y});
  const uint32_t i3 = AddVertex(p[3], color, {uvTl.x, uvTl.y});
  AddTriangle(i0, i1, i2);
  AddTriangle(i0, i2, i3);
}

void DrawContext::EndMesh() {
  if (!inMesh_) return;
  inMesh_ = false;
  // The last item is still this mesh's, because BeginMesh and DrawText close an open mesh before
  // adding theirs.
  DrawItem& item = out_.items.back();
  item.indexCount = static_cast<uint32_t>(out_.indices.size()) - item.firstIndex;
  // A mesh without triangles is dropped; vertices it added stay in the buffer, with no index
  // pointing at them.
  if (item.indexCount == 0) out_.items.pop_back();
}

void DrawContext::DrawQuad(int sprite, const Vec2 corners[4], Color color, Vec2 uvTl, Vec2 uvBr,
                           BlendMode blend) {
  BeginMesh(sprite, blend);
  AddQuad(corners, color, uvTl, uvBr);
  EndMesh();
}

void DrawContext::DrawText(TextDraw text) {
  if (inMesh_) EndMesh();
  if (text.text.empty() || text.color.a <= 0) return;
  DrawItem& item = NewItem();
  item.text = static_cast<int>(out_.texts.size());
  out_.texts.push_back(std::move(text));
}

void DrawContext::PushClip(ScreenRect rect) {
  // The enclosing clip is already cut by those around it, so one intersection covers the whole
  // nesting.
  if (!clipStack_.empty())
    rect = rect.Intersect(out_.clips[static_cast<size_t>(clipStack_.back())]);
  clipStack_.push_back(static_cast<int>(out_.clips.size()));
  out_.clips.push_back(rect);
}

void DrawContext::PopClip() {
  // Only the stack shrinks: the rectangle stays in the output, where recorded items refer to it by
  // index.
  if (!clipStack_.empty()) clipStack_.pop_back();
}

}  // namespace ht
