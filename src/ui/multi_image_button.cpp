#include "src/ui/multi_image_button.h"

#include <stdexcept>
#include <string>

#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"

void MultiImageButton::DoStateTransition(engine::ui::SelectionState state, bool instant) {
  const engine::Color color = StateTint(state);
  if (!gameObject().activeInHierarchy()) return;
  if (transition() != engine::ui::Transition::ColorTint) {
    throw std::logic_error("MultiImageButton '" + gameObject().name() +
                           "': only the colour tint transition is supported");
  }
  const float duration = instant ? 0.0f : colors().fadeDuration;
  for (const auto& g : Graphics)
    if (engine::ui::Graphic* graphic = g.Get())
      graphic->CrossFadeColor(color, duration, true, true);
}
