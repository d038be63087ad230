#pragma once

#include <cstdint>
#include <cstring>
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
  void SetLocalPosition(Vec3 p) {
    if (!SameBits(p, localPosition_)) {
      localPosition_ = p;
      Moved();
    }
  }
  float localRotation() const { return localRotation_; }
  void SetLocalRotation(float degrees) {
    if (std::memcmp(&degrees, &localRotation_, sizeof(float)) != 0) {
      localRotation_ = degrees;
      stamp_ = ++lastStamp_;
    }
  }
  Vec3 localScale() const { return localScale_; }
  void SetLocalScale(Vec3 s) {
    if (!SameBits(s, localScale_)) {
      localScale_ = s;
      Moved();
    }
  }

  Vec3 position() const;
  void SetPosition(Vec3 world);
  float rotation() const;
  void SetRotation(float worldDegrees);
  Vec3 lossyScale() const;

  // When this transform or one above it last changed (a count shared by every transform:
  // a later change has a larger one), and the count now. What was derived from the world
  // placement at count N still holds while ChangedSince(N) is false.
  static uint64_t StampNow() { return lastStamp_; }
  bool ChangedSince(uint64_t stamp) const;

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  void Translate(Vec3 delta) { SetPosition(position() + delta); }

 private:
  friend class GameObject;
  // Equal to the last bit, so a write of the same value is no change (-0 is not 0).
  static bool SameBits(Vec3 a, Vec3 b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; }
  // The interface lays out from local positions and scales: tell it this one moved.
  void Moved();
  GameObject* owner_;
  Vec3 localPosition_{0, 0, 0};
  float localRotation_ = 0;
  Vec3 localScale_{1, 1, 1};
  uint64_t stamp_ = 0;
  static inline uint64_t lastStamp_ = 0;
};

}  // namespace ht
