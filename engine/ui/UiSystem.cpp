#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/render/DrawContext.h"
#include "engine/render/View.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiRect.h"

namespace ht {

void UiSystem::Step() {
  if (Runtime* rt = Runtime::CurrentOrNull()) Step(*rt);
}

void UiSystem::Step(Runtime& runtime) {
  InputState& input = runtime.input();
  if (releaseFrame_) {
    input.uiSelected = false;
    releaseFrame_ = false;
  }
  Collect(runtime);
  if (pressed_ && !Valid(pressed_, pressedId_)) pressed_ = nullptr;
  if (dragCandidate_ && !Valid(dragCandidate_, dragId_)) {
    dragCandidate_ = nullptr;
    dragging_ = false;
  }
  if (selected_ && !Valid(selected_, selectedId_)) selected_ = nullptr;

  const Vec2 p = input.pointerPosition();
  if (input.pointerDown())
    Press(p);
  else if (input.pointerHeld())
    Hold(p);
  if (input.pointerUp()) Release(p);
  if (pressed_ || dragCandidate_) input.uiSelected = true;

  const float dt = runtime.clock().unscaledDeltaTime();
  for (ScrollRect* s : scrolls_) s->Step(dt);
  for (Button* b : buttons_) {
    if (b != pressed_) b->SetPointer(false, false);
    b->RefreshLook();
  }
}

void UiSystem::Collect(Runtime& runtime) {
  runtime_ = &runtime;
  targets_.clear();
  clips_.clear();
  buttons_.clear();
  scrolls_.clear();
  sequence_ = 0;
  const View view = View::Of(runtime);
  std::vector<Canvas*> canvases = runtime.FindObjectsOfType<Canvas>();
  for (Canvas* c : canvases) {
    if (!c->isActiveAndEnabled()) continue;
    c->Layout(view);
    CollectUnder(c->gameObject(), *c, -1);
  }
  std::stable_sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
}

void UiSystem::CollectUnder(GameObject& o, Canvas& canvas, int clip) {
  if (!o.activeInHierarchy() || o.IsDestroyed()) return;
  if (&o != &canvas.gameObject() && o.GetComponent<Canvas>()) return;  // its own root
  UiRect* rect = o.GetComponent<UiRect>();
  bool hittable = false;
  for (const auto& b : o.behaviours()) {
    if (!b->isActiveAndEnabled()) continue;
    if (auto* g = ComponentCast<Graphic>(b.get()); g && g->raycastTarget) hittable = true;
    if (auto* bt = ComponentCast<Button>(b.get())) {
      buttons_.push_back(bt);
      hittable = true;
    }
    if (auto* s = ComponentCast<ScrollRect>(b.get())) {
      scrolls_.push_back(s);
      hittable = true;
    }
  }
  if (hittable && rect)
    targets_.push_back(
        {&o, rect, &canvas, clip, canvas.sortingLayerIndex(), canvas.sortingOrder, sequence_++});
  ScrollRect* s = o.GetComponent<ScrollRect>();
  if (s && s->isActiveAndEnabled() && s->clip && rect) {
    const Affine2 m = canvas.WorldToScreen() * DrawContext::LocalToWorld(o.transform());
    const Vec2 a = m.Apply(rect->rectMin()), b = m.Apply(rect->rectMin() + rect->rectSize());
    ScreenRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (clip >= 0) r = r.Intersect(clips_[static_cast<size_t>(clip)]);
    clips_.push_back(r);
    clip = static_cast<int>(clips_.size()) - 1;
  }
  for (const auto& c : o.children()) CollectUnder(*c, canvas, clip);
}

GameObject* UiSystem::HitTest(Vec2 screen) const {
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    const Target& t = *it;
    if (t.clip >= 0 && !clips_[static_cast<size_t>(t.clip)].Contains(screen)) continue;
    const Vec2 world = t.canvas->ScreenToWorld(screen);
    const Vec3 local = t.object->transform().InverseTransformPoint({world.x, world.y, 0});
    if (t.rect->ContainsLocal(local.xy())) return t.object;
  }
  return nullptr;
}

