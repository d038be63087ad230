/*
 * Carries the component half of the object life cycle and hands timed work to the runtime.
 * GameObject sets the owner and the awoken and enable-called flags, and the code here reads them
 * to decide whether a change of the enabled flag, a first Start or a contact may reach the hooks
 * now. Named operations sit in a per-behaviour table that messages go through. Routines and
 * delayed calls are held by the runtime under the behaviour's pointer, so they have to be removed
 * before that pointer dies.
 */
#include "engine/core/Behaviour.h"

#include <map>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace ht {

// The table can be shared out to copies because an operation made by Expose captures only the
// member function and receives its behaviour at each call. The fields not listed take their
// defaults, which leaves the copy without an owner.
Behaviour::Behaviour(const Behaviour& other)
    : enabled_(other.enabled_), operations_(other.operations_) {}

Behaviour::~Behaviour() {
  // Templates and late teardown can destroy a behaviour with no current runtime, so its absence is
  // accepted here.
  if (Runtime* rt = Runtime::CurrentOrNull()) {
    rt->routines().StopAll(this);
    rt->delayedCalls().Cancel(this);
  }
}

Transform& Behaviour::transform() const {
  return owner_->transform();
}

void Behaviour::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (owner_) {
    if (Runtime* rt = owner_->runtime()) rt->UpdatesChanged();
    owner_->NoteInterfaceChange();
    owner_->MarkLayoutDirty();
  }
  // Without an active owner or a past Awake only the flag changes; ActivateBehaviour reads it when
  // the object becomes active.
  if (!owner_ || !owner_->activeInHierarchy() || !awoken_) return;
  if (on)
    owner_->ActivateBehaviour(*this);
  else
    owner_->DeactivateBehaviour(*this);
}

void Behaviour::AddOperation(std::string name, Operation op) {
  // Replacing in place keeps names unique, so the lookups can stop at their first match.
  for (auto& [n, o] : operations_)
    if (n == name) {
      o = std::move(op);
      return;
    }
  operations_.emplace_back(std::move(name), std::move(op));
}

bool Behaviour::HasOperation(std::string_view name) const {
  for (const auto& [n, o] : operations_)
    if (n == name) return true;
  return false;
}

bool Behaviour::CallOperation(std::string_view name, const MessageArg& arg) {
  for (const auto& [n, o] : operations_)
    if (n == name) {
      Operation op = o;  // the call may change the table
      try {
        op(*this, arg);
      } catch (...) {
        ReportThrow("operation \"" + std::string(name) + "\"");
      }
      // An operation that threw still counts as found, so SendMessage reports it as handled.
      return true;
    }
  return false;
}

size_t Behaviour::ResolveTypeSlot() const {
  // By the type_info's address first (one per class in a static build); by name when a
  // class has more than one (shared libraries), so a class always gets one slot.
  static std::unordered_map<const std::type_info*, size_t> byAddress;
  static std::map<std::type_index, size_t> byName;
  const std::type_info& type = typeid(*this);
  if (auto it = byAddress.find(&type); it != byAddress.end()) return typeSlot_ = it->second;
  // The size is taken before the insertion, so the first class gets 0, the second 1, and so on; a
  // class already present keeps its old number because emplace does not overwrite.
  const size_t slot = byName.emplace(std::type_index(type), byName.size()).first->second;
  byAddress.emplace(&type, slot);
  return typeSlot_ = slot;
}

namespace {

std::string ClassName(const std::type_info& type) {
  std::string name = type.name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  if (char* plain = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status)) {
    if (status == 0) name = plain;
    // The demangler allocates its result with malloc, so it has to be released with free.
    std::free(plain);
  }
#endif
  for (std::string_view noise : {"(anonymous namespace)::", "ht::"})
    for (size_t at; (at = name.find(noise)) != std::string::npos;) name.erase(at, noise.size());
  return name;
}

}  // namespace

std::string Behaviour::Describe() const {
  std::string out = ClassName(typeid(*this));
  if (!owner_) return out;
  std::string path = owner_->name;
  for (const GameObject* p = owner_->parent(); p; p = p->parent()) path = p->name + "/" + path;
  return out + " on \"" + path + "\"";
}

