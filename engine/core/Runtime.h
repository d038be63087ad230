#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/time/Clock.h"
#include "engine/time/DelayedCalls.h"
#include "engine/time/RoutineScheduler.h"

namespace ht {

class AnimationSystem;
class Physics2D;
class PreferenceStore;
class UiSystem;

// One running game: the scene's objects, the clocks, routines, input, contacts and
// animators, stepped by Frame(). Constructing one makes it current; game code reaches it
// through Runtime::Current() and the static facades (Time, Input, ...). A throw from game
// code is logged with the behaviour's name and ends only the call it came from.
class Runtime {
 public:
  // Builds the named scene's objects into the runtime; false if there is no such scene.
  using SceneBuilder = std::function<bool(Runtime&, const std::string& name)>;

  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static Runtime* CurrentOrNull();

  // The whole logic frame. Phases, in order:
  //  1. clock      game and real time advance one fixed step
  //  2. input      queued pointer and key events become this frame's state
  //  3. interface  buttons and scroll areas take the pointer first
  //  4. first      Start() of behaviours not yet started
  //  5. update     Update()
  //  6. routines   due routine waits, then due delayed calls
  //  7. contacts   trigger begin / continue / end
  //  8. animators  states advance, animation events fire
  //  9. end        end-of-frame routine waits
  // 10. structure  deferred destruction, then a requested scene load
  void Frame();
  void RunFrames(int count);
  void RunSeconds(double seconds);  // whole frames covering `seconds` of real time

  // Objects. Creation takes effect at once (Awake/OnEnable run inside the call).
  GameObject& CreateObject(std::string name, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject& Instantiate(const GameObject& original, Vec3 position, Transform* parent = nullptr);
  // Adopts a built tree as a root (scene loaders); it awakens now unless a batch is open.
  GameObject& AddRoot(std::unique_ptr<GameObject> object);
  // Destruction waits for the structure phase (or `delay` seconds of game time).
  void Destroy(GameObject& object, float delay = 0);
  void Destroy(Behaviour& behaviour);
  void DontDestroyOnLoad(GameObject& object);
  const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

  // Finding live objects (active only unless asked).
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const auto& r : roots_)
      if (!r->pendingDestroy_)
        if (T* t = r->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const auto& r : roots_)
      if (!r->pendingDestroy_) r->GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }

  // Scenes: the load happens in the structure phase of the current frame.
  void SetSceneBuilder(SceneBuilder builder) { sceneBuilder_ = std::move(builder); }
  void LoadScene(const std::string& name);
  // Loads at once, outside a frame (start-up and tests).
  bool LoadSceneNow(const std::string& name);
  const std::string& sceneName() const { return sceneName_; }
  // While a batch is open, new roots wait to awaken until it closes, in tree order.
  void BeginBatch();
  void EndBatch();

  // App events from the platform.
  void SendAppPause(bool paused);
  void SendAppQuit();
  void Quit() { quitRequested_ = true; }
  // A page cannot quit: it takes the request back once the browser was asked to leave.
  void CancelQuit() { quitRequested_ = false; }
  bool quitRequested() const { return quitRequested_; }

  Clock& clock() { return clock_; }
  const Clock& clock() const { return clock_; }
  InputState& input() { return input_; }
  RoutineScheduler& routines() { return routines_; }
  DelayedCalls& delayedCalls() { return delayedCalls_; }
  Physics2D& physics() { return *physics_; }
  AnimationSystem& animation() { return *animation_; }
  UiSystem& ui() { return *ui_; }

  // The preference store; a memory store until the platform sets its own.
  PreferenceStore& prefs() { return *prefs_; }
  void SetPrefs(std::unique_ptr<PreferenceStore> store);

  // The screen in pixels (the platform keeps it current; headless default is 1080x1920).
  int screenWidth = 1080;
  int screenHeight = 1920;

  // Platform services (notifications, videos, opening addresses, ...) by interface type.
  template <class T>
  void SetService(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }
  template <class T>
  T* GetService() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(it->second);
  }

  // Bumped when something that the interface walks changed: an object under (or above) a
  // canvas was added, removed, moved, shown or hidden, or one of its components came, went
  // or was switched. The interface gathers its canvases and targets again only then.
  uint64_t interfaceVersion() const { return interfaceVersion_; }
  void InterfaceChanged() { ++interfaceVersion_; }
  // Bumped when objects are added, removed or moved in the tree (not shown or hidden).
  uint64_t structureVersion() const { return structureVersion_; }
  void StructureChanged() {
    ++structureVersion_;
    ++updatesVersion_;
  }
  // Bumped whenever the set of behaviours due an Update may have changed (an object shown,
  // hidden or destroyed, a behaviour switched, started or destroyed, the tree changed).
  void UpdatesChanged() { ++updatesVersion_; }

  // Used by GameObject while (de)activating.
  void QueueStart(Behaviour& b) { startQueue_.push_back(&b); }
  uint64_t NextObjectId() { return nextObjectId_++; }
  std::unique_ptr<GameObject> TakeRoot(GameObject& object);
  void PutRoot(std::unique_ptr<GameObject> object);
  bool batchOpen() const { return batchDepth_ > 0; }

 private:
  template <class F>
  void Phase(const char* name, F&& run);
  void RunStarts();
  void RunUpdates();
  void RunDelayedDestroys();
  void FlushDestroyed();
  void DestroyNow(GameObject& object);
  void UnloadScene();
  void CollectBehaviours(GameObject& o, std::vector<Behaviour*>& out);
  GameObject* FindFirst(const std::function<bool(const GameObject&)>& match) const;
  template <class F>
  void ForEachLiveBehaviour(const char* hook, F&& f);

  Clock clock_;
  InputState input_;
  RoutineScheduler routines_{clock_};
  DelayedCalls delayedCalls_{clock_};
  std::unique_ptr<Physics2D> physics_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<UiSystem> ui_;
  std::unique_ptr<PreferenceStore> prefs_;

  std::vector<std::unique_ptr<GameObject>> roots_;
  std::vector<Behaviour*> startQueue_;
  std::vector<GameObject*> destroyQueue_;
  struct TimedDestroy {
    uint64_t objectId;
    double at;
  };
  std::vector<TimedDestroy> timedDestroys_;
  std::vector<Behaviour*> scratch_;
  std::vector<Behaviour*> updates_;  // due an Update, in tree order, as last collected
  std::vector<GameObject*> pendingAwake_;
  int batchDepth_ = 0;

  SceneBuilder sceneBuilder_;
  std::string sceneName_;
  std::string pendingScene_;
  bool sceneLoadPending_ = false;
  bool quitRequested_ = false;
  uint64_t nextObjectId_ = 1;
  uint64_t interfaceVersion_ = 0;
  uint64_t structureVersion_ = 0;
  uint64_t updatesVersion_ = 1;
  uint64_t collectedUpdates_ = 0;  // the updatesVersion_ scratch_ was collected at
  std::map<std::type_index, void*> services_;
};

}  // namespace ht
