/*
 * Moves a content rectangle inside a view rectangle by pointer drag, leftover speed or an explicit
 * normalized position. Drag and Step ask Offset how far the content has left the view uncovered,
 * and position changes go through MoveContent. BeginDrag records the points Drag measures from;
 * Step learns the speed while the drag lasts and spends it after EndDrag. Bounds are compared in
 * the box's units but anchored positions are in the content parent's, so deltas are converted
 * between the two.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Properties.h"
#include "engine/render/DrawContext.h"
#include "engine/ui/UiRect.h"

namespace ht {
namespace {

// How far content pulled past its end by `overStretch` actually goes: less and less.
float RubberDelta(float overStretch, float viewSize) {
  if (viewSize <= 0) return 0;
  // The result approaches viewSize as the pull grows. With a view of 100, a pull of 20 shows as
  // about 9.9 and a pull of 100 as about 35.5.
  return (1 - 1 / (std::fabs(overStretch) * 0.55f / viewSize + 1)) * viewSize *
         (overStretch < 0 ? -1.0f : 1.0f);
}

// A critically damped spring towards `target` (as Unity's SmoothDamp).
float SmoothDamp(float current, float target, float& speed, float smoothTime, float dt) {
  // The floor keeps an elasticity of 0 from dividing by zero below.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2 / smoothTime;
  const float x = omega * dt;
  // Approximates exp(-x): smoothTime 0.1 and dt 0.02 give x = 0.4 and a decay of about 0.67.
  const float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (speed + omega * change) * dt;
  speed = (speed - omega * temp) * decay;
  float out = target + (change + temp) * decay;
  // Once past the target the value lands on it and loses its speed, so the spring does not swing
  // to the other side.
  if ((target - current > 0) == (out > target)) {
    out = target;
    speed = 0;
  }
  return out;
}

constexpr float kStopSpeed = 1;  // units per second: slower than this is standing still

}  // namespace

void ScrollRect::Configure(const Properties& p) {
  content = p.GetString("content", content);
  horizontal = p.GetBool("horizontal", horizontal);
  vertical = p.GetBool("vertical", vertical);
  // An unknown name is logged and leaves the current movement type in place.
  if (p.Has("movementType")) {
    const std::string m = p.GetString("movementType");
    if (m == "unrestricted")
      movementType = Movement::Unrestricted;
    else if (m == "elastic")
      movementType = Movement::Elastic;
    else if (m == "clamped")
      movementType = Movement::Clamped;
    else
      Log::Warn(p.Where() + ": movementType \"" + m + "\" is not unrestricted, elastic or clamped");
  }
  elasticity = p.GetFloat("elasticity", elasticity);
  inertia = p.GetBool("inertia", inertia);
  // Kept within 0..1 because Step raises it to the power dt; above 1 a glide would speed up.
  decelerationRate = Clamp01(p.GetFloat("decelerationRate", decelerationRate));
  clip = p.GetBool("clip", clip);
}

// Dropping the previous position keeps a move made while disabled from counting as drag speed
// later.
void ScrollRect::OnDisable() {
  dragging_ = false;
  havePrevious_ = false;
  velocity = {};
}

UiRect* ScrollRect::viewRect() const {
  return HasOwner() ? gameObject().GetComponent<UiRect>() : nullptr;
}

// Looked up afresh on each call, so a changed path or child takes effect at once. A non-null
// result also means there is an owner, which callers rely on when they use gameObject().
UiRect* ScrollRect::contentRect() const {
  if (!HasOwner()) return nullptr;
  const Transform& t = gameObject().transform();
  const Transform* c = content.empty() ? t.GetChild(0) : t.Find(content);
  return c ? c->gameObject().GetComponent<UiRect>() : nullptr;
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
  const UiRect* v = viewRect();
  if (!v) return {};
  return {v->rectMin(), v->rectMin() + v->rectSize()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
  const UiRect* c = contentRect();
  if (!c) return {};
  const Transform& me = gameObject().transform();
  const Transform& ct = c->transform();
  const Vec2 mn = c->rectMin(), sz = c->rectSize();
  const Vec2 corners[4] = {mn, {mn.x + sz.x, mn.y}, mn + sz, {mn.x, mn.y + sz.y}};
  // Starts inside out so that the first corner sets both ends.
  Bounds b{{1e30f, 1e30f}, {-1e30f, -1e30f}};
  for (const Vec2& k : corners) {
    const Vec2 p = me.InverseTransformPoint(ct.TransformPoint({k.x, k.y, 0})).xy();
    b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y)};
    b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y)};
  }
  // Content smaller than the box is treated as box-sized around its pivot.
  const Bounds view = ViewBounds();
  const Vec2 viewSize = view.max - view.min;
  for (int axis = 0; axis < 2; ++axis) {
    float& lo = axis == 0 ? b.min.x : b.min.y;
    float& hi = axis == 0 ? b.max.x : b.max.y;
    const float vs = axis == 0 ? viewSize.x : viewSize.y;
    const float piv = axis == 0 ? c->pivot.x : c->pivot.y;
    // For a view of 100, content of 60 and pivot 0.5, the excess of 40 adds 20 at each end. Offset
    // then has no gap to close while the content rests in place.
    const float excess = vs - (hi - lo);
    if (excess > 0) {
      lo -= excess * piv;
      hi += excess * (1 - piv);
    }
  }
  return b;
}

// The move that would bring content, shifted by `delta`, back over the view; zero when it already
// covers it. With a view of 0..100, content at 20..220 gives -20 and content at -150..50 gives 50.
// The small tolerance stops rounding from keeping the spring awake.
Vec2 ScrollRect::Offset(const Bounds& view, const Bounds& c, Vec2 delta) const {
  Vec2 off;
  if (movementType == Movement::Unrestricted) return off;
  auto axis = [](float vmin, float vmax, float cmin, float cmax) {
    const float minOff = vmin - cmin, maxOff = vmax - cmax;
    if (minOff < -0.001f) return minOff;
    if (maxOff > 0.001f) return maxOff;
    return 0.0f;
  };
  if (horizontal) off.x = axis(view.min.x, view.max.x, c.min.x + delta.x, c.max.x + delta.x);
  if (vertical) off.y = axis(view.min.y, view.max.y, c.min.y + delta.y, c.max.y + delta.y);
  return off;
}

Vec2 ScrollRect::ToContentUnits(Vec2 d) const {
  // Deltas measured in the box's units, applied in the content parent's units.
  const UiRect* c = contentRect();
  const Transform* parent = c ? c->transform().parent() : nullptr;
  if (!parent) return d;
  const Vec3 a = gameObject().transform().lossyScale(), b = parent->lossyScale();
  // A box scale of 2 under a parent scale of 1 turns 10 into 20. An axis with zero scale passes
  // through unchanged instead of dividing by zero.
  return {b.x != 0 ? d.x * a.x / b.x : d.x, b.y != 0 ? d.y * a.y / b.y : d.y};
}

Vec2 ScrollRect::FromContentUnits(Vec2 d) const {
  const Vec2 unit = ToContentUnits({1, 1});
  return {unit.x != 0 ? d.x / unit.x : d.x, unit.y != 0 ? d.y / unit.y : d.y};
}

void ScrollRect::MoveContent(Vec2 anchored) {
  UiRect* c = contentRect();
  if (!c) return;
  // A locked axis keeps its present value, whatever the caller worked out for it.
  if (!horizontal) anchored.x = c->anchoredPosition.x;
  if (!vertical) anchored.y = c->anchoredPosition.y;
  if (anchored != c->anchoredPosition) c->SetAnchoredPosition(anchored);
}

Vec2 ScrollRect::normalizedPosition() const {
  const Bounds v = ViewBounds(), c = ContentBounds();
  auto axis = [](float vmin, float vmax, float cmin, float cmax) {
    const float hidden = (cmax - cmin) - (vmax - vmin);
    // With nothing hidden there is no range to divide by, so the answer is just one end or the
    // other.
    if (hidden <= 0.001f) return vmin > cmin ? 1.0f : 0.0f;
    return (vmin - cmin) / hidden;
  };
  return {axis(v.min.x, v.max.x, c.min.x, c.max.x), axis(v.min.y, v.max.y, c.min.y, c.max.y)};
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
  UiRect* cr = contentRect();
  if (!cr) return;
  const Bounds v = ViewBounds(), c = ContentBounds();
  Vec2 delta;
  const float hiddenX = (c.max.x - c.min.x) - (v.max.x - v.min.x);
  const float hiddenY = (c.max.y - c.min.y) - (v.max.y - v.min.y);
  // At position 0.5 with 100 hidden, the content's left edge belongs 50 left of the view's. An
  // axis with nothing hidden stays put.
  if (hiddenX > 0) delta.x = (v.min.x - position.x * hiddenX) - c.min.x;
  if (hiddenY > 0) delta.y = (v.min.y - position.y * hiddenY) - c.min.y;
  const Vec2 d = ToContentUnits(delta);
  const bool h = horizontal, vv = vertical;
  // MoveContent would otherwise hold a locked axis still; the flags are put back right after.
  horizontal = vertical = true;  // an explicit position moves both axes
  MoveContent(cr->anchoredPosition + d);
  horizontal = h;
  vertical = vv;
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
  SetNormalizedPosition({x, normalizedPosition().y});
}

void ScrollRect::BeginDrag(Vec2 localPoint) {
  UiRect* c = contentRect();
  if (!c) return;
  dragging_ = true;
  velocity = {};
  pointerStart_ = localPoint;
  contentStart_ = c->anchoredPosition;
}

void ScrollRect::Drag(Vec2 localPoint) {
  UiRect* c = contentRect();
  if (!dragging_ || !c) return;
  const Vec2 current = c->anchoredPosition;
  // Measured from the start of the drag, not the last event, so the rubber resistance is not
  // applied on top of itself.
  Vec2 target = contentStart_ + ToContentUnits(localPoint - pointerStart_);
  if (!horizontal) target.x = current.x;
  if (!vertical) target.y = current.y;
  const Bounds view = ViewBounds();
  // Tests the position about to be taken, before anything moves.
  const Vec2 off = Offset(view, ContentBounds(), FromContentUnits(target - current));
  if (movementType == Movement::Clamped) {
    target = target + ToContentUnits(off);
  } else if (movementType == Movement::Elastic) {
    const Vec2 viewSize = view.max - view.min;
    Vec2 pull;
    // Takes back only part of the overshoot: 20 past the end of a view of 100 gives off = -20 and
    // a pull of about -10.1, leaving 9.9 showing.
    if (off.x != 0) pull.x = off.x - RubberDelta(off.x, viewSize.x);
    if (off.y != 0) pull.y = off.y - RubberDelta(off.y, viewSize.y);
    target = target + ToContentUnits(pull);
  }
  MoveContent(target);
}

void ScrollRect::EndDrag() {
  // The velocity is kept, as Step glides on with it.
  dragging_ = false;
}

void ScrollRect::Step(float dt) {
  UiRect* c = contentRect();
  // A zero dt must stop here, since the drag speed below divides by it.
  if (!c || dt <= 0) return;
  const Bounds view = ViewBounds();
  const Vec2 off = Offset(view, ContentBounds(), {});
  if (!dragging_ && (off != Vec2{} || velocity != Vec2{})) {
    Vec2 pos = c->anchoredPosition;
    const Vec2 offC = ToContentUnits(off);
    for (int axis = 0; axis < 2; ++axis) {
      if (!(axis == 0 ? horizontal : vertical)) continue;
      float& p = axis == 0 ? pos.x : pos.y;
      float& v = axis == 0 ? velocity.x : velocity.y;
      const float o = axis == 0 ? offC.x : offC.y;
      if (movementType == Movement::Elastic && o != 0) {
        // The spring starts from the glide's speed and writes its own back into velocity, so the
        // motion carries over between frames.
        p = SmoothDamp(p, p + o, v, elasticity, dt);
        if (std::fabs(v) < kStopSpeed) v = 0;
      } else if (inertia) {
        // The power of dt makes the slowdown independent of frame rate: at 0.135, a speed of 1000
        // falls to 135 after one second.
        v *= std::pow(decelerationRate, dt);
        if (std::fabs(v) < kStopSpeed) v = 0;
        p += v * dt;
      } else {
        v = 0;
      }
    }
    MoveContent(pos);
    if (movementType == Movement::Clamped) {
      // Measured again after the move, because `off` describes the position before it.
      const Vec2 back = Offset(view, ContentBounds(), {});
      if (back != Vec2{}) MoveContent(c->anchoredPosition + ToContentUnits(back));
    }
  }
  if (dragging_ && inertia && havePrevious_) {
    const Vec2 now = (c->anchoredPosition - previous_) * (1 / dt);
    // Blends the new speed in gradually, about 16% at dt 0.016, so one jerky frame does not decide
    // the glide.
    const float k = std::min(1.0f, dt * 10);
    velocity = velocity + (now - velocity) * k;
  }
  previous_ = c->anchoredPosition;
  havePrevious_ = true;
}

void ScrollRect::BeginDraw(DrawContext& ctx) {
  pushedClip_ = false;
  const UiRect* v = viewRect();
  const CanvasScope* canvas = ctx.canvas();
  if (!clip || !v || !canvas) return;
  const Affine2 m = canvas->worldToScreen * DrawContext::LocalToWorld(transform());
  const Vec2 mn = v->rectMin(), mx = v->rectMin() + v->rectSize();
  const Vec2 a = m.Apply(mn), b = m.Apply(mx);
  // The corners are sorted because the transform may flip an axis.
  ctx.PushClip({std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  pushedClip_ = true;
}

void ScrollRect::EndDraw(DrawContext& ctx) {
  // Pops only what BeginDraw pushed, keeping the clip stack balanced when it returned early.
  if (pushedClip_) ctx.PopClip();
  pushedClip_ = false;
}

}  // namespace ht
