#pragma once
// A node of the scene: name, activation, layer, tag, transform, children, components.
// It owns its children and components; everything else holds Refs.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/object.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"

namespace engine {

class Scene;

class SceneObject : public Object {
 public:
  explicit SceneObject(std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  int layer() const { return layer_; }
  void SetLayer(int layer) {
    layer_ = layer;
    ++layersVersion_;
  }
  void SetLayerRecursively(int layer);
  // Bumped whenever any object's layer is set: physics tells from it that its layers are
  // still those it last looked at.
  static uint64_t layersVersion() { return layersVersion_; }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  Scene* scene() const;
  // Descendant by "a/b/c" path of child names; null when absent.
  SceneObject* Find(std::string_view path) const;
  // Reparents; null makes it a root of its scene.
  void SetParent(SceneObject* parent, bool worldPositionStays = true);
  // Bumped whenever any object's activation, parent or components change, or anything is
  // destroyed: lets derived data (the interface's layout) tell that the tree is as it was.
  static uint64_t structureVersion() { return structureVersion_; }
  static void StructureChanged() { ++structureVersion_; }

  template <class T, class... A>
  T* AddComponent(A&&... args) {
    auto c = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* GetComponent() const {
    // Game code asks the same objects for the same components every frame, and a
    // dynamic_cast that fails compares type names: the last answers are kept, by type.
    const int type = LookupType<T>();
    Lookup& e = lookups_[static_cast<size_t>(type) % kLookups];
    if (e.type == type && (!e.owner || !e.owner->IsDestroyed())) return static_cast<T*>(e.found);
    for (const auto& c : components_)
      if (!c->IsDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) {
          e = {type, t, c.get()};
          return t;
        }
    e = {type, nullptr, nullptr};
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (!c->IsDestroyed())
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
      if (auto* t = o->GetComponent<T>()) return t;
    return nullptr;
  }

 private:
  friend class Scene;
  friend class World;
  friend class Transform;

  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (const auto& ch : children_) ch->CollectInChildren(out, includeInactive);
  }
  void Attach(std::unique_ptr<Component> c);
  // Whenever the list of components changes.
  void ForgetLookups() const { lookups_ = {}; }
  static int NextLookupType();
  template <class T>
  static int LookupType() {
    static const int type = NextLookupType();
    return type;
  }
  void RefreshActive(bool parentActive);
  std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = kLayerDefault;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Transform transform_;
  SceneObject* parent_ = nullptr;
  Scene* scene_ = nullptr;  // set on roots; children ask their root
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  // Recent GetComponent answers (null ones too), by type; `owner` is the component the
  // answer is part of, so that one marked for destruction is looked past.
  struct Lookup {
    int type = -1;
    void* found = nullptr;
    const Component* owner = nullptr;
  };
  static constexpr size_t kLookups = 4;
  mutable std::array<Lookup, kLookups> lookups_{};
  static inline uint64_t structureVersion_ = 0;
  static inline uint64_t layersVersion_ = 0;
};

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}

}  // namespace engine