Button* UiSystem::ButtonAt(Vec2 p) const {
  for (GameObject* o = HitTest(p); o; o = o->parent()) {
    if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

Vec2 UiSystem::LocalPoint(const ScrollRect& s, Vec2 screen) const {
  const Canvas* canvas = Canvas::Of(s.gameObject());
  const Vec2 world = canvas ? canvas->ScreenToWorld(screen) : screen;
  return s.transform().InverseTransformPoint({world.x, world.y, 0}).xy();
}

void UiSystem::Press(Vec2 p) {
  CancelPress();
  dragCandidate_ = nullptr;
  dragging_ = false;
  selected_ = nullptr;  // a press anywhere else deselects, as on a touch screen
  GameObject* hit = HitTest(p);
  bool buttonSeen = false;
  for (GameObject* o = hit; o; o = o->parent()) {
    Button* b = o->GetComponent<Button>();
    if (!buttonSeen && b && b->isActiveAndEnabled()) {
      buttonSeen = true;  // the nearest button takes the press, or swallows it
      if (b->interactable) {
        pressed_ = b;
        pressedId_ = o->id();
        selected_ = b;
        selectedId_ = o->id();
        b->SetPointer(true, true);
      }
    }
    ScrollRect* s = o->GetComponent<ScrollRect>();
    if (s && s->isActiveAndEnabled()) {
      dragCandidate_ = s;
      dragId_ = o->id();
      s->StopMovement();
      break;
    }
    if (o->GetComponent<Canvas>()) break;
  }
  pressAt_ = p;
  const Canvas* canvas = hit ? Canvas::Of(*hit) : nullptr;
  pressScale_ = canvas ? canvas->scaleFactor() : 1;
}

void UiSystem::Hold(Vec2 p) {
  if (pressed_) {
    if (!pressed_->interactable || !pressed_->isActiveAndEnabled())
      CancelPress();
    else
      pressed_->SetPointer(true, ButtonAt(p) == pressed_);
  }
  if (dragCandidate_ && !dragging_ && (p - pressAt_).Length() > kDragThreshold * pressScale_) {
    CancelPress();
    dragging_ = true;
    dragCandidate_->BeginDrag(LocalPoint(*dragCandidate_, p));
  }
  if (dragging_ && dragCandidate_) dragCandidate_->Drag(LocalPoint(*dragCandidate_, p));
}

void UiSystem::Release(Vec2 p) {
  if (pressed_) {
    Button* b = pressed_;
    const bool click = b->interactable && b->isActiveAndEnabled() && ButtonAt(p) == b;
    CancelPress();
    if (click) b->Click();
  }
  if (dragging_ && dragCandidate_) {
    dragCandidate_->Drag(LocalPoint(*dragCandidate_, p));
    dragCandidate_->EndDrag();
  }
  dragCandidate_ = nullptr;
  dragging_ = false;
  // The release frame still belongs to the interface; the flag drops in the next one.
  if (runtime_->input().uiSelected) releaseFrame_ = true;
}

void UiSystem::CancelPress() {
  if (pressed_) pressed_->SetPointer(false, false);
  pressed_ = nullptr;
}

bool UiSystem::Valid(const Button* b, uint64_t id) const {
  return std::find(buttons_.begin(), buttons_.end(), b) != buttons_.end() &&
         b->gameObject().id() == id;
}

bool UiSystem::Valid(const ScrollRect* s, uint64_t id) const {
  return std::find(scrolls_.begin(), scrolls_.end(), s) != scrolls_.end() &&
         s->gameObject().id() == id;
}

GameObject* UiSystem::currentSelectedGameObject() const {
  if (!selected_ || !Valid(selected_, selectedId_)) return nullptr;
  return &selected_->gameObject();
}

}  // namespace ht
