#pragma once
// The receiver of enemy fire on anything that can be hit, the player included. Every hit
// carries damage 1.

#include "engine/core/signal.h"
#include "engine/scene/component.h"

using Damag = engine::Signal<int>;

class TakeDamag : public engine::Component {
 public:
  Damag Take;

  void AddDamag() {
    if (!Take.Empty()) Take(1);
  }
};
