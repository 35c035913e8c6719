#pragma once
// A full-screen image that fades the view to black or back from black in half a second of
// real time, so slow motion does not stretch it. The image's fill amount is the share of
// the screen covered.

#include "engine/core/object.h"
#include "engine/core/stopwatch.h"
#include "engine/scene/component.h"
#include "engine/ui/image.h"

class BlackoutCamera : public engine::Component {
 public:
  static constexpr int kFadeMs = 500;

  engine::Ref<engine::ui::Image> image;

  // Covers the screen and opens every stage load with a fade from black.
  void Init();
  void Blackout();
  void Clarification();
  bool Fading() const { return toBlackout || toClarification; }

  void Update() override;
  void OnDestroy() override;

 private:
  void SetFill(float f);

  engine::Stopwatch timer;
  bool toBlackout = false;
  bool toClarification = false;
  bool subscribed = false;
};
