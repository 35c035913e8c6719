#include "src/presentation/start_elevator.h"

#include "engine/scene/transform.h"

#include "src/player/drag_to_aim.h"
#include "src/player/player.h"
#include "src/player/time_controll.h"
#include "src/stage/pause.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {
LevelView* TheLevel() { return StageContext::Of().Level(); }
// The stage being played, or -1 outside a level (then the ride behaves as on a middle stage).
int CurrentStageNumber() {
  LevelView* level = TheLevel();
  return level ? level->CurrStageNumber : -1;
}
// Whether the boss arrival takes the ninja over on this stage. Without it (no dialogue for
// the stage, or no arrival sequence in the build) nothing would ever hand control back.
bool BossArrivalTakesOver() {
  LevelView* level = TheLevel();
  return level && level->BossArrivalTakesOver();
}
}  // namespace

::Player* StartElevator::StagePlayer() const {
  Stage* s = stage.Get();
  return s ? dynamic_cast<::Player*>(s->PlayerStage.Get()) : nullptr;
}

Vec3 StartElevator::PlatformPoint() const {
  SceneObject* platform = elevator.Get();
  return platform ? platform->transform().TransformPoint(posPlayerOnElevator)
                  : transform().position();
}

void StartElevator::PutPlayerOnPlatform() const {
  if (::Player* p = StagePlayer()) p->StateController().SetPosition(PlatformPoint());
}

void StartElevator::CallLoadStage() {
  if (::Player* p = StagePlayer()) p->StateController().BeginControll();
  if (SceneObject* platform = elevator.Get())
    platform->transform().SetLocalPosition(startElevatorPosLocal);
  PutPlayerOnPlatform();
}

void StartElevator::CallLateUpdateStage() {
  if (start || Pause::IsPause()) return;
  if (TimeControll* tc = TimeControll::Singleton.Get()) tc->ChannelTimeTo(1);
  StartRoutine(Ride());
  start = true;
}

Routine StartElevator::Ride() {
  const int stageNumber = CurrentStageNumber();
  if (::Player* p = StagePlayer()) {
    PlayerStateController& sc = p->StateController();
    sc.PlayerDirection(-1);
    sc.PlayerStay();
  }
  PutPlayerOnPlatform();
  StageContext& context = StageContext::Of();
  if (stageNumber != 0 && !context.StartRide.Empty()) context.StartRide(true);
  co_await RealSeconds{kStep};

  // Rise.
  const int rise = static_cast<int>(time / kStep);
  for (int i = 0; i < rise; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(rise);
    if (SceneObject* platform = elevator.Get())
      platform->transform().SetLocalPosition(Lerp(startElevatorPosLocal, endElevatorPosLocal, k));
    PutPlayerOnPlatform();
    co_await RealSeconds{kStep};
  }

  while (Pause::IsPause()) co_await NextFrame{};

  // Walk off.
  const int walk = static_cast<int>(timeMove / kStep);
  if (::Player* p = StagePlayer()) p->StateController().PlayerRun();
  const Vec3 from = PlatformPoint();
  for (int i = 0; i < walk; ++i) {
    const float k = static_cast<float>(i) / static_cast<float>(walk);
    if (::Player* p = StagePlayer()) p->StateController().SetPosition(Lerp(from, moveToPos, k));
    co_await RealSeconds{kStep};
  }

  ::Player* p = StagePlayer();
  if (p) p->StateController().PlayerStay();
  if (stageNumber != 0 && !context.StartRide.Empty()) context.StartRide(false);
  // On a level's first stage the boss arrival keeps the ninja scripted until the stage
  // ends; on the eighth it hands control back after the dialogue.
  if ((stageNumber != 0 && stageNumber != 7) || !BossArrivalTakesOver()) {
    if (p) p->StateController().EndControll();
    if (DragToAim* hint = DragToAim::Singleton.Get()) {
      hint->Show();
      hint->Hide(3);
    }
  }
  if (!PlayerExitFromElevatorEvent.Empty()) PlayerExitFromElevatorEvent();
}
