#pragma once

#include <string_view>

#include "engine/core/Math.h"

namespace ht {

class GameObject;

// Position, rotation about Z (degrees) and scale of an object, relative to its parent.
// The hierarchy itself lives on GameObject; a Transform is always part of one.
class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}

  GameObject& gameObject() const { return *owner_; }
  Transform* parent() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  // Child by path "A/B/C", inactive children included; nullptr if any step is missing.
  Transform* Find(std::string_view path) const;
  void SetParent(Transform* parent, bool worldPositionStays = true);

  Vec3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vec3 p) { localPosition_ = p; }
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) { localRotation_ = degrees; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) { localScale_ = s; }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

 private:
  friend class GameObject;
  GameObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
};

}  // namespace ht
