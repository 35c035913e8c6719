/*
 * Derives the fill amount from a stopwatch, with two flags, never both set, choosing the
 * direction. Blackout and Clarification set the starting fill and start the watch; Update follows
 * it and, once the time is up, resets it for the next fade.
 */
#include "src/presentation/blackout_camera.h"

#include <algorithm>

#include "src/stage/stage_context.h"

namespace {
LevelView* CurrentLevel() { return StageContext::Of().Level(); }
}  // namespace

void BlackoutCamera::SetFill(float f) {
  if (engine::ui::Image* img = image.Get()) img->SetFillAmount(f);
}

void BlackoutCamera::Init() {
  timer = engine::Stopwatch();
  SetFill(1);
  LevelView* level = CurrentLevel();
  // The flag keeps a repeated Init from adding the handler twice; without a level it stays false,
  // so a later Init can still subscribe.
  if (level && !subscribed) {
    level->Load.Add(this, &BlackoutCamera::Clarification);
    subscribed = true;
  }
}

void BlackoutCamera::Blackout() {
  toBlackout = true;
  toClarification = false;
  SetFill(0);
  timer.Start();
}

void BlackoutCamera::Clarification() {
  toBlackout = false;
  toClarification = true;
  SetFill(1);
  // A clarification during another one carries on with the running stopwatch.
  timer.Start();
}

void BlackoutCamera::Update() {
  if (!toBlackout && !toClarification) return;
  const int64_t ms = timer.ElapsedMilliseconds();
  const float share = static_cast<float>(ms) / kFadeMs;
  const float target = toBlackout ? 1.0f : 0.0f;
  // At 125 ms the share is 0.25: a blackout covers 0.25, a clarification 0.75.
  SetFill(toBlackout ? std::min(1.0f, share) : std::max(0.0f, 1.0f - share));
  if (ms >= kFadeMs) {
    SetFill(target);
    timer.Reset();
    toBlackout = toClarification = false;
  }
}

void BlackoutCamera::OnDestroy() {
  if (!subscribed) return;
  if (LevelView* level = CurrentLevel()) level->Load.Remove(this, &BlackoutCamera::Clarification);
}
