#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "engine/time/Routine.h"

namespace ht {

class Collider2D;
class GameObject;
class Properties;
class Transform;

// The argument an operation called by name may take (animation events, buttons, messages).
using MessageArg = std::variant<std::monostate, int, float, std::string>;

// A component of a game object. The runtime calls the hooks below; every one says when.
// Derive through BehaviourOf<T> so copies from templates work.
class Behaviour {
 public:
  Behaviour() = default;
  // Copies settings only (the enabled flag and the operations table): a copy starts life
  // unattached, not awoken, with no routines.
  Behaviour(const Behaviour& other);
  Behaviour& operator=(const Behaviour&) = delete;
  virtual ~Behaviour();

  virtual std::unique_ptr<Behaviour> Clone() const = 0;
  // True for a component that roots an interface tree (the canvas): objects count them so
  // interface walks skip the parts of a scene without any.
  virtual bool RootsInterface() const { return false; }
  // True for a class an object holds at most once (a box, a canvas, a picture): data files
  // that repeat one are refused where they repeat it.
  virtual bool OnePerObject() const { return false; }
  // Reads the settings a scene or template file gives this component.
  virtual void Configure(const Properties&) {}

  // Once, when the object is first active in the hierarchy (or when added to an active one).
  virtual void Awake() {}
  // After Awake, and each time the behaviour becomes enabled on an active object.
  virtual void OnEnable() {}
  // Once, in the frame phase "first frames", before the first Update; earlier if a contact
  // or an app event reaches the behaviour first (see StartIfDue).
  virtual void Start() {}
  // Every frame while enabled on an active object.
  virtual void Update() {}
  // When disabled, when the object goes inactive, and before OnDestroy.
  virtual void OnDisable() {}
  // When the object or the behaviour is destroyed (only if Awake ran).
  virtual void OnDestroy() {}
  // Trigger contacts, in the contacts phase, on both objects of a pair.
  virtual void OnTriggerEnter2D(Collider2D&) {}
  virtual void OnTriggerStay2D(Collider2D&) {}
  virtual void OnTriggerExit2D(Collider2D&) {}
  // The app lost (true) or regained (false) the foreground.
  virtual void OnApplicationPause(bool) {}
  // The app is about to quit.
  virtual void OnApplicationQuit() {}

  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  bool HasOwner() const { return owner_ != nullptr; }
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;
  // Destroyed behaviours stay allocated until their object goes, but count as gone.
  bool IsDestroyed() const { return destroyed_; }

  // A small number for the behaviour's class, the same for every behaviour of that class in
  // the process (see ComponentCast).
  size_t typeSlot() const { return typeSlot_ != kNoSlot ? typeSlot_ : ResolveTypeSlot(); }

  // Operations callable by name: messages, animation events, buttons, Invoke. A throw
  // ends only that call (logged, see Guarded).
  bool HasOperation(std::string_view name) const;
  bool CallOperation(std::string_view name, const MessageArg& arg = {});

  // How the runtime calls into game code: a throw ends only this call. It is logged with
  // the behaviour's name and `what` ("Update", "a click listener"), and the game goes on,
  // so one failing service or behaviour never takes the app down.
  template <class F>
  void Guarded(std::string_view what, F&& call) {
    try {
      call();
    } catch (...) {
      ReportThrow(what);
    }
  }
  // Inside a catch block: logs the exception in flight as thrown by this behaviour's `what`.
  void ReportThrow(std::string_view what, std::string_view outcome = "the game goes on") const;
  // "EnemyManager on \"Canvas/Popups\"": the class and the object's path, for log lines.
  std::string Describe() const;

  // Start runs before every other hook but Awake and OnEnable (and OnDisable/OnDestroy of
  // a behaviour that leaves before its first frame). A hook that reaches a behaviour
  // ahead of the first-frames phase (an object activated mid-frame meets a collider, the
  // app pauses between frames) starts it there and then. True once it has started.
  bool StartIfDue();

  // The contacts phase's way in to the trigger hooks.
  enum class Trigger { Enter, Stay, Exit };
  void DeliverTrigger(Trigger kind, Collider2D& other);

  RoutineHandle StartCoroutine(Routine routine);
  RoutineHandle StartCoroutine(std::string name, Routine routine);
  void StopCoroutine(RoutineHandle handle);
  void StopCoroutine(std::string_view name);
  void StopAllCoroutines();

