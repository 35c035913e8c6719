#pragma once
// Stars that fade in and out, each on its own phase, in real time.

#include <vector>

#include "engine/core/object.h"
#include "engine/render/renderer.h"
#include "engine/scene/component.h"

class StarTwinkle : public engine::Component {
 public:
  std::vector<engine::Ref<engine::Renderer>> stars;
  float period = 2.4f;

  void Update() override;

 private:
  float clock_ = 0;
};
