/*
 * Turns a view into a scale, a box in reference pixels and a transform for the canvas, then walks
 * the objects below it and hands each its parent's box. BeginDraw runs that layout first and
 * pushes the resulting scope and a clip, which EndDraw pops in reverse order. Marks kept on each
 * object remember the box it last passed down, so the walk can tell whether its children must
 * follow.
 */
#include "engine/ui/Canvas.h"

#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/DrawContext.h"
#include "engine/render/SortingLayers.h"
#include "engine/render/View.h"
#include "engine/ui/GridLayout.h"
#include "engine/ui/UiRect.h"

namespace ht {
namespace {

// Equal to the last bit: a box that compares equal but differs in the sign of a zero is
// passed on again, as the children would see it.
bool SameBits(Vec2 a, Vec2 b) {
  return std::memcmp(&a, &b, sizeof(Vec2)) == 0;
}

}  // namespace

void Canvas::Configure(const Properties& p) {
  if (p.Has("renderMode")) {
    const std::string mode = p.GetString("renderMode");
    if (mode == "camera")
      renderMode = Mode::Camera;
    else if (mode == "overlay")
      renderMode = Mode::Overlay;
    else
      Log::Warn(p.Where() + ": renderMode \"" + mode + "\" is not camera or overlay");
  }
  referenceResolution = p.GetVec2("referenceResolution", referenceResolution);
  // Layout divides by both sides and takes a logarithm, so one side at zero or below brings back
  // both defaults.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0)
    referenceResolution = {kReferenceWidth, kReferenceHeight};
  matchWidthOrHeight = Clamp01(p.GetFloat("matchWidthOrHeight", matchWidthOrHeight));
  planeDistance = p.GetFloat("planeDistance", planeDistance);
  sortingLayerName = p.GetString("sortingLayer", sortingLayerName);
  sortingOrder = p.GetInt("orderInLayer", sortingOrder);
}

int Canvas::sortingLayerIndex() const {
  return SortingLayers::IndexOf(sortingLayerName);
}

Canvas* Canvas::Of(const GameObject& object) {
  for (const GameObject* o = &object; o; o = o->parent())
    if (Canvas* c = o->GetComponent<Canvas>()) return c;
  return nullptr;
}

void Canvas::Layout(const View& view) {
  // An empty viewport counts as one pixel, because the logarithm of zero would spoil the scale.
  const float vw = static_cast<float>(view.viewport.width > 0 ? view.viewport.width : 1);
  const float vh = static_cast<float>(view.viewport.height > 0 ? view.viewport.height : 1);
  // Blend in log space, so halfway between two scales is their geometric mean.
  const float byWidth = std::log2(vw / referenceResolution.x);
  const float byHeight = std::log2(vh / referenceResolution.y);
  // With a 1080 x 1920 reference and a 540 x 1920 viewport the logs are -1 and 0: match 0 gives
  // scale 0.5 and a box of 1080 x 3840, match 0.5 gives about 0.71.
  scaleFactor_ = std::exp2(Lerp(byWidth, byHeight, matchWidthOrHeight));
  size_ = {vw / scaleFactor_, vh / scaleFactor_};

  Transform& t = transform();
  const Vec2 viewportCentre = {view.viewport.x + vw * 0.5f, view.viewport.y + vh * 0.5f};
  Vec3 worldPos;
  float worldScale;
  float worldRotation = 0;
  if (renderMode == Mode::Camera) {
    worldPos = {view.eye.x, view.eye.y, view.eyeDepth + planeDistance};
    // One reference pixel covers scaleFactor_ screen pixels; dividing by the pixels per world unit
    // turns that into world units, so 0.5 at 100 pixels per unit gives 0.005.
    worldScale = scaleFactor_ / view.pixelsPerUnit;
    worldRotation = view.rotation;
    worldToScreen_ = view.WorldToScreenMatrix();
  } else {
    worldPos = {viewportCentre.x, viewportCentre.y, 0};
    worldScale = scaleFactor_;
    worldToScreen_ = {};
  }
  t.SetPosition(worldPos);
  t.SetRotation(worldRotation);
  // The scale wanted is a world scale, so the parent's is divided out; a parent axis of zero
  // leaves the value undivided.
  const Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
  auto div = [](float a, float b) { return b == 0 ? a : a / b; };
  t.SetLocalScale({div(worldScale, parentScale.x), div(worldScale, parentScale.y), 1});

  const Vec2 mn = {-size_.x * 0.5f, -size_.y * 0.5f};
  // Children are placed relative to the canvas's centre, so a move alone forces nothing; a new
  // size or the first layout does.
  const bool resized = !laidOut_ || !SameBits(size_, laidOutSize_);
  laidOut_ = true;
  laidOutSize_ = size_;
  GameObject& self = gameObject();
  for (const auto& c : self.children()) LayoutChildren(*c, mn, size_, resized);
  self.layoutMarks().dirty = self.layoutMarks().below = false;
}

void Canvas::LayoutChildren(GameObject& o, Vec2 parentMin, Vec2 parentSize, bool force) {
  if (o.IsDestroyed()) return;
  if (o.GetComponent<Canvas>()) return;  // a nested canvas lays itself out
  GameObject::LayoutMarks& marks = o.layoutMarks();
  // Active objects are walked even when unmarked, which lets UiRect::Layout notice transforms
  // moved directly.
  if (!force && !marks.dirty && !marks.below && !o.activeInHierarchy()) return;
  Vec2 mn, sz;
  if (UiRect* r = o.GetComponent<UiRect>()) {
    r->Layout(parentMin, parentSize);
    mn = r->rectMin();
    sz = r->rectSize();
  } else {
    // A plain object passes its parent's box through, in its own units.
    const Transform& t = o.transform();
    const Vec3 p = t.localPosition(), s = t.localScale();
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    // Undoes the object's offset and scale: a parent edge at -540 seen from position 100 with
    // scale 2 lies at -320, and a width of 1080 becomes 540.
    mn = {div(parentMin.x - p.x, s.x), div(parentMin.y - p.y, s.y)};
    sz = {div(parentSize.x, s.x), div(parentSize.y, s.y)};
  }
  // Forcing stops here when the box comes out the same as last time, even if this object was
  // itself forced.
  bool childForce = !marks.haveBox || !SameBits(mn, marks.boxMin) || !SameBits(sz, marks.boxSize);
  if (GridLayout* grid = o.GetComponent<GridLayout>(); grid && grid->enabled()) {
    grid->Arrange(o, sz);
    childForce = true;  // it drove the children's boxes
  }
  marks.haveBox = true;
  marks.boxMin = mn;
  marks.boxSize = sz;
  for (const auto& c : o.children()) LayoutChildren(*c, mn, sz, childForce);
  // Cleared only after the children are done, so marks set on this object during the walk do not
  // linger into the next layout.
  marks.dirty = marks.below = false;
}

void Canvas::BeginDraw(DrawContext& ctx) {
  // Must come first: the scope below copies the matrix and scale that Layout computes.
  Layout(ctx.view());
  CanvasScope scope;
  scope.layer = sortingLayerIndex();
  scope.order = sortingOrder;
  scope.worldToScreen = worldToScreen_;
  scope.scaleFactor = scaleFactor_;
  ctx.PushCanvas(scope);
  // The interface stays inside the view; only the world runs on into the letterbox.
  const PixelRect& v = ctx.view().viewport;
  ctx.PushClip({static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.x + v.width),
                static_cast<float>(v.y + v.height)});
}

void Canvas::EndDraw(DrawContext& ctx) {
  ctx.PopClip();
  ctx.PopCanvas();
}

}  // namespace ht