  void Invoke(std::string name, float delay);
  void InvokeRepeating(std::string name, float delay, float rate);
  void CancelInvoke();
  void CancelInvoke(std::string_view name);
  bool IsInvoking() const;
  bool IsInvoking(std::string_view name) const;

 protected:
  template <class T>
  void Expose(std::string name, void (T::*fn)()) {
    AddOperation(std::move(name),
                 [fn](Behaviour& b, const MessageArg&) { (static_cast<T&>(b).*fn)(); });
  }
  template <class T>
  void Expose(std::string name, void (T::*fn)(int)) {
    AddOperation(std::move(name), [fn](Behaviour& b, const MessageArg& a) {
      (static_cast<T&>(b).*fn)(ArgAsInt(a));
    });
  }
  template <class T>
  void Expose(std::string name, void (T::*fn)(float)) {
    AddOperation(std::move(name), [fn](Behaviour& b, const MessageArg& a) {
      (static_cast<T&>(b).*fn)(ArgAsFloat(a));
    });
  }
  template <class T>
  void Expose(std::string name, void (T::*fn)(const std::string&)) {
    AddOperation(std::move(name), [fn](Behaviour& b, const MessageArg& a) {
      (static_cast<T&>(b).*fn)(ArgAsString(a));
    });
  }
  template <class T>
  void Expose(std::string name, void (T::*fn)(bool)) {
    AddOperation(std::move(name), [fn](Behaviour& b, const MessageArg& a) {
      (static_cast<T&>(b).*fn)(ArgAsInt(a) != 0);
    });
  }

 private:
  friend class GameObject;
  friend class Runtime;

  using Operation = std::function<void(Behaviour&, const MessageArg&)>;
  void AddOperation(std::string name, Operation op);
  static int ArgAsInt(const MessageArg& a);
  static float ArgAsFloat(const MessageArg& a);
  static std::string ArgAsString(const MessageArg& a);

  static constexpr size_t kNoSlot = static_cast<size_t>(-1);
  size_t ResolveTypeSlot() const;

  GameObject* owner_ = nullptr;
  mutable size_t typeSlot_ = kNoSlot;  // found on first use: the object is whole by then
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran and OnDisable has not yet
  bool started_ = false;
  bool destroyed_ = false;
  std::vector<std::pair<std::string, Operation>> operations_;
};

namespace detail {
// Per asked-for type, by type slot: where the asked-for part of a behaviour of that class
// starts, from the Behaviour part, or one of these.
inline constexpr ptrdiff_t kNotKnown = PTRDIFF_MIN;
inline constexpr ptrdiff_t kNotOne = PTRDIFF_MIN + 1;
template <class T>
inline std::vector<ptrdiff_t> castAnswers;
}  // namespace detail

// dynamic_cast for components, answered from a table after the first time a class meets
// a type: the lookups of every frame (GetComponent, the interface's walk, animation
// targets) then cost an index instead of a walk of the class hierarchy's type names.
template <class T>
T* ComponentCast(Behaviour* b) {
  using Plain = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<Plain, Behaviour>) {
    return b;
  } else {
    if (!b) return nullptr;
    const size_t slot = b->typeSlot();
    std::vector<ptrdiff_t>& answers = detail::castAnswers<Plain>;
    if (slot >= answers.size()) answers.resize(slot + 1, detail::kNotKnown);
    if (answers[slot] == detail::kNotKnown) {
      Plain* t = dynamic_cast<Plain*>(b);
      answers[slot] = t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(b) : detail::kNotOne;
    }
    const ptrdiff_t offset = answers[slot];
    if (offset == detail::kNotOne) return nullptr;
    if constexpr (std::is_base_of_v<Behaviour, Plain>) {
      return static_cast<Plain*>(b);
    } else {
      // A side interface (a colour or sprite target): the same place in every object of
      // the class, as dynamic_cast found it the first time.
      return std::launder(reinterpret_cast<Plain*>(reinterpret_cast<char*>(b) + offset));
    }
  }
}
template <class T>
const T* ComponentCast(const Behaviour* b) {
  return ComponentCast<const T>(const_cast<Behaviour*>(b));
}

// Base for concrete behaviours: supplies the template copy.
template <class T, class Base = Behaviour>
class BehaviourOf : public Base {
 public:
  using Base::Base;
  std::unique_ptr<Behaviour> Clone() const override {
    return std::make_unique<T>(static_cast<const T&>(*this));
  }
};

}  // namespace ht
