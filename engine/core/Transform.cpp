/*
 * Works out an object's world placement from its local values and rewires the object tree. World
 * reads climb the parent chain on each call and store nothing, so their cost grows with depth.
 * World setters convert into the parent's space and go through the local setters, which drop a
 * bit-identical write and otherwise advance the shared stamp that ChangedSince compares.
 */
#include "engine/core/Transform.h"

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace ht {

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

int Transform::childCount() const {
  return static_cast<int>(owner_->children_.size());
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// Each step takes the first child of that name and never backtracks: if two children are called A
// and only the second holds B, "A/B" gives nullptr. An empty path also gives nullptr, not this
// transform.
Transform* Transform::Find(std::string_view path) const {
  const GameObject* at = owner_;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (const auto& c : at->children_)
      if (c->name == step) {
        next = c.get();
        break;
      }
    if (!next) return nullptr;
    at = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return at == owner_ ? nullptr : const_cast<Transform*>(&at->transform_);
}

// Scales, then rotates, then moves; InverseTransformPoint undoes these in reverse. With origin
// (10, 0), scale 2 and 180 degrees, local (1, 0) becomes (2, 0), then (-2, 0), then (8, 0).
Vec3 Transform::TransformPoint(Vec3 local) const {
  const Vec3 s = lossyScale();
  const Vec2 r = Rotate({local.x * s.x, local.y * s.y}, rotation());
  const Vec3 p = position();
  return {p.x + r.x, p.y + r.y, p.z + local.z * s.z};
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  const Vec3 s = lossyScale();
  const Vec3 p = position();
  const Vec2 r = Rotate({world.x - p.x, world.y - p.y}, -rotation());
  // A zero scale has no inverse; dividing by 1 instead keeps the result finite, though that axis
  // won't round-trip.
  auto safe = [](float v) { return v == 0 ? 1.0f : v; };
  return {r.x / safe(s.x), r.y / safe(s.y), (world.z - p.z) / safe(s.z)};
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vec3 world) {
  const Transform* p = parent();
  SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::Moved() {
  stamp_ = ++lastStamp_;
  owner_->MarkLayoutDirty();
}

// Moving a parent stamps only the parent, so the whole chain above has to be checked.
bool Transform::ChangedSince(uint64_t stamp) const {
  for (const GameObject* o = owner_; o; o = o->parent_)
    if (o->transform_.stamp_ > stamp) return true;
  return false;
}

float Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() + localRotation_ : localRotation_;
}

void Transform::SetRotation(float worldDegrees) {
  const Transform* p = parent();
  SetLocalRotation(p ? worldDegrees - p->rotation() : worldDegrees);
}

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  if (!p) return localScale_;
  const Vec3 ps = p->lossyScale();
  return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  GameObject& me = *owner_;
  GameObject* target = newParent ? newParent->owner_ : nullptr;
  if (target == me.parent_) return;
  for (GameObject* a = target; a; a = a->parent_)
    if (a == &me) return;  // would make a cycle
  // Read before relinking, because these are computed through the old parent.
  const Vec3 worldPos = position();
  const float worldRot = rotation();
  const Vec3 worldScale = lossyScale();

  std::unique_ptr<GameObject> holder;
  if (me.parent_) {
    auto& siblings = me.parent_->children_;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
      if (it->get() == &me) {
        holder = std::move(*it);
        siblings.erase(it);
        break;
      }
  } else if (me.runtime_) {
    holder = me.runtime_->TakeRoot(me);
  }
  if (!holder) return;  // a free-standing object is owned by whoever made it

  Runtime* rt = me.runtime_ ? me.runtime_ : (target ? target->runtime_ : nullptr);
  // Canvas counts are kept up the chain, so the subtree's total leaves the old ancestors and joins
  // the new ones.
  const int canvases = me.canvasesHere_ + me.canvasesBelow_;
  me.NoteInterfaceChange();
  if (me.parent_) {
    me.parent_->AddCanvasesBelow(-canvases);
    me.parent_->MarkLayoutDirty();
  }
  me.parent_ = target;
  if (target) {
    target->children_.push_back(std::move(holder));
    target->AddCanvasesBelow(canvases);
    target->MarkLayoutDirty();
    if (rt) rt->StructureChanged();
  } else if (rt) {
    rt->PutRoot(std::move(holder));
  }
  Moved();  // a new parent places it anew, whatever its local values
  me.NoteInterfaceChange();

  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
    const Vec3 ps = target ? target->transform_.lossyScale() : Vec3{1, 1, 1};
    // World scale 6 under a parent scale of 2 gives local 3; under a zero scale the world value is
    // kept as is.
    auto div = [](float a, float b) { return b == 0 ? a : a / b; };
    SetLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
  }
  // The new parent may differ in active state; during an open batch this refresh is skipped.
  if (rt && !rt->batchOpen()) me.RefreshActive(target ? target->activeInHierarchy_ : true);
}

}  // namespace ht
