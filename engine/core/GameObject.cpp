/*
 * Owns a tree of objects with their behaviours and decides when the behaviours' life cycle hooks
 * run. Attaching, adding and SetActive lead to RefreshActive, which works out the effective active
 * state from the parent down and calls ActivateBehaviour or DeactivateBehaviour on a change. While
 * the runtime has a batch open, those paths record the change but run no hooks. Hooks may change
 * the tree as it is being walked, so the flags are set before each hook and checked again after
 * it. Canvas counts and layout marks are kept up to date along the parent chain.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace ht {

GameObject::GameObject(std::string n) : name(std::move(n)) {}

// Children go first so no behaviour outlives the parent it may point at.
GameObject::~GameObject() {
  // No hook is called from here: OnDisable and OnDestroy come from NotifyDestroy, which has to run
  // earlier for behaviours to hear of their end.
  children_.clear();
  behaviours_.clear();
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A grid counts its shown children; a hidden box shown again is laid out before it shows.
  MarkLayoutDirty();
  if (parent_) parent_->MarkLayoutDirty();
  NoteInterfaceChange();
  if (!runtime_ || runtime_->batchOpen()) return;
  // A root has no parent to ask, so its parent side counts as active.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
  const bool now = activeSelf_ && parentActive && runtime_ != nullptr && !pendingDestroy_;
  if (now == activeInHierarchy_) {
    // Children may still differ (a newly attached subtree); walk them while active.
    if (now)
      for (GameObject* c : ChildrenSnapshot())
        if (c->parent_ == this) c->RefreshActive(true);
    return;
  }
  activeInHierarchy_ = now;
  if (runtime_) runtime_->UpdatesChanged();
  if (now) {
    // Index loops: a hook may add behaviours or children.
    for (size_t i = 0; i < behaviours_.size() && activeInHierarchy_; ++i)
      ActivateBehaviour(*behaviours_[i]);
  } else {
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      DeactivateBehaviour(*behaviours_[i]);
      // This covers disabled behaviours as well, since they can own routines too.
      runtime_->routines().StopAll(behaviours_[i].get());
    }
  }
  for (GameObject* c : ChildrenSnapshot())
    if (c->parent_ == this) c->RefreshActive(activeInHierarchy_);
}

std::vector<GameObject*> GameObject::ChildrenSnapshot() const {
  std::vector<GameObject*> out;
  out.reserve(children_.size());
  for (const auto& c : children_) out.push_back(c.get());
  return out;
}

void GameObject::ActivateBehaviour(Behaviour& b) {
  if (b.destroyed_ || !activeInHierarchy_) return;
  if (!b.awoken_) {
    // Set first so nested calls do not repeat Awake. If a disabled behaviour enables itself in
    // Awake, SetEnabled comes back here, runs OnEnable and sets enableCalled_; the outer call then
    // skips OnEnable.
    b.awoken_ = true;
    b.Guarded("Awake", [&] { b.Awake(); });
    if (!activeInHierarchy_ || b.destroyed_) return;
  }
  if (b.enabled_ && !b.enableCalled_) {
    b.enableCalled_ = true;
    b.Guarded("OnEnable", [&] { b.OnEnable(); });
    // OnEnable may already have led to Start through StartIfDue, and a behaviour enabled again
    // later has had its Start.
    if (!b.started_) runtime_->QueueStart(b);
  }
}

void GameObject::DeactivateBehaviour(Behaviour& b) {
  // Pairs each OnDisable with an earlier OnEnable: a behaviour that was never enabled while active
  // gets neither.
  if (!b.enableCalled_) return;
  b.enableCalled_ = false;
  b.Guarded("OnDisable", [&] { b.OnDisable(); });
}

void GameObject::AttachTo(Runtime* runtime, bool awaken) {
  runtime_ = runtime;
  // Zero means no id yet; an object keeps its first id when it is attached again.
  if (runtime && id_ == 0) id_ = runtime->NextObjectId();
  // Children are attached without waking them, so the whole subtree has its runtime and ids before
  // the first Awake runs. The single RefreshActive at the top then wakes it from the parent down.
  for (auto& c : children_) c->AttachTo(runtime, false);
  if (awaken && runtime) RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::NotifyDestroy() {
  const bool wasActive = activeInHierarchy_;
  // Cleared before any hook, so OnDisable and OnDestroy already see an inactive object:
  // StartCoroutine refuses and ActivateBehaviour returns at once. The old value is kept to decide
  // whether OnDisable is due.
  activeInHierarchy_ = false;
  if (runtime_) runtime_->UpdatesChanged();
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour& b = *behaviours_[i];
    if (b.destroyed_) continue;
    if (wasActive) DeactivateBehaviour(b);
    b.destroyed_ = true;
    if (b.awoken_) b.Guarded("OnDestroy", [&] { b.OnDestroy(); });
    if (runtime_) {
      // Done after OnDestroy so that a delayed call queued by that hook is cancelled as well.
      runtime_->routines().StopAll(&b);
      runtime_->delayedCalls().Cancel(&b);
    }
  }
  for (GameObject* c : ChildrenSnapshot())
    if (c->parent_ == this) {
      // Keeps RefreshActive from making the child active again if a hook touches it.
      c->pendingDestroy_ = true;
      c->NotifyDestroy();
    }
}

GameObject* GameObject::Find(std::string_view path) const {
  Transform* t = transform_.Find(path);
  return t ? &t->gameObject() : nullptr;
}

GameObject& GameObject::AddChild(std::unique_ptr<GameObject> child) {
  GameObject& c = *child;
  c.parent_ = this;
  children_.push_back(std::move(child));
  // The child brings its whole count: one canvas of its own and two below add 3 here and to every
  // ancestor.
  AddCanvasesBelow(c.canvasesHere_ + c.canvasesBelow_);
  // The parent needs its own mark: a child marked while detached already has `below` set, so its
  // walk would stop before reaching the new parent.
  MarkLayoutDirty();
  c.MarkLayoutDirty();
  if (runtime_) {
    runtime_->StructureChanged();
    c.AttachTo(runtime_, !runtime_->batchOpen());
    c.NoteInterfaceChange();
  }
  return c;
}

Behaviour& GameObject::AddBehaviour(std::unique_ptr<Behaviour> behaviour) {
  Behaviour& b = *behaviour;
  b.owner_ = this;
  behaviours_.push_back(std::move(behaviour));
  if (runtime_) runtime_->UpdatesChanged();
  if (b.RootsInterface()) {
    ++canvasesHere_;
    if (parent_) parent_->AddCanvasesBelow(1);
  }
  MarkLayoutDirty();
  if (parent_) parent_->MarkLayoutDirty();
  NoteInterfaceChange();
  if (runtime_ && activeInHierarchy_ && !runtime_->batchOpen()) ActivateBehaviour(b);
  return b;
}

void GameObject::MarkLayoutDirty() {
  layout_.dirty = true;
  // Stops at the first object already marked, relying on its ancestors being marked too. With A
  // over B over C, marking C sets all three; marking another child of B afterwards sets only that
  // child.
  for (GameObject* o = this; o && !o->layout_.below; o = o->parent_) o->layout_.below = true;
}

void GameObject::AddCanvasesBelow(int n) {
  if (n == 0) return;
  for (GameObject* o = this; o; o = o->parent_) o->canvasesBelow_ += n;
}

bool GameObject::TouchesInterface() const {
  if (canvasesBelow_ > 0) return true;
  for (const GameObject* o = this; o; o = o->parent_)
    if (o->canvasesHere_ > 0) return true;
  return false;
}

void GameObject::NoteInterfaceChange() const {
  if (runtime_ && TouchesInterface()) runtime_->InterfaceChanged();
}

bool GameObject::SendMessage(std::string_view operation, const MessageArg& arg) {
  bool handled = false;
  // Only active, awake behaviours hear it; checked per receiver, as a handler may
  // deactivate the object on the way.
  for (size_t i = 0; i < behaviours_.size() && activeInHierarchy_; ++i) {
    Behaviour& b = *behaviours_[i];
    if (b.awoken_ && !b.destroyed_ && b.CallOperation(operation, arg)) handled = true;
  }
  return handled;
}

// The copy has no runtime, id or parent and stays inactive until it is attached. Behaviours and
// children are put in directly instead of through AddBehaviour and AddChild, so the owner, parent
// and canvas counts are set by hand; each child is complete, counts included, before its parent
// adds them up.
std::unique_ptr<GameObject> GameObject::Clone() const {
  auto copy = std::make_unique<GameObject>(name);
  copy->tag = tag;
  copy->layer = layer;
  copy->activeSelf_ = activeSelf_;
  copy->transform_.localPosition_ = transform_.localPosition_;
  copy->transform_.localRotation_ = transform_.localRotation_;
  copy->transform_.localScale_ = transform_.localScale_;
  for (const auto& b : behaviours_) {
    std::unique_ptr<Behaviour> nb = b->Clone();
    nb->owner_ = copy.get();
    if (nb->RootsInterface()) ++copy->canvasesHere_;
    copy->behaviours_.push_back(std::move(nb));
  }
  for (const auto& c : children_) {
    std::unique_ptr<GameObject> cc = c->Clone();
    cc->parent_ = copy.get();
    copy->canvasesBelow_ += cc->canvasesHere_ + cc->canvasesBelow_;
    copy->children_.push_back(std::move(cc));
  }
  return copy;
}

}  // namespace ht
