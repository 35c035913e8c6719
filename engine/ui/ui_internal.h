#pragma once
// Calls between the toolkit's own files; not for game code.

#include <algorithm>
#include <vector>

#include "engine/core/object.h"

namespace engine::ui {

// Advances every running colour fade.
void TickGraphicFades(float scaledDt, float realDt);
// Arranges layout groups and writes derived positions into Transforms.
void ApplyLayout();
// Advances the interface animators.
void TickAnimators(float scaledDt, float realDt);

// Live instances of a component type, in registration order, so per-frame work never
// searches the scene.
template <class T>
class LiveList {
 public:
  static void Add(T* t) {
    auto& l = list();
    if (std::find(l.begin(), l.end(), Ref<T>(t)) == l.end()) l.push_back(t);
  }
  static void Remove(T* t) { std::erase(list(), Ref<T>(t)); }
  static std::vector<Ref<T>> Snapshot() {
    auto& l = list();
    std::erase_if(l, [](const Ref<T>& r) { return !r; });
    return l;
  }

 private:
  static std::vector<Ref<T>>& list() {
    static std::vector<Ref<T>> l;
    return l;
  }
};

}  // namespace engine::ui
