#pragma once
// A button drawn with several images: every graphic in `Graphics` takes the button's tint,
// cross-faded in real time. Only the colour-tint transition is supported: any other
// throws std::logic_error at the first change of state.

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace engine::ui {
class Graphic;
}

class MultiImageButton : public engine::ui::Button {
 public:
  std::vector<engine::Ref<engine::ui::Graphic>> Graphics;

 protected:
  void DoStateTransition(engine::ui::SelectionState state, bool instant) override;
};
