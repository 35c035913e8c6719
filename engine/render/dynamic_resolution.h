#pragma once
// Dynamic resolution, as phone games do it: the 3D view is drawn at a scale of the window
// between `minScale` and 1, chosen from the measured frame times, so a frame whose pixel
// work would miss the budget is drawn smaller and stretched rather than late. The
// interface is drawn at full size whatever the scale.
//
// Every `window` frames it looks at the slowest tenth of them: above `high` of the
// budget it shrinks (pixel work goes with the square of the scale, so by the square root
// of the overshoot); below `low` it grows by a small step. Scales move in steps of 1/20,
// so a steady load settles instead of resizing the target every look.
//
// Drawing smaller only pays when the stretch over the window costs less than the pixels
// it saves (true of GPUs; a software rasteriser can lose): when a smaller view is not
// faster than the last look at full size, it goes back to 1 and stays there for a while.

#include <vector>

namespace engine {

// The fixed scale of the 3D view for a screen of `pixelRatio` device pixels per layout
// pixel where frame times cannot steer one (a browser page: WebGL cannot wait for the GPU,
// so the page never sees its pixel work): the view gets at most `maxDensity` pixels per
// layout pixel, in steps of 1/20, never below 0.5. A software rasteriser keeps 1 (for it
// the stretch costs more than the pixels it saves).
float FixedViewScale(double pixelRatio, bool softwareRasteriser, double maxDensity = 2.0);

class DynamicResolution {
 public:
  struct Settings {
    float minScale = 0.5f;
    float budgetMs = 1000.0f / 60.0f;
    float high = 0.85f;  // of the budget
    float low = 0.6f;
    int window = 20;     // frames per look
    int holdLooks = 30;  // looks at full size after scaling did not pay
  };

  DynamicResolution() : DynamicResolution(Settings{}) {}
  explicit DynamicResolution(Settings settings) : settings_(settings) {}

  // Takes one frame's time; returns the scale to draw the next frame at.
  float Update(double frameMs);
  float scale() const { return scale_; }
  void Reset(float scale = 1.0f);

 private:
  Settings settings_;
  float scale_ = 1.0f;
  std::vector<float> window_;
  float slowAtFull_ = 0;  // the last look's figure at full size
  int hold_ = 0;
};

}  // namespace engine
