#pragma once
// Multicast notifications. Handlers run in subscription order. Adding or removing a
// handler replaces the chain, so a raise works on the chain it started with: a handler
// added during a raise is not called by it, one removed during it still is.
// A handler bound to an Object (`sig.Add(this, &Foo::OnBar)`) is removed by the same
// pair and is skipped once its object has been reaped.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/object.h"

namespace engine {

// Returned by Signal::Add for a free-standing handler; pass it to Remove.
struct Connection {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

template <class... Args>
class Signal {
 public:
  using Fn = std::function<void(Args...)>;

  // A free-standing handler.
  Connection Add(Fn fn) {
    Slot s;
    s.fn = std::move(fn);
    s.id = NextId();
    Connection c{s.id};
    Append(std::move(s));
    return c;
  }

  // A member handler; `obj` may be any class. Objects are checked for liveness.
  template <class C>
  void Add(C* obj, void (C::*method)(Args...)) {
    Slot s;
    s.owner = obj;
    s.key = KeyOf(method);
    if constexpr (std::is_base_of_v<Object, C>) {
      s.life = static_cast<const Object*>(obj)->handle();
      s.checkLife = true;
    }
    s.fn = [obj, method](Args... args) { (obj->*method)(args...); };
    s.id = NextId();
    Append(std::move(s));
  }

  // Removes the last subscription of this (object, member) pair, as the modelled
  // runtime's delegate removal does.
  template <class C>
  void Remove(C* obj, void (C::*method)(Args...)) {
    auto key = KeyOf(method);
    RemoveWhere([&](const Slot& s) { return s.owner == obj && s.key == key; });
  }

  void Remove(Connection c) {
    RemoveWhere([&](const Slot& s) { return s.id == c.id; });
  }

  void Clear() { slots_.reset(); }
  bool Empty() const { return !slots_ || slots_->empty(); }
  size_t Count() const { return slots_ ? slots_->size() : 0; }

  void operator()(Args... args) const {
    std::shared_ptr<const std::vector<Slot>> snapshot = slots_;
    if (!snapshot) return;
    for (const Slot& s : *snapshot) {
      if (s.checkLife && Object::Resolve(s.life) == nullptr) continue;
      s.fn(args...);
    }
  }

 private:
  using Key = std::array<unsigned char, 32>;
  struct Slot {
    Fn fn;
    const void* owner = nullptr;
    Key key{};
    Handle life;
    bool checkLife = false;
    uint64_t id = 0;
  };

  template <class M>
  static Key KeyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key));
    Key k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }

  static uint64_t NextId() {
    static uint64_t next = 0;
    return ++next;
  }

  void Append(Slot s) {
    auto chain = slots_ ? std::make_shared<std::vector<Slot>>(*slots_)
                        : std::make_shared<std::vector<Slot>>();
    chain->push_back(std::move(s));
    slots_ = std::move(chain);
  }

  template <class Pred>
  void RemoveWhere(Pred pred) {
    if (!slots_) return;
    for (size_t i = slots_->size(); i-- > 0;) {
      if (pred((*slots_)[i])) {
        auto chain = std::make_shared<std::vector<Slot>>(*slots_);
        chain->erase(chain->begin() + static_cast<std::ptrdiff_t>(i));
        slots_ = std::move(chain);
        return;
      }
    }
  }

  std::shared_ptr<const std::vector<Slot>> slots_;
};

}  // namespace engine
