/*
 * Ties one shared arrow to the stage that is currently running. Loading a stage hides the arrow,
 * subscribes to the elevator's exit signal and records the starting distance; each late update
 * then compares the present distance with it to set size, opacity and direction. The exit signal
 * clears `gamePlay`, which stops those updates from showing the arrow again.
 */
#include "src/presentation/arrow_to_elevator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/transform.h"
#include "engine/scene/world.h"
#include "engine/ui/rect_transform.h"

#include "src/player/player.h"
#include "src/presentation/end_elevator.h"
#include "src/stage/stage_context.h"

using namespace engine;

void ArrowToElevator::OnCreate() {
  if (!ClaimSingleInstance(this, Singleton)) return;
  if (ui::Image* img = arrowSprite.Get()) {
    const Vec2 size = img->rectTransform().sizeDelta();
    StartSize = {size.x, size.y, 0};
  }
}

void ArrowToElevator::OnDestroy() {
  if (Singleton == this) Singleton = nullptr;
}

void ArrowToElevator::Show() {
  if (ui::Image* img = arrowSprite.Get()) img->SetEnabled(true);
}

void ArrowToElevator::Hide() {
  if (ui::Image* img = arrowSprite.Get()) img->SetEnabled(false);
}

void ArrowToElevator::SetAlpha(float alpha) {
  if (ui::Image* img = arrowSprite.Get()) img->SetColor(img->color().WithAlpha(alpha));
}

void ArrowToElevator::SetSize(float x, float y) {
  if (ui::Image* img = arrowSprite.Get()) img->rectTransform().SetSizeDelta({x, y});
}

void ArrowToElevator::SetPositionAndDirect(const Vec3& direct) {
  SceneObject* a = arrow.Get();
  if (!a || (direct.x == 0 && direct.y == 0)) return;
  // The angle is measured from the x axis, so a direction of (0, 1) gives 90 degrees; the zero
  // vector was turned away above because it has no direction.
  a->transform().SetLocalRotation(
      AngleAxis(std::atan2(direct.y, direct.x) * kRad2Deg, Vec3(0, 0, 1)));
}

namespace {
bool IsFirstStage() {
  LevelView* level = StageContext::Of().Level();
  return level && level->CurrStageNumber == 0;
}
}  // namespace

float StageArrowToElevator::DistanceToPlatform() const {
  const Stage* s = stage.Get();
  const ::StagePlayer* p = s ? s->PlayerStage.Get() : nullptr;
  const EndElevator* end = endElevator.Get();
  const SceneObject* platform = end ? end->elevator.Get() : nullptr;
  // A missing ninja or platform counts as distance 0.
  if (!p || !platform) return 0;
  return Distance(p->transform().position(), platform->transform().position());
}

void StageArrowToElevator::CallLoadStage() {
  if (ArrowToElevator* a = ArrowToElevator::Singleton.Get()) a->Hide();
  if (!IsFirstStage()) gamePlay = true;
  if (EndElevator* end = endElevator.Get())
    end->PlayerExitFromStage.Add(this, &StageArrowToElevator::StopGame);
  startDist = DistanceToPlatform();
}

void StageArrowToElevator::CallLateUpdateStage() {
  Stage* s = stage.Get();
  ArrowToElevator* a = ArrowToElevator::Singleton.Get();
  const ::StagePlayer* p = s ? s->PlayerStage.Get() : nullptr;
  if (!s || !a || !p || !gamePlay || !s->IsBossDead()) return;
  show = true;
  // A stage that starts at the exit has nothing to shrink from: the arrow is at full size.
  const float f = startDist > 0 ? 1 - DistanceToPlatform() / startDist : 1;
  // With an authored width of 200, a quarter of the way gives 50, raised to 80, and three quarters
  // gives 150. The inner max keeps the upper bound from falling below the lower one, which
  // std::clamp requires, when the authored width is under 80.
  const float size = std::clamp(f * a->StartSize.x, kMinSize, std::max(kMinSize, a->StartSize.x));
  a->SetSize(size, size);
  // A ninja farther away than at the start makes `f` negative, and the lower bound then holds the
  // opacity at 0.1.
  a->SetAlpha(std::clamp(f, kMinAlpha, 1.0f));
  a->SetPositionAndDirect(localPositionElevator - p->transform().position());
  a->Show();
}

void StageArrowToElevator::StopGame() {
  gamePlay = false;
  if (ArrowToElevator* a = ArrowToElevator::Singleton.Get()) a->Hide();
}

void StageArrowToElevator::CallUnLoadStage() {
  if (!show) return;
  if (ArrowToElevator* a = ArrowToElevator::Singleton.Get()) a->Hide();
}
