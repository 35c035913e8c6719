#pragma once
// A typed reference from a layer to the object above it that does a job for it. The layer
// that needs the job owns the interface; the composition root (or a test) binds the live
// object. Every interface method has a body that answers "absent" (does nothing, zero,
// false, null), and an unbound reference, or one whose object has been destroyed, calls
// that body: a part of the game that is not there is skipped, never a crash. Whether every
// reference of the real level scene is bound is checked by a test.

#include <memory>

#include "engine/core/object.h"

template <class I>
class Bound {
 public:
  // `impl` is alive as long as the object `owner` (usually impl itself, as a component).
  void Bind(I* impl, const engine::Object* owner) {
    impl_ = impl;
    owned_.reset();
    life_ = owner ? owner->handle() : engine::Handle{};
    checkLife_ = true;
  }
  // A component that implements the interface.
  template <class C>
  void Bind(C* component) {
    Bind(static_cast<I*>(component), static_cast<const engine::Object*>(component));
  }
  // An object that outlives every call through this reference (a test's fake).
  void Bind(I& impl) {
    impl_ = &impl;
    owned_.reset();
    checkLife_ = false;
  }
  // An object the reference keeps alive itself (an adapter over a service).
  void Own(std::unique_ptr<I> impl) {
    owned_ = std::move(impl);
    impl_ = owned_.get();
    checkLife_ = false;
  }
  // An adapter kept here that forwards to `owner`, and is alive as long as owner is.
  void Own(std::unique_ptr<I> impl, const engine::Object* owner) {
    owned_ = std::move(impl);
    impl_ = owned_.get();
    life_ = owner ? owner->handle() : engine::Handle{};
    checkLife_ = true;
  }
  void Unbind() {
    impl_ = nullptr;
    owned_.reset();
    checkLife_ = false;
  }

  // The live object, or null.
  I* Get() const {
    if (!impl_) return nullptr;
    if (checkLife_ && engine::Object::Resolve(life_) == nullptr) return nullptr;
    return impl_;
  }
  bool IsBound() const { return Get() != nullptr; }
  // The live object, or the interface's own "absent" answers.
  I* operator->() const {
    if (I* i = Get()) return i;
    static I absent;
    return &absent;
  }

 private:
  I* impl_ = nullptr;
  std::unique_ptr<I> owned_;
  engine::Handle life_;
  bool checkLife_ = false;
};
