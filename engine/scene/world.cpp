#include "engine/scene/world.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {
World* g_current = nullptr;

template <class F>
void ForEachPreOrder(SceneObject& o, F&& f) {
  f(o);
  for (size_t i = 0; i < o.children().size(); ++i) ForEachPreOrder(*o.children()[i], f);
}
}  // namespace

World::World()
    : active_(std::make_unique<Scene>("", -1)),
      persistent_(std::make_unique<Scene>("DontDestroyOnLoad", -1)),
      routines_([](Handle owner) {
        auto* c = static_cast<Component*>(Object::Resolve(owner));
        return c && !c->IsDestroyed() && c->gameObject().activeInHierarchy();
      }) {
  assert(!g_current && "one world at a time");
  g_current = this;
}

World::~World() {
  Shutdown();
  g_current = nullptr;
}

World& World::Current() {
  assert(g_current);
  return *g_current;
}

bool World::HasCurrent() { return g_current != nullptr; }

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  auto obj = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = obj.get();
  if (parent) {
    raw->parent_ = parent;
    raw->activeInHierarchy_ = parent->activeInHierarchy();
    parent->children_.push_back(std::move(obj));
  } else {
    raw->scene_ = active_.get();
    active_->roots_.push_back(std::move(obj));
  }
  return raw;
}

void World::MarkTree(SceneObject& obj) {
  ForEachPreOrder(obj, [](SceneObject& o) {
    o.MarkDestroyed();
    for (auto& c : o.components()) c->MarkDestroyed();
  });
}

void World::Destroy(Object* target, float delaySeconds) {
  if (!target || target->IsDestroyed()) return;
  if (delaySeconds > 0) {
    delayed_.push_back({target->handle(), Time::time() + delaySeconds});
    return;
  }
  SceneObject::StructureChanged();
  if (auto* obj = dynamic_cast<SceneObject*>(target)) {
    MarkTree(*obj);
  } else {
    target->MarkDestroyed();
  }
  marked_.push_back(target);
}

void World::DontDestroyOnLoad(SceneObject* root) {
  if (!root) return;
  while (root->parent_) root = root->parent_;
  if (root->scene_ == persistent_.get()) return;
  auto& roots = root->scene_->roots_;
  auto it =
      std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == root; });
  if (it == roots.end()) return;
  std::unique_ptr<SceneObject> keep = std::move(*it);
  roots.erase(it);
  keep->scene_ = persistent_.get();
  persistent_->roots_.push_back(std::move(keep));
}

SceneObject* World::Find(std::string_view nameOrPath) const {
  size_t slash = nameOrPath.find('/');
  std::string_view first = nameOrPath.substr(0, slash);
  for (const Scene* sc : {active_.get(), persistent_.get()}) {
    for (const auto& r : sc->roots_) {
      if (r->IsDestroyed() || !r->activeInHierarchy()) continue;
      if (slash == std::string_view::npos) {
        SceneObject* hit = nullptr;
        ForEachPreOrder(*r, [&](SceneObject& o) {
          if (!hit && o.name() == nameOrPath && o.activeInHierarchy() && !o.IsDestroyed()) hit = &o;
        });
        if (hit) return hit;
      } else if (r->name() == first) {
        if (SceneObject* o = r->Find(nameOrPath.substr(slash + 1)); o && o->activeInHierarchy())
          return o;
      }
    }
  }
  return nullptr;
}

void World::AddSceneToBuild(std::string name, SceneBuilder builder) {
  build_.push_back({std::move(name), std::move(builder)});
}

std::string World::SceneNameByBuildIndex(int index) const {
  if (index < 0 || index >= static_cast<int>(build_.size())) return {};
  return build_[static_cast<size_t>(index)].name;
}

int World::BuildIndexOf(std::string_view name) const {
  for (size_t i = 0; i < build_.size(); ++i)
    if (build_[i].name == name) return static_cast<int>(i);
  return -1;
}

bool World::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= static_cast<int>(build_.size())) {
    Log::Error("no scene with build index ", buildIndex);
    return false;
  }
  pendingLoad_ = buildIndex;
  return true;
}

bool World::LoadScene(std::string_view name) {
  int i = BuildIndexOf(name);
  if (i < 0) {
    Log::Error("no scene named '", name, "' in the build list");
    return false;
  }
  return LoadScene(i);
}

bool World::LoadSceneNow(int buildIndex) {
  if (!LoadScene(buildIndex)) return false;
  pendingLoad_ = -1;
  DoLoad(buildIndex);
  return true;
}

void World::DoLoad(int index) {
  for (auto& r : active_->roots_) Destroy(r.get());
  Reap();
  const BuildEntry& entry = build_[static_cast<size_t>(index)];
  active_ = std::make_unique<Scene>(entry.name, index);
  BeginConstruction();
  try {
    entry.builder(*active_);
  } catch (const std::exception& e) {
    // A scene that fails to build is not run half-built.
    Log::Error("scene '", entry.name, "' failed to load: ", e.what());
    loadFailure_ = e.what();
    for (auto& r : active_->roots_) Destroy(r.get());
    pendingAwake_.clear();
  }
  EndConstruction();
  Reap();
}

