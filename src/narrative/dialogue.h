#pragma once
// One exchange between the ninja and a boss, played line by line: each line gets a copy of
// its speaker's bubble template over the speaker on screen, types itself, stays a moment
// and is hidden before the next one. The level controller adds it to its own object when a
// stage opens with an exchange and waits for IsShowed.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"
#include "engine/scene/templates.h"

#include "src/narrative/dialogue_data.h"

namespace engine {
class Camera;
class SceneObject;
namespace ui {
class Canvas;
class RectTransform;
}  // namespace ui
}  // namespace engine

namespace Narrative {

class ReplicaUI;

// One speaker of an exchange: its key, its bubble template, what the bubble stands over
// and where, in canvas units, from that point.
struct AuthorReplicaUI {
  std::string Author;
  engine::Template ReplicaUi;
  engine::Ref<engine::SceneObject> AuthorTransform;
  engine::Vec2 Offset{0};
};

class Dialogue : public engine::Component {
 public:
  std::string Name;
  std::vector<Replica> Replicas;
  std::vector<AuthorReplicaUI> AuthorsReplicasUI;
  // Seconds of scaled time a finished line stays before the next.
  float DelayBetweenReplicas = 0.5f;
  // Its size maps viewport positions to bubble positions.
  engine::Ref<engine::ui::Canvas> Canvas;
  engine::Ref<engine::Camera> camera;
  // Parent of the bubbles; a rectangle over the whole canvas, centred.
  engine::Ref<engine::SceneObject> ReplicasContainer;
  engine::Ref<ReplicaUI> currentReplicaUi;
  bool IsShowed = false;

  void ShowDialog();
  void SkipCurrentReplica();
  // Stops a running exchange, hides its bubble and counts it as shown; does nothing when no
  // exchange runs.
  void SkipDialogue();
  void ResetDialogueState() { IsShowed = false; }
  bool IsRunning() const { return IsRoutineRunning(dialogueProcess); }
  // Places a bubble over a world point, `offset` canvas units away.
  void SetScreenSpacePos(engine::ui::RectTransform& rectTransform,
                         const engine::Vec3& objectTransformPosition,
                         const engine::Vec2& offset) const;

  // Slides a bubble back inside the canvas when its speaker stands near the edge.
  void KeepOnScreen(engine::ui::RectTransform& rectTransform) const;

  void OnCreate() override;

 private:
  engine::Routine ShowDialogProcess();
  const AuthorReplicaUI* FindAuthor(const std::string& author) const;

  engine::RoutineHandle dialogueProcess;
};

}  // namespace Narrative
