#pragma once
// A developer's graph of the last few seconds of frame times, as the frame loop measured
// them: one bar per frame, green within a 60 Hz frame, amber within two, red beyond, and
// a thin line at the 60 Hz budget. It never catches the pointer.

#include "engine/ui/graphic.h"

namespace engine::ui {

class FrameTimeGraph : public Graphic {
 public:
  // Milliseconds at the top of the graph; longer frames are drawn to the top.
  float fullScaleMs = 33.4f;

  void OnCreate() override;
  void PopulateMesh(UiMesh& mesh, const WidgetFrame& frame) const override;
};

}  // namespace engine::ui
