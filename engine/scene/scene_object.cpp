/*
 * Maintains the scene tree: who owns whom, which objects are active, and which components they
 * carry. Each object is held by its parent's children_ or its scene's roots_, and reparenting
 * moves that one owning pointer. The effective active state is cached per object and pushed down
 * the subtree before World is told. Changes to components also clear the GetComponent cache.
 */
#include "engine/scene/scene_object.h"

#include <algorithm>

#include "engine/scene/world.h"

namespace engine {

SceneObject::SceneObject(std::string name) : name_(std::move(name)), transform_(*this) {}

// Children and components go first, children before their parent's components, so that
// nothing outlives what it points at.
SceneObject::~SceneObject() {
  children_.clear();
  while (!components_.empty()) {
    // A component's destructor may call GetComponent and refill the cache, so it is emptied before
    // each removal; a stale entry would point at a freed component.
    ForgetLookups();
    components_.pop_back();
  }
  ForgetLookups();
}

// One number per component type, kept by LookupType. The cache has four places, so types 1 and 5
// share one and displace each other.
int SceneObject::NextLookupType() {
  static int next = 0;
  return next++;
}

Scene* SceneObject::scene() const {
  const SceneObject* o = this;
  while (o->parent_) o = o->parent_;
  return o->scene_;
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* cur = this;
  // Takes the first live match at each level and never backtracks: with two children "a", "a/b"
  // fails if only the second has a "b". Inactive objects are found too.
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const SceneObject* next = nullptr;
    for (const auto& ch : cur->children_)
      if (ch->name_ == part && !ch->IsDestroyed()) {
        next = ch.get();
        break;
      }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return cur == this ? nullptr : const_cast<SceneObject*>(cur);
}

void SceneObject::SetLayerRecursively(int layer) {
  SetLayer(layer);
  for (auto& ch : children_) ch->SetLayerRecursively(layer);
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
  c->owner_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  // A remembered null for this type would otherwise hide the new component. World is told last,
  // when owner and list are in place.
  ForgetLookups();
  StructureChanged();
  World::Current().OnComponentAttached(raw);
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  StructureChanged();
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  // If this object's effective state is unchanged, nothing below it can change either.
  if (now == activeInHierarchy_) return;
  // Flags first for the whole subtree, then the lifecycle, so hooks see a settled tree.
  struct Walk {
    static void Flags(SceneObject& o, bool parentActive) {
      o.activeInHierarchy_ = o.activeSelf_ && parentActive;
      for (auto& ch : o.children_) Flags(*ch, o.activeInHierarchy_);
    }
  };
  Walk::Flags(*this, parentActive);
  World::Current().OnActivationChanged(*this, now);
}

std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [&](const auto& p) { return p.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<SceneObject> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  return out;
}

void SceneObject::SetParent(SceneObject* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  StructureChanged();
  for (SceneObject* p = newParent; p; p = p->parent_)
    if (p == this) return;  // would make a cycle
  // World pose and scene are read before detaching, because both depend on the old parent chain.
  Vec3 pos = transform_.position();
  Quat rot = transform_.rotation();
  Vec3 scale = transform_.lossyScale();

  std::unique_ptr<SceneObject> self;
  Scene* sc = scene();
  if (parent_) {
    self = parent_->DetachChild(this);
  } else if (sc) {
    auto& roots = sc->roots_;
    auto it =
        std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == this; });
    if (it != roots.end()) {
      self = std::move(*it);
      roots.erase(it);
    }
  }
  // Held by neither a parent nor a scene, so there is no owning pointer to move.
  if (!self) return;
  scene_ = nullptr;
  if (newParent) {
    parent_ = newParent;
    newParent->children_.push_back(std::move(self));
  } else {
    scene_ = sc;
    sc->roots_.push_back(std::move(self));
  }
  if (worldPositionStays) {
    transform_.SetPosition(pos);
    transform_.SetRotation(rot);
    // World scale 2 under a parent of scale 4 becomes local 0.5; a zero parent axis keeps the
    // world value instead of dividing.
    Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : Vec3(1);
    transform_.SetLocalScale(Vec3(parentScale.x != 0 ? scale.x / parentScale.x : scale.x,
                                  parentScale.y != 0 ? scale.y / parentScale.y : scale.y,
                                  parentScale.z != 0 ? scale.z / parentScale.z : scale.z));
  }
  // Last, so that hooks see the new parent and final pose.
  RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

}  // namespace engine
