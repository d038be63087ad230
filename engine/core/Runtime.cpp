#include "engine/core/Runtime.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics2D.h"
#include "engine/store/MemoryStore.h"
#include "engine/ui/UiSystem.h"

namespace ht {
namespace {
Runtime* g_current = nullptr;
// Live runtimes in creation order; the newest live one is current outside frames.
std::vector<Runtime*>& LiveRuntimes() {
  static std::vector<Runtime*> live;
  return live;
}
}  // namespace

Runtime::Runtime()
    : physics_(std::make_unique<Physics2D>()),
      animation_(std::make_unique<AnimationSystem>()),
      ui_(std::make_unique<UiSystem>()),
      prefs_(std::make_unique<MemoryStore>()) {
  LiveRuntimes().push_back(this);
  g_current = this;
}

Runtime::~Runtime() {
  physics_->Clear();  // no contact-end hooks into objects being torn down
  // Objects first, while this runtime is still current for their OnDestroy hooks.
  // Index loop: an OnDestroy may create objects.
  for (size_t i = 0; i < roots_.size(); ++i)
    if (GameObject* r = roots_[i].get(); !r->pendingDestroy_) {
      r->pendingDestroy_ = true;
      r->NotifyDestroy();
    }
  routines_.StopEverything();
  delayedCalls_.CancelEverything();
  roots_.clear();
  physics_.reset();
  animation_.reset();
  ui_.reset();
  std::vector<Runtime*>& live = LiveRuntimes();
  std::erase(live, this);
  if (g_current == this) g_current = live.empty() ? nullptr : live.back();
}

Runtime& Runtime::Current() {
  return *g_current;
}
Runtime* Runtime::CurrentOrNull() {
  return g_current;
}

void Runtime::SetPrefs(std::unique_ptr<PreferenceStore> store) {
  if (store) prefs_ = std::move(store);
}

template <class F>
void Runtime::Phase(const char* name, F&& run) {
  // Every call into game code is guarded on its own; this catches what slips past them
  // (an engine fault), so it ends the phase for this frame, not the app.
  try {
    run();
  } catch (...) {
    Log::Error(std::string("the ") + name + " phase threw " + Log::InFlightException() +
               "; the frame goes on");
  }
}

void Runtime::Frame() {
  Runtime* outer = g_current;
  g_current = this;
  clock_.Advance();
  input_.BeginFrame();
  Phase("interface", [&] { ui_->Step(); });
  RunStarts();
  RunUpdates();
  Phase("routines", [&] { routines_.ResumeDue(); });
  Phase("delayed calls", [&] { delayedCalls_.RunDue(); });
  Phase("contacts", [&] { physics_->Step(); });
  Phase("animators", [&] { animation_->Step(); });
  Phase("end of frame", [&] { routines_.ResumeEndOfFrame(); });
  RunDelayedDestroys();
  const bool structureChanged = !destroyQueue_.empty() || sceneLoadPending_;
  FlushDestroyed();
  if (sceneLoadPending_) {
    sceneLoadPending_ = false;
    LoadSceneNow(pendingScene_);
  }
  if (structureChanged) ui_->Refresh(*this);  // forget widgets that are gone
  g_current = outer;
}

void Runtime::RunFrames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

void Runtime::RunSeconds(double seconds) {
  RunFrames(static_cast<int>(std::ceil(seconds / Clock::kStepSeconds - 1e-6)));
}

void Runtime::RunStarts() {
  // Start() may enable more behaviours; they start in the same pass.
  for (size_t i = 0; i < startQueue_.size(); ++i) {
    Behaviour* b = startQueue_[i];
    if (!b || b->started_ || !b->isActiveAndEnabled()) continue;
    startQueue_[i] = nullptr;
    b->StartIfDue();
  }
  // Behaviours that were disabled again keep waiting for their first active frame.
  std::erase_if(startQueue_, [](Behaviour* b) { return !b || b->started_ || b->destroyed_; });
}

void Runtime::CollectBehaviours(GameObject& o, std::vector<Behaviour*>& out) {
  if (!o.activeInHierarchy_) return;
  for (auto& b : o.behaviours_)
    if (b->enabled_ && b->started_ && !b->destroyed_) out.push_back(b.get());
  for (auto& c : o.children_) CollectBehaviours(*c, out);
}

void Runtime::RunUpdates() {
  // The list stands while nothing that decides it changed; each is checked again below.
  if (collectedUpdates_ != updatesVersion_) {
    updates_.clear();
    for (auto& r : roots_) CollectBehaviours(*r, updates_);
    collectedUpdates_ = updatesVersion_;
  }
  // A behaviour destroyed earlier in this loop is still allocated until the structure
  // phase, so the flag check is safe.
  for (Behaviour* b : updates_)
    if (b->isActiveAndEnabled()) b->Guarded("Update", [b] { b->Update(); });
}

GameObject& Runtime::AddRoot(std::unique_ptr<GameObject> object) {
  GameObject& o = *object;
  o.parent_ = nullptr;
  roots_.push_back(std::move(object));
  o.AttachTo(this, false);
  StructureChanged();
  o.NoteInterfaceChange();
  if (batchDepth_ > 0)
    pendingAwake_.push_back(&o);
  else
    o.RefreshActive(true);
  return o;
}

std::unique_ptr<GameObject> Runtime::TakeRoot(GameObject& object) {
  for (auto it = roots_.begin(); it != roots_.end(); ++it)
    if (it->get() == &object) {
      std::unique_ptr<GameObject> out = std::move(*it);
      roots_.erase(it);
      StructureChanged();
      return out;
    }
  return nullptr;
}

void Runtime::PutRoot(std::unique_ptr<GameObject> object) {
  roots_.push_back(std::move(object));
  StructureChanged();
}

GameObject& Runtime::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<GameObject>(std::move(name));
  if (parent) return parent->gameObject().AddChild(std::move(object));
  return AddRoot(std::move(object));
}

