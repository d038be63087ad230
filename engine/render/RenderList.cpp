/*
 * Builds the frame's sorted list of draw items. Build clears the old content, stores the view,
 * walks the active object trees so that their behaviours add items through a DrawContext, then
 * sorts. Only the items are reordered; they refer to vertices, texts and clips by index, so those
 * arrays must stay in the order they were filled.
 */
#include "engine/render/RenderList.h"

#include <algorithm>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/DrawContext.h"
#include "engine/render/Drawable.h"

namespace ht {

ScreenRect ScreenRect::Intersect(const ScreenRect& o) const {
  ScreenRect r{std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  // Rectangles that do not meet collapse to zero size instead of inverting: x ranges 0..2 and 5..8
  // give 5..5.
  if (r.x1 < r.x0) r.x1 = r.x0;
  if (r.y1 < r.y0) r.y1 = r.y0;
  return r;
}

void RenderList::Clear() {
  vertices.clear();
  indices.clear();
  items.clear();
  texts.clear();
  clips.clear();
}

bool RenderList::SameAs(const RenderList& o) const {
  return view == o.view && items == o.items && indices == o.indices && vertices == o.vertices &&
         texts == o.texts && clips == o.clips;
}

namespace {

void Walk(GameObject& o, DrawContext& ctx) {
  if (!o.activeInHierarchy() || o.IsDestroyed()) return;
  // Scopes are looked up once: behaviours cannot change while the list is built.
  DrawScope* scopes[4];
  int scopeCount = 0;
  // All scopes open before any drawable of the object draws, whatever the order of its behaviours,
  // and close in reverse after the children. A scope beyond the fourth gets neither call, so the
  // begin and end calls stay paired.
  for (const auto& b : o.behaviours()) {
    if (!b->isActiveAndEnabled()) continue;
    if (auto* s = dynamic_cast<DrawScope*>(b.get()); s && scopeCount < 4) {
      s->BeginDraw(ctx);
      scopes[scopeCount++] = s;
    }
  }
  for (const auto& b : o.behaviours())
    if (b->isActiveAndEnabled())
      if (auto* d = dynamic_cast<Drawable*>(b.get())) d->Draw(ctx);
  for (const auto& c : o.children()) Walk(*c, ctx);
  while (scopeCount > 0) scopes[--scopeCount]->EndDraw(ctx);
}

}  // namespace

void RenderList::Build(Runtime& runtime, const View& v) {
  Clear();
  view = v;
  DrawContext ctx(*this, view);
  ctx.SetTime(runtime.clock().time());
  for (size_t i = 0; i < runtime.roots().size(); ++i) Walk(*runtime.roots()[i], ctx);
  std::sort(items.begin(), items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    // Larger depth sorts first, so 5 is drawn before 2. The sequence then settles ties, because
    // std::sort may reorder equal items.
    if (a.depth != b.depth) return a.depth > b.depth;
    return a.sequence < b.sequence;
  });
}

}  // namespace ht
