/*
 * Turns the frame's pointer state into button clicks and scroll drags. Each step first brings flat
 * lists of canvases, graphics, buttons and scroll areas up to date with the object tree, lays the
 * canvases out and builds the sorted hit targets from them. Press, Hold and Release then work on
 * those targets and share the pressed button, the drag candidate and the selection. These are raw
 * pointers kept across frames, each with its object's id, and are checked against the fresh lists
 * before the pointer is handled.
 */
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
  // Runs before the pointer is handled, so a press in this same frame can set the flag again
  // below.
  if (releaseFrame_) {
    input.uiSelected = false;
    releaseFrame_ = false;
  }
  Collect(runtime);
  // The checks need the lists Collect has just refreshed. A pointer that fails is only cleared,
  // without a last SetPointer, because its widget may no longer exist.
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
  // Tested apart from down and held, so a touch that starts and ends within one frame runs both
  // Press and Release.
  if (input.pointerUp()) Release(p);
  if (pressed_ || dragCandidate_) input.uiSelected = true;

  const float dt = runtime.clock().unscaledDeltaTime();
  for (ScrollRect* s : scrolls_) s->Step(dt);
  for (Button* b : buttons_) {
    // The pressed button keeps the state Press or Hold gave it; the others are reset before their
    // look is refreshed.
    if (b != pressed_) b->SetPointer(false, false);
    b->RefreshLook();
  }
}

void UiSystem::Collect(Runtime& runtime) {
  runtime_ = &runtime;
  // The runtime is compared too, since two runtimes may carry the same version number. Layout
  // still runs every frame, and before BuildTargets, which reads the boxes it leaves.
  if (gatheredFor_ != &runtime || gatheredVersion_ != runtime.interfaceVersion()) Gather(runtime);
  const View view = View::Of(runtime);
  for (Canvas* c : canvases_) c->Layout(view);
  BuildTargets();
}

void UiSystem::Gather(Runtime& runtime) {
  gatheredFor_ = &runtime;
  gatheredVersion_ = runtime.interfaceVersion();
  ++gathers_;
  canvases_.clear();
  candidates_.clear();
  graphics_.clear();
  scrollNodes_.clear();
  buttons_.clear();
  scrolls_.clear();
  for (const auto& r : runtime.roots())
    if (!r->IsDestroyed()) FindCanvases(*r);
  // Canvas by canvas and parents before children: this order becomes the targets' sequence, the
  // last tie-break in drawing order.
  for (uint32_t i = 0; i < canvases_.size(); ++i) GatherUnder(canvases_[i]->gameObject(), i, -1);
}

void UiSystem::FindCanvases(GameObject& o) {
  if (!o.activeInHierarchy()) return;
  if (o.canvasesHere() > 0) {
    // One canvas per object: a second one on the same object would lay the same tree out
    // again (the scene loader refuses it; code that adds one gets the first only).
    for (const auto& b : o.behaviours())
      if (auto* c = ComponentCast<Canvas>(b.get()); c && c->isActiveAndEnabled()) {
        canvases_.push_back(c);
        break;
      }
  }
  // The counts of canvases here and below prune whole branches, so the walk enters only those that
  // hold one.
  if (o.canvasesBelow() == 0) return;
  for (const auto& c : o.children())
    if (c->canvasesHere() > 0 || c->canvasesBelow() > 0) FindCanvases(*c);
}

void UiSystem::GatherUnder(GameObject& o, uint32_t canvas, int scroll) {
  if (!o.activeInHierarchy() || o.IsDestroyed()) return;
  // A nested canvas is gathered from its own entry in canvases_; going on here would list its
  // widgets twice.
  if (&o != &canvases_[canvas]->gameObject() && o.GetComponent<Canvas>()) return;  // its own root
  UiRect* rect = o.GetComponent<UiRect>();
  bool always = false;
  // Children are visited only after this loop, so one object's graphics lie side by side: with 5
  // already listed and 2 added, its range is 5 up to, not including, 7.
  const auto graphicsBegin = static_cast<uint32_t>(graphics_.size());
  for (const auto& b : o.behaviours()) {
    if (!b->isActiveAndEnabled()) continue;
    if (auto* g = ComponentCast<Graphic>(b.get())) graphics_.push_back(g);
    if (auto* bt = ComponentCast<Button>(b.get())) {
      buttons_.push_back(bt);
      always = true;
    }
    if (auto* s = ComponentCast<ScrollRect>(b.get())) {
      scrolls_.push_back(s);
      always = true;
    }
  }
  const auto graphicsEnd = static_cast<uint32_t>(graphics_.size());
  if (rect && (always || graphicsEnd > graphicsBegin))
    candidates_.push_back({&o, rect, canvas, scroll, always, graphicsBegin, graphicsEnd});
  // Comes after the candidate is stored, so a scroll area is itself clipped by the area around it,
  // and only its children by its own box.
  ScrollRect* s = o.GetComponent<ScrollRect>();
  if (s && s->isActiveAndEnabled() && rect) {
    scrollNodes_.push_back({s, rect, canvas, scroll});
    scroll = static_cast<int>(scrollNodes_.size()) - 1;
  }
  for (const auto& c : o.children()) GatherUnder(*c, canvas, scroll);
}

