/*
 * Takes the ninja out of the stage with a single routine started from the stage update.
 * PlayerInZone decides when, and `start` then keeps it from answering yes again. The ride takes
 * control from the player, moves the ninja by setting positions through drop, run and lift, and
 * hands control back at the end. Because the ninja can disappear during a wait, the routine
 * fetches it again after each one.
 */
#include "src/presentation/end_elevator.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/transform.h"

#include "src/player/animation_controll.h"
#include "src/player/player.h"
#include "src/player/time_controll.h"

using namespace engine;

::Player* EndElevator::StagePlayer() const {
  Stage* s = stage.Get();
  return s ? dynamic_cast<::Player*>(s->PlayerStage.Get()) : nullptr;
}

bool EndElevator::PlayerInZone() const {
  Stage* s = stage.Get();
  ::Player* p = StagePlayer();
  if (!s || !p || start) return false;
  if (p->IsDead() || !s->IsBossDead()) return false;
  // A ninja already moved by a script (the boss's exit on a level's first stage walks it
  // onto this platform and lifts it itself) is not taken a second time.
  if (p->StateController().PlayerControll()) return false;
  const Vec3 pos = p->transform().position();
  if (!(pos.x > zoneZ.x && pos.x < zoneZ.y)) return false;
  if (!(std::fabs(posZoneY - pos.y) < maxRadiusToZone)) return false;
  // A ninja in flight never boards: it must touch a wall or stand on something.
  const ContactPlayer c = p->StateController().GetContacts();
  return c.Left || c.Right || c.Down;
}

void EndElevator::CallUnLoadStage() {
  // A ride that has ended by itself already gave control back, so only a running one is undone
  // here.
  if (!IsRiding()) return;
  StopRoutine(anim);
  anim = {};
  if (::Player* p = StagePlayer()) {
    p->StateController().EndControll();
    p->SetIsInvulnerable(false);
  }
}

void EndElevator::CallUpdateStage() {
  if (!PlayerInZone()) return;
  anim = StartRoutine(PlayerRide());
  start = true;
}

Routine EndElevator::PlayerRide() {
  // Listeners hear of the ride before the ninja is touched; the exit arrow hides itself on this
  // signal.
  if (!PlayerExitFromStage.Empty()) PlayerExitFromStage();
  ::Player* p = StagePlayer();
  if (!p) co_return;
  PlayerStateController& sc = p->StateController();
  sc.PlayerDirection(-1);
  p->StopInvulnerability();
  p->SetIsInvulnerable(true);
  if (TimeControll* tc = TimeControll::Singleton.Get()) tc->PauseTimeControl();
  sc.BeginControll();

  // Drop to the floor.
  const LayerMask map = Layers::Bit(kLayerMap);
  RaycastHit floor;
  const auto solid = QueryTriggerInteraction::Ignore;
  // The short ray asks whether the ninja already stands on the floor; only if it misses does the
  // long one look for the height to drop to. A floor at y = 2 stops the ninja at 2.905.
  if (!Physics::Raycast(p->transform().position(), -Up(), kFloorRay, map, solid) &&
      Physics::Raycast(p->transform().position(), -Up(), floor, kFloorSearch, map, solid)) {
    while ((p = StagePlayer()) && p->transform().position().y > floor.point.y + kFloorRay) {
      Vec3 pos = p->transform().position();
      pos.y = std::fmax(pos.y - kDropSpeed * Time::deltaTime(), floor.point.y + kFloorRay);
      p->StateController().SetPosition(pos);
      co_await NextFrame{};
    }
  }
  if (!(p = StagePlayer())) co_return;

  p->Animation().ResetAnimator();
  p->StateController().PlayerRun();

  // Run in. Facing direction -1 is facing +x, where the platform waits.
  const float endX =
      elevatorEnd ? elevatorEnd->transform().position().x : p->transform().position().x;
  while ((p = StagePlayer()) && p->transform().position().x < endX) {
    Vec3 pos = p->transform().position();
    pos.x += kRunSpeed * Time::deltaTime();
    p->StateController().SetPosition(pos);
    co_await NextFrame{};
  }
  if (!(p = StagePlayer())) co_return;
  Vec3 pos = p->transform().position();
  // The last run step can overshoot, by up to 0.2 units at 0.02 s a frame, so x is set exactly.
  pos.x = endX;
  p->StateController().SetPosition(pos);
  if (Animator* a = p->GetAnimator()) a->SetBool(IsGrounded, true);
  p->StateController().PlayerStay();
  co_await RealSeconds{delayToStartElevator};

  // Lift.
  for (float t = timeUp; t > 0; t -= Time::deltaTime()) {
    SceneObject* platform = elevator.Get();
    if (platform)
      platform->transform().SetLocalPosition(Lerp(startLocalPos, endLocalPos, 1 - t / timeUp));
    // The ninja's place is computed from the platform's transform, so the platform has to move
    // first or the rider would trail it by a frame.
    if ((p = StagePlayer()) && platform)
      p->StateController().SetPosition(platform->transform().TransformPoint(playerPosOnElevator));
    co_await NextFrame{};
  }

  if ((p = StagePlayer())) {
    p->StateController().EndControll();
    p->SetIsInvulnerable(false);
  }
  anim = {};
}
