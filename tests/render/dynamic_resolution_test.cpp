// The dynamic-resolution controller, fed frame times by hand.

#include "engine/render/dynamic_resolution.h"

#include <gtest/gtest.h>

namespace {

using engine::DynamicResolution;

// Feeds `looks` windows of `ms` frames, whatever the scale; returns the scale after them.
float Feed(DynamicResolution& d, double ms, int looks) {
  for (int i = 0; i < looks * 20; ++i) d.Update(ms);
  return d.scale();
}

// Frames as a GPU draws them: a fixed part and a part that goes with the pixels drawn.
float Settle(DynamicResolution& d, double fixedMs, double pixelMsAtFull, int looks = 40) {
  for (int i = 0; i < looks * 20; ++i) d.Update(fixedMs + pixelMsAtFull * d.scale() * d.scale());
  return d.scale();
}

TEST(DynamicResolution, ItSettlesWhereTheFrameFitsWithinItsFloorAndOne) {
  DynamicResolution d;
  EXPECT_FLOAT_EQ(Settle(d, 2, 8), 1.0f) << "within budget at full size";
  // 34 ms at full size: shrinks until the frame is inside the budget.
  const float s = Settle(d, 4, 30);
  EXPECT_GT(s, 0.5f);
  EXPECT_LT(s, 0.8f);
  EXPECT_LT(4 + 30 * s * s, 1000.0 / 60) << "at " << s;
  // Too heavy even at the floor: stays there.
  EXPECT_FLOAT_EQ(Settle(d, 4, 80), 0.5f);
  // The load eases: back to full size, exactly.
  EXPECT_FLOAT_EQ(Settle(d, 2, 4), 1.0f);
}

TEST(DynamicResolution, OneHitchInAWindowDoesNotShrinkIt) {
  DynamicResolution d;
  for (int look = 0; look < 5; ++look)
    for (int i = 0; i < 20; ++i) d.Update(i == 7 ? 60.0 : 9.0);
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

// Where stretching costs more than the pixels it saves (a software rasteriser), a smaller
// view that is no faster goes back to full size and stays there.
TEST(DynamicResolution, ShrinkingThatDoesNotPayIsUndone) {
  DynamicResolution d;
  EXPECT_LT(Feed(d, 20.0, 1), 1.0f);  // over budget at full size: tries smaller
  EXPECT_FLOAT_EQ(Feed(d, 22.0, 1), 1.0f) << "smaller and slower: back to full size";
  EXPECT_FLOAT_EQ(Feed(d, 20.0, 10), 1.0f) << "and it holds there for a while";
}

}  // namespace

TEST(FixedViewScale, TheViewKeepsAtMostTwoPixelsPerLayoutPixel) {
  struct Case {
    double ratio;
    bool software;
    float scale;
  };
  const Case cases[] = {
      {1.0, false, 1.0f},                         // a desktop browser: full size
      {2.0, false, 1.0f},                         // exactly at the bound
      {2.625, false, 0.75f},                      // 2/2.625 = 0.762, rounded down to a step
      {3.0, false, 0.65f},                        // a phone at 3x: 0.667 down to 0.65
      {4.0, false, 0.5f},    {6.0, false, 0.5f},  // never below the floor
      {0.5, false, 1.0f},                         // a zoomed-out page: never above 1
      {3.0, true, 1.0f},   // software GL: the stretch costs more than it saves
      {0.0, false, 1.0f},  // a ratio the browser could not tell
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(engine::FixedViewScale(c.ratio, c.software), c.scale)
        << "ratio " << c.ratio << (c.software ? ", software" : "");
}
