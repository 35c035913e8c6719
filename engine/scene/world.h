#pragma once
// The world: the loaded scene, the objects kept across scene loads, every component in
// creation order, the routines, the build list of scenes and the end-of-frame reaping.
//
// Rules the whole game relies on:
// - Destroy marks. Marked objects are reaped at one point, EndOfFrame(), after rendering;
//   until then their memory stays valid and Refs to them still resolve.
// - Every pass iterates over a snapshot of the component list, so a component created
//   during a pass runs from the next pass on; one created during a frame gets its Start
//   and first Update in the next frame's passes unless created before the Start pass.
// - Objects built inside a construction (templates, scene builders) get OnCreate and
//   OnEnable only when the whole construction is done, so factories can fill fields first.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/routine.h"
#include "engine/scene/scene_object.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, int buildIndex) : name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& name() const { return name_; }
  int buildIndex() const { return buildIndex_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }

 private:
  friend class World;
  friend class SceneObject;
  std::string name_;
  int buildIndex_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
};

using SceneBuilder = std::function<void(Scene&)>;

class World {
 public:
  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world the runtime runs; there is one at a time.
  static World& Current();
  static bool HasCurrent();

  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Marks an object (with its children) or a component for destruction, now or after
  // `delaySeconds` of scaled time.
  void Destroy(Object* target, float delaySeconds = 0);
  void DontDestroyOnLoad(SceneObject* root);

  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_) {
      if (c->IsDestroyed()) continue;
      if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Component* c : components_) {
      if (c->IsDestroyed()) continue;
      if (!includeInactive && !c->gameObject().activeInHierarchy()) continue;
      if (auto* t = dynamic_cast<T*>(c)) return t;
    }
    return nullptr;
  }
  // An active object by name, or by "root/child" path.
  SceneObject* Find(std::string_view nameOrPath) const;

  // Build list.
  void AddSceneToBuild(std::string name, SceneBuilder builder);
  int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
  std::string SceneNameByBuildIndex(int index) const;
  int BuildIndexOf(std::string_view name) const;
  // Requests a scene load; it happens at the end of the frame. False if unknown.
  bool LoadScene(int buildIndex);
  bool LoadScene(std::string_view name);
  // Loads at once (start-up and tests only).
  bool LoadSceneNow(int buildIndex);
  Scene& activeScene() { return *active_; }
  Scene& persistentScene() { return *persistent_; }
  bool sceneLoadPending() const { return pendingLoad_ >= 0; }
  // Why the last scene failed to build (its builder threw), once; empty when none did.
  // The scene is not run half-built; the game decides whether to go on.
  std::string TakeLoadFailure() { return std::exchange(loadFailure_, {}); }

  // Construction brackets (see the rules above). Nestable.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction();

  RoutineScheduler& routines() { return routines_; }

  // Passes, called by the runtime in frame order.
  void RunFixedUpdate();
  void RunStart();
  void RunUpdate();
  void RunRoutines() { routines_.ResumeAll(); }
  void RunLateUpdate();
  void EndOfFrame();
  void BroadcastApplicationFocus(bool focus);
  void BroadcastApplicationPause(bool pause);
  void BroadcastApplicationQuit();
  // Reaps everything (scene and persistent objects) and clears the build list.
  void Shutdown();

  // One value of type T that lives as long as this world, made on first use. The game keeps
  // the context of the level being played here, so a fresh world starts with nothing bound.
  template <class T>
  T& Attachment() {
    std::shared_ptr<void>& slot = attachments_[&AttachmentTag<T>];
    if (!slot) slot = std::make_shared<T>();
    return *static_cast<T*>(slot.get());
  }

  // Live components in creation order (snapshot copy).
  std::vector<Component*> SnapshotComponents() const { return components_; }
  size_t componentCount() const { return components_.size(); }
  // How many components have been made so far (a mark for ComponentsMadeAfter).
  uint64_t componentsMade() const { return nextOrder_ - 1; }
  // The components made after `mark` that are still there, in creation order.
  std::vector<Component*> ComponentsMadeAfter(uint64_t mark) const;

  // Called by scene objects.
  void OnComponentAttached(Component* c);
  void OnActivationChanged(SceneObject& root, bool active);
  void RefreshLive(Component* c);
  void SetEnabled(Component* c, bool enabled);

 private:
  void Awake(Component* c);
  void Reap();
  void RunLifecycleEnd(SceneObject& obj);
  void MarkTree(SceneObject& obj);
  void DoLoad(int index);

  struct DelayedDestroy {
    Handle target;
    double deadline;
  };
  struct BuildEntry {
    std::string name;
    SceneBuilder builder;
  };

  std::unique_ptr<Scene> active_;
  std::unique_ptr<Scene> persistent_;
  std::vector<Component*> components_;
  // The live components each frame pass calls (Update, LateUpdate, FixedUpdate), in
  // creation order; a component leaves a pass for good once its first call shows it has
  // nothing to do there. Most components of a scene sit on hidden objects: the passes never
  // look at them.
  struct Pass {
    std::vector<Component*> members;  // sorted by order_
    uint64_t changes = 0;             // bumped on every insertion and removal
  };
  static constexpr uint8_t kPassBits[3] = {Component::kSkipsUpdate, Component::kSkipsLateUpdate,
                                           Component::kSkipsFixedUpdate};
  Pass passes_[3];
  uint64_t nextOrder_ = 1;
  void SetLive(Component* c, bool live);
  static void PassInsert(Pass& p, Component* c);
  static void PassRemove(Pass& p, Component* c);
  void RunPass(int pass, void (Component::*hook)());
  // A component came to life that has not started yet.
  bool startPending_ = false;
  std::vector<Component*> pendingAwake_;
  std::vector<Object*> marked_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<BuildEntry> build_;
  RoutineScheduler routines_;
  int constructionDepth_ = 0;
  int pendingLoad_ = -1;
  std::string loadFailure_;
  template <class T>
  static constexpr char AttachmentTag = 0;
  std::unordered_map<const void*, std::shared_ptr<void>> attachments_;
  bool reaping_ = false;
};

// Construction bracket as a scope.
class Construction {
 public:
  Construction() { World::Current().BeginConstruction(); }
  ~Construction() { World::Current().EndConstruction(); }
  Construction(const Construction&) = delete;
  Construction& operator=(const Construction&) = delete;
};

// Shorthands in the spirit of the modelled runtime.
inline SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr) {
  return World::Current().CreateObject(std::move(name), parent);
}
inline void Destroy(Object* target, float delaySeconds = 0) {
  World::Current().Destroy(target, delaySeconds);
}
inline void DontDestroyOnLoad(SceneObject* root) { World::Current().DontDestroyOnLoad(root); }
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return World::Current().FindObjectsOfType<T>(includeInactive);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return World::Current().FindObjectOfType<T>(includeInactive);
}

// The single-instance pattern: the first copy claims `slot`; a later copy destroys its own
// object and returns false. Use from OnCreate.
template <class T>
bool ClaimSingleInstance(T* self, Ref<T>& slot) {
  if (slot && slot.Get() != self) {
    Destroy(&self->gameObject());
    return false;
  }
  slot = self;
  return true;
}

}  // namespace engine