GameObject& Runtime::Instantiate(const GameObject& original, Transform* parent) {
  std::unique_ptr<GameObject> copy = original.Clone();
  if (parent) return parent->gameObject().AddChild(std::move(copy));
  return AddRoot(std::move(copy));
}

GameObject& Runtime::Instantiate(const GameObject& original, Vec3 position, Transform* parent) {
  std::unique_ptr<GameObject> copy = original.Clone();
  // Placed before it awakens so Awake sees its real position.
  GameObject* result;
  if (parent) {
    copy->parent_ = &parent->gameObject();
    copy->transform_.SetPosition(position);
    copy->parent_ = nullptr;
    result = &parent->gameObject().AddChild(std::move(copy));
  } else {
    copy->transform_.SetPosition(position);
    result = &AddRoot(std::move(copy));
  }
  return *result;
}

void Runtime::Destroy(GameObject& object, float delay) {
  if (object.pendingDestroy_) return;
  for (GameObject* a = object.parent_; a; a = a->parent_)
    if (a->pendingDestroy_) return;  // it goes with its ancestor
  if (delay > 0) {
    timedDestroys_.push_back({object.id(), clock_.time() + delay});
    return;
  }
  object.pendingDestroy_ = true;
  destroyQueue_.push_back(&object);
  object.NoteInterfaceChange();
  if (object.parent_) object.parent_->MarkLayoutDirty();  // a grid counts the ones staying
}

void Runtime::Destroy(Behaviour& behaviour) {
  if (behaviour.destroyed_ || !behaviour.owner_) return;
  GameObject& o = *behaviour.owner_;
  if (behaviour.enableCalled_) o.DeactivateBehaviour(behaviour);
  behaviour.destroyed_ = true;
  UpdatesChanged();
  o.NoteInterfaceChange();
  o.MarkLayoutDirty();
  if (o.parent_) o.parent_->MarkLayoutDirty();
  if (behaviour.awoken_) behaviour.Guarded("OnDestroy", [&] { behaviour.OnDestroy(); });
  routines_.StopAll(&behaviour);
  delayedCalls_.Cancel(&behaviour);
  // The object keeps the (flagged) behaviour until its own end; a flagged behaviour gets
  // no hooks and answers no messages.
}

void Runtime::RunDelayedDestroys() {
  if (timedDestroys_.empty()) return;
  std::vector<uint64_t> due;
  for (const TimedDestroy& t : timedDestroys_)
    if (clock_.time() + 1e-7 >= t.at) due.push_back(t.objectId);
  if (due.empty()) return;
  std::erase_if(timedDestroys_, [&](const TimedDestroy& t) {
    return std::find(due.begin(), due.end(), t.objectId) != due.end();
  });
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (std::find(due.begin(), due.end(), o.id()) != due.end()) Destroy(o);
    for (auto& c : o.children_) visit(*c);
  };
  for (size_t i = 0; i < roots_.size(); ++i) visit(*roots_[i]);
}

void Runtime::DestroyNow(GameObject& object) {
  object.NotifyDestroy();
  std::erase_if(startQueue_, [](Behaviour* b) { return !b || b->destroyed_; });
  std::erase_if(timedDestroys_, [&](const TimedDestroy& t) { return t.objectId == object.id(); });
  StructureChanged();
  object.NoteInterfaceChange();
  if (object.parent_) {
    object.parent_->AddCanvasesBelow(-(object.canvasesHere_ + object.canvasesBelow_));
    auto& siblings = object.parent_->children_;
    std::erase_if(siblings, [&](const auto& c) { return c.get() == &object; });
  } else {
    std::erase_if(roots_, [&](const auto& r) { return r.get() == &object; });
  }
}

void Runtime::FlushDestroyed() {
  // OnDestroy hooks may destroy more; loop until nothing is left.
  while (!destroyQueue_.empty()) {
    std::vector<GameObject*> batch;
    batch.swap(destroyQueue_);
    // Decided before anything is freed: an object queued under a queued ancestor goes
    // with that ancestor.
    std::vector<GameObject*> tops;
    for (GameObject* o : batch) {
      bool ancestorQueued = false;
      for (GameObject* a = o->parent_; a; a = a->parent_)
        if (std::find(batch.begin(), batch.end(), a) != batch.end()) ancestorQueued = true;
      if (!ancestorQueued) tops.push_back(o);
    }
    for (GameObject* o : tops) DestroyNow(*o);
  }
  std::erase(startQueue_, nullptr);
}

