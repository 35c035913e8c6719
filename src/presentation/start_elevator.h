#pragma once
// The elevator every stage is entered by. It rises into the room with the ninja on it,
// walks the ninja off onto the floor and hands control to the player. The whole ride is
// scripted through the player's state controller, in steps of 0.02 s of real time, so
// slow motion left over from the previous stage cannot stretch it.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/scene/scene_object.h"

#include "src/stage/stage.h"

class Player;

class StartElevator : public StageEvent {
 public:
  // One step of the ride, seconds of real time.
  static constexpr float kStep = 0.02f;

  // Raised when the player has walked off the elevator.
  engine::Signal<> PlayerExitFromElevatorEvent;

  // Authored in the stage template.
  engine::Ref<engine::SceneObject> elevator;  // the platform
  engine::Vec3 startElevatorPosLocal{0};      // platform position at the start of the ride
  engine::Vec3 endElevatorPosLocal{0};        // platform position at the end of the ride
  engine::Vec3 posPlayerOnElevator{0, 1, 0};  // the ninja on the platform, platform space
  float time = 1;                             // duration of the ride
  engine::Vec3 moveToPos{0};                  // world point the ninja walks to afterwards
  float timeMove = 0.5f;                      // duration of that walk

  // The ride has been started (once per stage copy).
  bool start = false;

 protected:
  void CallLoadStage() override;
  void CallLateUpdateStage() override;

 private:
  engine::Routine Ride();
  ::Player* StagePlayer() const;
  engine::Vec3 PlatformPoint() const;
  void PutPlayerOnPlatform() const;
};