void World::OnComponentAttached(Component* c) {
  components_.push_back(c);
  c->order_ = nextOrder_++;
  if (constructionDepth_ > 0) {
    pendingAwake_.push_back(c);
  } else if (c->gameObject().activeInHierarchy()) {
    Awake(c);
  }
}

void World::EndConstruction() {
  assert(constructionDepth_ > 0);
  if (--constructionDepth_ > 0) return;
  std::vector<Component*> pending;
  pending.swap(pendingAwake_);
  for (Component* c : pending) {
    if (c->IsDestroyed() || c->created_) continue;
    if (c->gameObject().activeInHierarchy()) Awake(c);
  }
}

void World::Awake(Component* c) {
  if (c->created_ || c->IsDestroyed()) return;
  c->created_ = true;
  c->OnCreate();
  RefreshLive(c);
}

void World::RefreshLive(Component* c) {
  bool should =
      c->created_ && c->enabled_ && !c->IsDestroyed() && c->gameObject().activeInHierarchy();
  if (should && !c->live_) {
    SetLive(c, true);
    if (!c->started_) startPending_ = true;
    c->OnEnable();
  } else if (!should && c->live_) {
    SetLive(c, false);
    c->OnDisable();
  }
}

std::vector<Component*> World::ComponentsMadeAfter(uint64_t mark) const {
  auto from = std::upper_bound(components_.begin(), components_.end(), mark,
                               [](uint64_t m, const Component* c) { return m < c->order_; });
  std::vector<Component*> out;
  for (auto it = from; it != components_.end(); ++it)
    if (!(*it)->IsDestroyed()) out.push_back(*it);
  return out;
}

void World::SetLive(Component* c, bool live) {
  c->live_ = live;
  SceneObject::StructureChanged();
  for (int i = 0; i < 3; ++i) {
    if (c->skipsPasses_ & kPassBits[i]) continue;
    if (live)
      PassInsert(passes_[i], c);
    else
      PassRemove(passes_[i], c);
  }
}

void World::PassInsert(Pass& p, Component* c) {
  auto it = std::lower_bound(p.members.begin(), p.members.end(), c->order_,
                             [](const Component* m, uint64_t o) { return m->order_ < o; });
  if (it != p.members.end() && *it == c) return;
  p.members.insert(it, c);
  ++p.changes;
}

void World::PassRemove(Pass& p, Component* c) {
  auto it = std::lower_bound(p.members.begin(), p.members.end(), c->order_,
                             [](const Component* m, uint64_t o) { return m->order_ < o; });
  if (it == p.members.end() || *it != c) return;
  p.members.erase(it);
  ++p.changes;
}

void World::SetEnabled(Component* c, bool enabled) {
  if (c->enabled_ == enabled) return;
  c->enabled_ = enabled;
  RefreshLive(c);
}

void World::OnActivationChanged(SceneObject& root, bool active) {
  std::vector<Component*> touched;
  struct Walk {
    static void Collect(SceneObject& o, std::vector<Component*>& out, bool isRoot) {
      if (!isRoot && !o.activeSelf()) return;  // its subtree did not change
      for (auto& c : o.components()) out.push_back(c.get());
      for (auto& ch : o.children()) Collect(*ch, out, false);
    }
  };
  Walk::Collect(root, touched, true);
  for (Component* c : touched) {
    if (active) {
      if (!c->created_) {
        if (constructionDepth_ > 0)
          pendingAwake_.push_back(c);
        else
          Awake(c);
      } else {
        RefreshLive(c);
      }
    } else {
      RefreshLive(c);
      routines_.StopAll(c->handle());
    }
  }
}

void World::RunPass(int pass, void (Component::*hook)()) {
  Pass& p = passes_[pass];
  const uint8_t skipBit = kPassBits[pass];
  // Components made during the pass wait for the next frame; one that comes to life or
  // leaves during it is called, or not, when its turn comes.
  const uint64_t limit = nextOrder_;
  uint64_t done = 0;  // order_ of the last one whose turn came
  size_t at = 0;
  uint64_t seen = p.changes;
  for (;;) {
    if (p.changes != seen) {
      at = static_cast<size_t>(
          std::upper_bound(p.members.begin(), p.members.end(), done,
                           [](uint64_t o, const Component* m) { return o < m->order_; }) -
          p.members.begin());
      seen = p.changes;
    }
    if (at >= p.members.size()) break;
    Component* c = p.members[at];
    if (c->order_ >= limit) break;
    done = c->order_;
    ++at;
    if (!c->started_ || c->IsDestroyed()) continue;
    (c->*hook)();
    if (c->skipsPasses_ & skipBit) PassRemove(p, c);
  }
}

void World::RunFixedUpdate() { RunPass(2, &Component::FixedUpdate); }

void World::RunStart() {
  // Most frames start nothing: the pass runs only after a component came to life. One
  // that comes to life during the pass starts in the next frame, as the snapshot says.
  if (!startPending_) return;
  startPending_ = false;
  for (Component* c : SnapshotComponents()) {
    if (c->started_ || !c->live_ || c->IsDestroyed()) continue;
    c->started_ = true;
    c->Start();
  }
}

