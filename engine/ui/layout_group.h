#pragma once
// Arranges the active children of a widget in a row, left to right (the stage icons).
// Children keep their own size unless the group is told to control or expand it.

#include "engine/scene/component.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

enum class TextAnchor;

struct Padding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class HorizontalLayoutGroup : public Component {
 public:
  Padding padding;
  float spacing = 0;
  // Where the row sits in the rectangle when it does not fill it (9 positions).
  int childAlignment = 0;  // a TextAnchor value: 0 upper left ... 8 lower right
  bool childControlWidth = false;
  bool childControlHeight = false;
  bool childForceExpandWidth = false;
  bool childForceExpandHeight = false;
  bool reverseArrangement = false;

  void SetChildAlignment(TextAnchor a) { childAlignment = static_cast<int>(a); }
  // Places the children now (the interface also does it every frame).
  void Arrange();

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine::ui
