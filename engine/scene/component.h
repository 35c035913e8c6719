#pragma once
// Behaviour attached to a scene object. The runtime calls the hooks below; see world.h for
// when. A component is owned by its scene object and dies with it.

#include <cstdint>
#include <string>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class SceneObject;
class Transform;
struct Collision;     // engine/physics
struct TriggerEvent;  // engine/physics

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Timed sequences owned by this component (see engine/core/routine.h).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle h) const;

  // Lifecycle hooks.
  virtual void OnCreate() {}  // created active, or first activated
  virtual void OnEnable() {}
  virtual void Start() {}  // before the first Update
  // A component that does not override one of these three is left out of that pass from
  // then on (the default marks it so); an override must not call Component's own.
  virtual void Update() { skipsPasses_ |= kSkipsUpdate; }
  virtual void LateUpdate() { skipsPasses_ |= kSkipsLateUpdate; }
  virtual void FixedUpdate() { skipsPasses_ |= kSkipsFixedUpdate; }
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Physics hooks, delivered after the physics step.
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(const TriggerEvent&) {}
  virtual void OnTriggerExit(const TriggerEvent&) {}
  // Application hooks.
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}

  // Whether OnEnable has run without a matching OnDisable.
  bool isLive() const { return live_; }
  bool hasStarted() const { return started_; }

 private:
  friend class SceneObject;
  friend class World;
  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool live_ = false;
  bool started_ = false;
  static constexpr uint8_t kSkipsUpdate = 1, kSkipsLateUpdate = 2, kSkipsFixedUpdate = 4;
  uint8_t skipsPasses_ = 0;
  uint64_t order_ = 0;  // creation order within the world, from 1
};

}  // namespace engine