void World::RunUpdate() { RunPass(0, &Component::Update); }

void World::RunLateUpdate() { RunPass(1, &Component::LateUpdate); }

void World::BroadcastApplicationFocus(bool focus) {
  for (Component* c : SnapshotComponents())
    if (c->live_ && !c->IsDestroyed()) c->OnApplicationFocus(focus);
}

void World::BroadcastApplicationPause(bool pause) {
  for (Component* c : SnapshotComponents())
    if (c->live_ && !c->IsDestroyed()) c->OnApplicationPause(pause);
}

void World::BroadcastApplicationQuit() {
  for (Component* c : SnapshotComponents())
    if (c->live_ && !c->IsDestroyed()) c->OnApplicationQuit();
}

void World::EndOfFrame() {
  // Delayed destructions whose time has come.
  if (!delayed_.empty()) {
    std::vector<DelayedDestroy> due;
    std::vector<DelayedDestroy> keep;
    for (auto& d : delayed_) (Time::time() + 1e-9 >= d.deadline ? due : keep).push_back(d);
    delayed_ = std::move(keep);
    for (auto& d : due)
      if (Object* o = Object::Resolve(d.target)) Destroy(o);
  }
  Reap();
  if (pendingLoad_ >= 0) {
    int index = pendingLoad_;
    pendingLoad_ = -1;
    DoLoad(index);
  }
}

void World::RunLifecycleEnd(SceneObject& obj) {
  ForEachPreOrder(obj, [this](SceneObject& o) {
    for (auto& c : o.components()) {
      if (c->live_) {
        SetLive(c.get(), false);
        c->OnDisable();
      }
    }
  });
  ForEachPreOrder(obj, [this](SceneObject& o) {
    for (auto& c : o.components()) {
      routines_.StopAll(c->handle());
      if (c->created_) {
        c->created_ = false;
        c->OnDestroy();
      }
    }
  });
}

void World::Reap() {
  if (reaping_) return;
  reaping_ = true;
  std::unordered_set<const Component*> dead;
  // Hooks may destroy more; loop until nothing is left marked.
  while (!marked_.empty()) {
    std::vector<Object*> batch;
    batch.swap(marked_);
    // Only the topmost marked objects are detached; their subtrees go with them.
    std::vector<std::unique_ptr<SceneObject>> detached;
    std::vector<std::unique_ptr<Component>> detachedComponents;
    for (Object* o : batch) {
      if (auto* obj = dynamic_cast<SceneObject*>(o)) {
        bool ancestorMarked = false;
        for (SceneObject* p = obj->parent_; p; p = p->parent_)
          if (p->IsDestroyed()) ancestorMarked = true;
        if (ancestorMarked) continue;
        RunLifecycleEnd(*obj);
        ForEachPreOrder(*obj, [&](SceneObject& x) {
          for (auto& c : x.components()) dead.insert(c.get());
        });
        std::unique_ptr<SceneObject> owned;
        if (obj->parent_) {
          owned = obj->parent_->DetachChild(obj);
        } else if (obj->scene_) {
          auto& roots = obj->scene_->roots_;
          auto it = std::find_if(roots.begin(), roots.end(),
                                 [&](const auto& p) { return p.get() == obj; });
          if (it != roots.end()) {
            owned = std::move(*it);
            roots.erase(it);
          }
        }
        if (owned) detached.push_back(std::move(owned));
      } else if (auto* c = dynamic_cast<Component*>(o)) {
        if (c->owner_->IsDestroyed()) continue;  // goes with its object
        if (c->live_) {
          SetLive(c, false);
          c->OnDisable();
        }
        routines_.StopAll(c->handle());
        if (c->created_) {
          c->created_ = false;
          c->OnDestroy();
        }
        dead.insert(c);
        auto& comps = c->owner_->components_;
        auto it =
            std::find_if(comps.begin(), comps.end(), [&](const auto& p) { return p.get() == c; });
        if (it != comps.end()) {
          detachedComponents.push_back(std::move(*it));
          comps.erase(it);
          c->owner_->ForgetLookups();
          SceneObject::StructureChanged();
        }
      }
    }
    if (!dead.empty()) {
      std::erase_if(components_, [&](Component* c) { return dead.count(c) > 0; });
      for (Pass& p : passes_)  // they left when they stopped being live; this is a safety net
        if (std::erase_if(p.members, [&](Component* c) { return dead.count(c) > 0; }) > 0)
          ++p.changes;
      std::erase_if(pendingAwake_, [&](Component* c) { return dead.count(c) > 0; });
      dead.clear();
    }
    detachedComponents.clear();
    detached.clear();  // destructors run here
  }
  reaping_ = false;
}

void World::Shutdown() {
  for (auto& r : active_->roots_) Destroy(r.get());
  for (auto& r : persistent_->roots_) Destroy(r.get());
  delayed_.clear();
  pendingLoad_ = -1;
  Reap();
  routines_.Clear();
  build_.clear();
}

}  // namespace engine
