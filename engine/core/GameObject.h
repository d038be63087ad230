#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Transform.h"

namespace ht {

class Runtime;

// A node of a scene: name, tag, layer, active flag, behaviours and owned children.
// An object is live once it belongs to a runtime's scene; template objects never are,
// so their behaviours get no hooks.
class GameObject {
 public:
  explicit GameObject(std::string name = "GameObject");
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;
  std::string tag = "Untagged";
  int layer = 0;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool CompareTag(std::string_view t) const { return tag == t; }
  bool IsLive() const { return runtime_ != nullptr; }
  bool IsDestroyed() const { return pendingDestroy_; }
  uint64_t id() const { return id_; }
  Runtime* runtime() const { return runtime_; }

  GameObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
  // Child by path "A/B/C" (inactive included).
  GameObject* Find(std::string_view path) const;
  // Adds an owned child (for building trees; live objects use Runtime::Instantiate).
  GameObject& AddChild(std::unique_ptr<GameObject> child);

  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    return static_cast<T&>(AddBehaviour(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  Behaviour& AddBehaviour(std::unique_ptr<Behaviour> behaviour);
  const std::vector<std::unique_ptr<Behaviour>>& behaviours() const { return behaviours_; }

  template <class T>
  T* GetComponent() const {
    for (const auto& b : behaviours_)
      if (auto* t = ComponentCast<T>(b.get()); t && !b->IsDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& b : behaviours_)
      if (auto* t = ComponentCast<T>(b.get()); t && !b->IsDestroyed()) out.push_back(t);
    return out;
  }
  // Depth first, this object included; inactive objects only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && IsLive()) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& c : children_)
      if (T* t = c->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_ && IsLive()) return;
    for (const auto& b : behaviours_)
      if (auto* t = ComponentCast<T>(b.get()); t && !b->IsDestroyed()) out.push_back(t);
    for (const auto& c : children_) c->GetComponentsInChildren<T>(out, includeInactive);
  }

  // Calls the named operation on every behaviour that has one, if the object is active and
  // the behaviour awake; false when none answered.
  bool SendMessage(std::string_view operation, const MessageArg& arg = {});

  // A deep copy: children, behaviours and their settings; not live, active as the original.
  std::unique_ptr<GameObject> Clone() const;

  // Interface layout bookkeeping. The canvas lays out what is marked (and what is shown),
  // and clears the marks; transforms, activation and structure changes set them.
  struct LayoutMarks {
    bool dirty = true;     // its own box may differ from its last layout
    bool below = false;    // something under it is marked (set along the path up)
    bool haveBox = false;  // boxMin/boxSize hold the box it last gave its children
    Vec2 boxMin, boxSize;
  };
  LayoutMarks& layoutMarks() { return layout_; }
  // Its box must be laid out again (and its parent's walk must reach it).
  void MarkLayoutDirty();
  // Canvases on this object and in its subtree below it: interface walks skip the rest.
  int canvasesHere() const { return canvasesHere_; }
  int canvasesBelow() const { return canvasesBelow_; }
  // Under a canvas or above one: a change here can change what the interface shows.
  bool TouchesInterface() const;

 private:
  friend class Behaviour;
  friend class Runtime;
  friend class Transform;

  void RefreshActive(bool parentActive);
  void AttachTo(Runtime* runtime, bool awaken);
  void Awaken();
  void ActivateBehaviour(Behaviour& b);
  void DeactivateBehaviour(Behaviour& b);
  void NotifyDestroy();
  // Hooks may move children away; walks go over a copy and skip the ones that left.
  std::vector<GameObject*> ChildrenSnapshot() const;
  // Tells the runtime's interface to look again if this change concerns it.
  void NoteInterfaceChange() const;
  // Adds (or takes away) `n` canvases below this object and its ancestors.
  void AddCanvasesBelow(int n);

  Transform transform_{*this};
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;
  bool persistent_ = false;
  uint64_t id_ = 0;
  Runtime* runtime_ = nullptr;
  GameObject* parent_ = nullptr;
  int canvasesHere_ = 0, canvasesBelow_ = 0;
  LayoutMarks layout_;
  std::vector<std::unique_ptr<GameObject>> children_;
  std::vector<std::unique_ptr<Behaviour>> behaviours_;
};

// Here rather than in Behaviour.cpp: it runs for every hook call of every frame.
inline bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_;
}

}  // namespace ht
