#pragma once
// Scene search for every active component of a kind (breakables of a stage, for example).
// Walks the active scene root by root; never called per frame.

#include <vector>

#include "engine/scene/world.h"

struct FindInterfaces {
  template <class T>
  static std::vector<T*> Find() {
    std::vector<T*> out;
    for (const auto& root : engine::World::Current().activeScene().roots()) {
      if (root->IsDestroyed()) continue;
      for (T* t : root->template GetComponentsInChildren<T>()) out.push_back(t);
    }
    return out;
  }
};
