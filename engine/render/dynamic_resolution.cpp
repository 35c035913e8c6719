#include "engine/render/dynamic_resolution.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
float Quantise(float s) { return std::round(s * 20.0f) / 20.0f; }
}  // namespace

float FixedViewScale(double pixelRatio, bool softwareRasteriser, double maxDensity) {
  if (softwareRasteriser || !(pixelRatio > maxDensity) || !(maxDensity > 0)) return 1.0f;
  // Rounded down: the step below keeps the density at or under the bound.
  const float s = std::floor(static_cast<float>(maxDensity / pixelRatio) * 20.0f) / 20.0f;
  return std::clamp(s, 0.5f, 1.0f);
}

float DynamicResolution::Update(double frameMs) {
  window_.push_back(static_cast<float>(frameMs));
  if (static_cast<int>(window_.size()) < std::max(settings_.window, 1)) return scale_;
  // The slowest tenth of the window: one hitch does not shrink the view, a run of slow
  // frames does.
  const size_t k = window_.size() - 1 - window_.size() / 10;
  std::nth_element(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(k),
                   window_.end());
  const float slow = window_[k];
  window_.clear();
  const float high = settings_.high * settings_.budgetMs, low = settings_.low * settings_.budgetMs;
  if (scale_ >= 1.0f) {
    slowAtFull_ = slow;
    if (hold_ > 0) {
      --hold_;
      return scale_;
    }
  } else if (slowAtFull_ > 0 && slow >= slowAtFull_) {
    scale_ = 1.0f;
    hold_ = settings_.holdLooks;
    return scale_;
  }
  float next = scale_;
  if (slow > high)
    next = Quantise(std::min(scale_ - 0.05f, scale_ * std::sqrt(high / slow)));
  else if (slow < low)
    next = Quantise(scale_ + 0.05f);
  scale_ = std::clamp(next, settings_.minScale, 1.0f);
  return scale_;
}

void DynamicResolution::Reset(float scale) {
  scale_ = std::clamp(scale, settings_.minScale, 1.0f);
  window_.clear();
  slowAtFull_ = 0;
  hold_ = 0;
}

}  // namespace engine
