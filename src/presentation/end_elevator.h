#pragma once
// The elevator every stage is left by. It waits at the exit; once the stage can be left
// (its boss, if it has one, is dead) a ninja in the player's hands that touches a floor or
// a wall inside its entry zone is taken: dropped to the floor, run onto the platform and lifted
// away, which carries it within reach of the stage's end point and so completes the stage. The boss
// arrival sequence also moves the platform, to carry the boss away.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/scene/scene_object.h"

#include "src/stage/stage.h"

class Player;

class EndElevator : public StageEvent {
 public:
  static constexpr const char* IsGrounded = "IsGrounded";
  // The drop to the floor: the ray that finds the floor under the ninja, how far above the
  // floor point the ninja stops, and the speeds of the drop and of the run-in.
  static constexpr float kFloorRay = 0.905f;
  static constexpr float kFloorSearch = 100.0f;
  static constexpr float kDropSpeed = 8.0f;
  static constexpr float kRunSpeed = 10.0f;

  // Raised when the elevator takes the player.
  engine::Signal<> PlayerExitFromStage;

  // Authored in the stage template.
  engine::Vec2 zoneZ{0, 0};  // world x range of the entry zone (min, max)
  float posZoneY = 0;        // world y of the zone's centre line
  float maxRadiusToZone = 1;
  engine::Ref<engine::SceneObject> elevatorEnd;  // where on the platform the ninja stops
  float delayToStartElevator = 0.3f;             // seconds of real time
  engine::Ref<engine::SceneObject> elevator;     // the platform
  engine::Vec3 startLocalPos{0};
  engine::Vec3 endLocalPos{0};
  engine::Vec3 playerPosOnElevator{0, 1, 0};  // platform space

  engine::SceneObject* ExitPlatform() const override { return elevator.Get(); }
  engine::Vec3 RiderPosition() const override { return playerPosOnElevator; }
  float timeUp = 2;

  // The player's ride has begun (once per stage copy).
  bool start = false;
  // The ride in progress, or none.
  engine::RoutineHandle anim;

  // The entry test on its own: would the player be taken now?
  bool PlayerInZone() const;
  bool IsRiding() const { return IsRoutineRunning(anim); }

 protected:
  void CallUpdateStage() override;
  // A stage taken away mid-ride (the next stage loaded while a slowed ride still runs, a
  // restart, a skipped stage) would leave the ninja invulnerable for good: the ride's own
  // last step is taken here instead.
  void CallUnLoadStage() override;

 private:
  engine::Routine PlayerRide();
  ::Player* StagePlayer() const;
};