void Runtime::DontDestroyOnLoad(GameObject& object) {
  GameObject* root = &object;
  while (root->parent_) root = root->parent_;
  root->persistent_ = true;
}

void Runtime::LoadScene(const std::string& name) {
  pendingScene_ = name;
  sceneLoadPending_ = true;
}

void Runtime::UnloadScene() {
  // Until none is left: an OnDestroy may create objects, and they leave with the scene.
  std::vector<GameObject*> notified;
  for (;;) {
    std::vector<GameObject*> leaving;
    for (auto& r : roots_)
      if (!r->persistent_ && std::find(notified.begin(), notified.end(), r.get()) == notified.end())
        leaving.push_back(r.get());
    if (leaving.empty()) break;
    for (GameObject* o : leaving) {
      notified.push_back(o);
      o->pendingDestroy_ = true;
      o->NotifyDestroy();
    }
  }
  // Everything that points into the leaving trees goes before the trees themselves.
  std::erase_if(startQueue_, [](Behaviour* b) { return !b || b->destroyed_; });
  std::erase_if(destroyQueue_, [](GameObject* o) {
    while (o->parent_) o = o->parent_;
    return !o->persistent_;
  });
  // Timed destroys go by id: those of the leaving objects simply find nothing.
  std::erase_if(roots_, [](const auto& r) { return !r->persistent_; });
  StructureChanged();
  InterfaceChanged();
}

bool Runtime::LoadSceneNow(const std::string& name) {
  if (!sceneBuilder_) {
    Log::Error("scene \"" + name + "\" requested but no scene loader is set");
    return false;
  }
  UnloadScene();
  sceneName_ = name;
  BeginBatch();
  bool ok = false;
  try {
    ok = sceneBuilder_(*this, name);
  } catch (...) {
    Log::Error("scene \"" + name + "\": building it threw " + Log::InFlightException());
  }
  EndBatch();  // what was built before a throw still awakens, and the batch is closed
  if (!ok) Log::Error("scene \"" + name + "\" could not be loaded");
  return ok;
}

void Runtime::BeginBatch() {
  ++batchDepth_;
}

void Runtime::EndBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0) return;
  InterfaceChanged();
  std::vector<GameObject*> pending;
  pending.swap(pendingAwake_);
  for (GameObject* o : pending)
    if (!o->pendingDestroy_) o->RefreshActive(true);
}

GameObject* Runtime::FindFirst(const std::function<bool(const GameObject&)>& match) const {
  std::function<GameObject*(GameObject&)> visit = [&](GameObject& o) -> GameObject* {
    if (!o.activeInHierarchy_ || o.pendingDestroy_) return nullptr;
    if (match(o)) return &o;
    for (auto& c : o.children_)
      if (GameObject* f = visit(*c)) return f;
    return nullptr;
  };
  for (auto& r : roots_)
    if (GameObject* f = visit(*r)) return f;
  return nullptr;
}

GameObject* Runtime::Find(std::string_view name) const {
  return FindFirst([&](const GameObject& o) { return o.name == name; });
}

GameObject* Runtime::FindWithTag(std::string_view tag) const {
  return FindFirst([&](const GameObject& o) { return o.tag == tag; });
}

template <class F>
void Runtime::ForEachLiveBehaviour(const char* hook, F&& f) {
  scratch_.clear();
  std::function<void(GameObject&)> visit = [&](GameObject& o) {
    if (!o.activeInHierarchy_) return;
    for (auto& b : o.behaviours_)
      if (!b->destroyed_) scratch_.push_back(b.get());
    for (auto& c : o.children_) visit(*c);
  };
  for (auto& r : roots_) visit(*r);
  std::vector<Behaviour*> list = scratch_;
  // Each is checked as its turn comes: an earlier hook may deactivate or destroy it, and
  // one that has not started yet starts first (or hears nothing if it cannot).
  auto live = [](const Behaviour& b) { return !b.destroyed_ && b.owner_->activeInHierarchy_; };
  for (Behaviour* b : list)
    if (live(*b) && (b->started_ || (b->StartIfDue() && live(*b))))
      b->Guarded(hook, [&] { f(*b); });
}

void Runtime::SendAppPause(bool paused) {
  Runtime* outer = g_current;
  g_current = this;
  ForEachLiveBehaviour("OnApplicationPause", [&](Behaviour& b) { b.OnApplicationPause(paused); });
  g_current = outer;
}

void Runtime::SendAppQuit() {
  Runtime* outer = g_current;
  g_current = this;
  ForEachLiveBehaviour("OnApplicationQuit", [](Behaviour& b) { b.OnApplicationQuit(); });
  g_current = outer;
}

}  // namespace ht
