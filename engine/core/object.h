#pragma once
// Every scene object and component is an Object: it owns a slot in a generational table,
// so that a Ref<T> to it reads as null once it has been destroyed and reaped.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class World;

struct Handle {
  uint32_t index = 0;  // 0 is the null handle
  uint32_t generation = 0;
  friend bool operator==(Handle, Handle) = default;
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  Handle handle() const { return handle_; }
  // Marked for destruction; it is reaped at the end of the frame.
  bool IsDestroyed() const { return destroyed_; }

  // Resolves a handle; null when the target has been reaped (or never existed).
  static Object* Resolve(Handle h);
  // Number of live objects (for leak and soak checks).
  static size_t LiveCount();

 private:
  friend class World;  // marks objects for destruction
  void MarkDestroyed() { destroyed_ = true; }

  Handle handle_;
  bool destroyed_ = false;
};

// A non-owning handle to an Object of type T. Compares equal to null once the target is
// reaped, as a destroyed object of the modelled runtime compares equal to none.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}

  T* Get() const {
    if (h_.index == 0) return nullptr;
    return static_cast<T*>(Object::Resolve(h_));
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  Handle handle() const { return h_; }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  Handle h_;
};

// Checked downcast of a Ref: null when the target is not a U.
template <class U, class T>
Ref<U> RefCast(const Ref<T>& r) {
  return Ref<U>(dynamic_cast<U*>(r.Get()));
}

}  // namespace engine