void Behaviour::ReportThrow(std::string_view what, std::string_view outcome) const {
  Log::Error(Describe() + ": " + std::string(what) + " threw " + Log::InFlightException() + "; " +
             std::string(outcome));
}

bool Behaviour::StartIfDue() {
  if (started_) return true;
  if (!awoken_ || !isActiveAndEnabled()) return false;
  // Set before the call so that a contact arriving while Start runs does not start it again, and
  // so that a Start that throws is not repeated.
  started_ = true;
  if (Runtime* rt = owner_->runtime()) rt->UpdatesChanged();
  Guarded("Start", [this] { Start(); });
  return true;
}

void Behaviour::DeliverTrigger(Trigger kind, Collider2D& other) {
  // Start may disable the behaviour or deactivate its object, and StartIfDue still returns true
  // then, hence the second check. A behaviour that had started earlier gets the contact without an
  // enabled check here.
  if (!started_ && (!StartIfDue() || !isActiveAndEnabled())) return;
  switch (kind) {
    case Trigger::Enter:
      Guarded("OnTriggerEnter2D", [&] { OnTriggerEnter2D(other); });
      break;
    case Trigger::Stay:
      Guarded("OnTriggerStay2D", [&] { OnTriggerStay2D(other); });
      break;
    case Trigger::Exit:
      Guarded("OnTriggerExit2D", [&] { OnTriggerExit2D(other); });
      break;
  }
}

// A float is cut toward zero, so 2.9 gives 2 and -2.9 gives -2; text or no argument gives 0.
// Operations taking a bool go through here too, so 0.5 reaches them as false.
int Behaviour::ArgAsInt(const MessageArg& a) {
  if (auto* i = std::get_if<int>(&a)) return *i;
  if (auto* f = std::get_if<float>(&a)) return static_cast<int>(*f);
  return 0;
}

float Behaviour::ArgAsFloat(const MessageArg& a) {
  if (auto* f = std::get_if<float>(&a)) return *f;
  if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
  return 0;
}

std::string Behaviour::ArgAsString(const MessageArg& a) {
  if (auto* s = std::get_if<std::string>(&a)) return *s;
  return {};
}

RoutineHandle Behaviour::StartCoroutine(Routine routine) {
  return StartCoroutine(std::string(), std::move(routine));
}

RoutineHandle Behaviour::StartCoroutine(std::string name, Routine routine) {
  // Only the object's state counts: a disabled behaviour on an active object may start a routine.
  // RefreshActive stops routines at the moment an object goes inactive, so one started afterwards
  // would miss that stop.
  if (!owner_ || !owner_->activeInHierarchy()) {
    Log::Warn("a routine was started on an inactive object" +
              (owner_ ? " \"" + owner_->name + "\"" : std::string()) + "; it does not run");
    return {};
  }
  return Runtime::Current().routines().Start(this, std::move(name), std::move(routine));
}

void Behaviour::StopCoroutine(RoutineHandle handle) {
  Runtime::Current().routines().Stop(handle);
}
void Behaviour::StopCoroutine(std::string_view name) {
  Runtime::Current().routines().Stop(this, name);
}
void Behaviour::StopAllCoroutines() {
  Runtime::Current().routines().StopAll(this);
}

// Unlike StartCoroutine this does not ask whether the object is active, and deactivation leaves
// the queued calls in place; they are cancelled by CancelInvoke, by NotifyDestroy or by the
// destructor.
void Behaviour::Invoke(std::string name, float delay) {
  Runtime::Current().delayedCalls().Add(this, std::move(name), delay);
}
void Behaviour::InvokeRepeating(std::string name, float delay, float rate) {
  Runtime::Current().delayedCalls().Add(this, std::move(name), delay, rate);
}
void Behaviour::CancelInvoke() {
  Runtime::Current().delayedCalls().Cancel(this);
}
void Behaviour::CancelInvoke(std::string_view name) {
  Runtime::Current().delayedCalls().Cancel(this, name);
}
bool Behaviour::IsInvoking() const {
  return Runtime::Current().delayedCalls().Pending(this);
}
bool Behaviour::IsInvoking(std::string_view name) const {
  return Runtime::Current().delayedCalls().Pending(this, name);
}

}  // namespace ht
