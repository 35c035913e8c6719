#pragma once
// The boss arrival: a talking copy of the level's boss meets the ninja in a short exchange.
// On a level's first stage the boss then walks to the exit and rides away, the platform
// comes back and carries the ninja up, which ends the stage without a fight; on later
// stages the talking boss dissolves and the fight begins. It sits on the level
// controller's object and moves the boss through Game::Enemy::IArrivingBoss.

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

class BaseLevel;
namespace engine {
class SceneObject;
}
namespace engine::ui {
class Canvas;
}
namespace Narrative {
class Dialogue;
}

class BossArrival : public engine::Component {
 public:
  // Scene data.
  float bossFadeTime = 1;                  // seconds the talking boss takes to dissolve
  engine::Ref<engine::ui::Canvas> canvas;  // the bubbles' canvas
  engine::Template playerReplicaUiTemplate;
  engine::Template bossReplicaUiTemplate;

  // Id of the material property "_Fade", which dissolves a boss.
  static int Fade();

  // Places the talking boss for stage-dialogue entry `entry` on the level's current stage
  // and starts the exchange 1.5 seconds on.
  void Begin(BaseLevel& level, int entry);

 private:
  // The two speakers: the ninja, and the boss standing at `bossTr`.
  void InitDialogue(Narrative::Dialogue& dialogue, engine::SceneObject* bossTr);
  engine::Routine ShowDialogueProcess(float delay, engine::Ref<Narrative::Dialogue> dialogue,
                                      engine::Ref<engine::SceneObject> boss);
  // Dissolves a boss over `time` seconds, then leaves its "FadeEffect" playing in the stage.
  engine::Routine BossFade(float time, engine::Ref<engine::SceneObject> boss);

  BaseLevel* level_ = nullptr;  // the controller on this object
};