void UiSystem::BuildTargets() {
  // Clips as the boxes stand after this frame's layout; a scroll area whose `clip` is off
  // passes its parent's on.
  clips_.clear();
  scrollClips_.assign(scrollNodes_.size(), -1);
  // Parents were gathered before their children, so an outer area's clip is already known when an
  // inner one asks for it.
  for (size_t i = 0; i < scrollNodes_.size(); ++i) {
    const ScrollNode& n = scrollNodes_[i];
    const int outer = n.parent >= 0 ? scrollClips_[static_cast<size_t>(n.parent)] : -1;
    if (!n.scroll->clip) {
      scrollClips_[i] = outer;
      continue;
    }
    const Canvas& canvas = *canvases_[n.canvas];
    const Affine2 m =
        canvas.WorldToScreen() * DrawContext::LocalToWorld(n.scroll->gameObject().transform());
    const Vec2 a = m.Apply(n.rect->rectMin()), b = m.Apply(n.rect->rectMin() + n.rect->rectSize());
    // Min and max put the corners in order, whichever way the transform flips the axes.
    ScreenRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (outer >= 0) r = r.Intersect(clips_[static_cast<size_t>(outer)]);
    clips_.push_back(r);
    scrollClips_[i] = static_cast<int>(clips_.size()) - 1;
  }
  targets_.clear();
  uint32_t sequence = 0;
  // The raycastTarget flags are read anew each frame, so switching one needs no new gathering.
  for (const Candidate& c : candidates_) {
    bool hittable = c.always;
    for (uint32_t g = c.graphicsBegin; g < c.graphicsEnd && !hittable; ++g)
      hittable = graphics_[g]->raycastTarget;
    if (!hittable) continue;
    Canvas& canvas = *canvases_[c.canvas];
    const int clip = c.scroll >= 0 ? scrollClips_[static_cast<size_t>(c.scroll)] : -1;
    targets_.push_back({c.object, c.rect, &canvas, clip, canvas.sortingLayerIndex(),
                        canvas.sortingOrder, sequence++});
  }
  // Layer outranks order, and order outranks tree position: layer 1 with order 0 lies above layer
  // 0 with order 5.
  std::stable_sort(targets_.begin(), targets_.end(), [](const Target& a, const Target& b) {
    if (a.layer != b.layer) return a.layer < b.layer;
    if (a.order != b.order) return a.order < b.order;
    return a.sequence < b.sequence;
  });
}

GameObject* UiSystem::HitTest(Vec2 screen) const {
  // Targets are in drawing order, so walking backwards meets the topmost first, and the first box
  // that holds the point hides what lies beneath.
  for (auto it = targets_.rbegin(); it != targets_.rend(); ++it) {
    const Target& t = *it;
    if (t.clip >= 0 && !clips_[static_cast<size_t>(t.clip)].Contains(screen)) continue;
    const Vec2 world = t.canvas->ScreenToWorld(screen);
    const Vec3 local = t.object->transform().InverseTransformPoint({world.x, world.y, 0});
    if (t.rect->ContainsLocal(local.xy())) return t.object;
  }
  return nullptr;
}

// Climbs from the topmost hit to the nearest enabled button, so a press on a button's label finds
// the button. The canvas test comes second, so a button on the canvas object itself still counts.
Button* UiSystem::ButtonAt(Vec2 p) const {
  for (GameObject* o = HitTest(p); o; o = o->parent()) {
    if (Button* b = o->GetComponent<Button>(); b && b->isActiveAndEnabled()) return b;
    if (o->GetComponent<Canvas>()) break;
  }
  return nullptr;
}

// Drag points are given in the scroll area's own local units; without a canvas the screen point is
// taken as the world point.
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
  // One climb finds both the button and the scroll area. It ends at the first enabled scroll area,
  // so a button further out than that is not pressed.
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
  // Kept from the press so the threshold is in screen pixels: at a scale of 2 the pointer must
  // move more than 20.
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
    // Once the drag starts the press is dropped, so the release cannot click the button as well.
    CancelPress();
    dragging_ = true;
    dragCandidate_->BeginDrag(LocalPoint(*dragCandidate_, p));
  }
  if (dragging_ && dragCandidate_) dragCandidate_->Drag(LocalPoint(*dragCandidate_, p));
}

void UiSystem::Release(Vec2 p) {
  if (pressed_) {
    Button* b = pressed_;
    // Decided before CancelPress clears pressed_, while Click runs after it, so the click's
    // handlers find no press in progress.
    const bool click = b->interactable && b->isActiveAndEnabled() && ButtonAt(p) == b;
    CancelPress();
    if (click) b->Click();
  }
  if (dragging_ && dragCandidate_) {
    // The last move is applied before the drag ends, as Hold may not have run in this frame.
    dragCandidate_->Drag(LocalPoint(*dragCandidate_, p));
    dragCandidate_->EndDrag();
  }
  dragCandidate_ = nullptr;
  dragging_ = false;
  // The release frame still belongs to the interface; the flag drops in the next one.
  if (runtime_->input().uiSelected) releaseFrame_ = true;
}

// Leaves selected_ alone: the selection outlives the press.
void UiSystem::CancelPress() {
  if (pressed_) pressed_->SetPointer(false, false);
  pressed_ = nullptr;
}

bool UiSystem::Valid(const Button* b, uint64_t id) const {
  // The search compares addresses only, so b is dereferenced only once it is found in the list.
  // The id then tells apart a new button that landed at the old address.
  return std::find(buttons_.begin(), buttons_.end(), b) != buttons_.end() &&
         b->gameObject().id() == id;
}

bool UiSystem::Valid(const ScrollRect* s, uint64_t id) const {
  return std::find(scrolls_.begin(), scrolls_.end(), s) != scrolls_.end() &&
         s->gameObject().id() == id;
}

GameObject* UiSystem::currentSelectedGameObject() const {
  // Checked again here because callers may ask outside Step.
  if (!selected_ || !Valid(selected_, selectedId_)) return nullptr;
  return &selected_->gameObject();
}

}  // namespace ht
