#pragma once
// The controls shown while an exchange plays: a tap anywhere finishes the line being typed,
// the skip button ends the whole exchange. Also the place the bubbles are put under.

#include <functional>

#include "engine/core/object.h"
#include "engine/scene/component.h"

namespace engine {
class SceneObject;
namespace ui {
class Button;
}
}  // namespace engine

namespace Narrative {

class Dialogue;

class DialogueUI : public engine::Component {
 public:
  static inline engine::Ref<DialogueUI> Singleton;

  engine::Ref<engine::SceneObject> panel;
  engine::Ref<engine::SceneObject> ReplicasContainer;
  engine::Ref<engine::ui::Button> skipReplicaButton;
  engine::Ref<engine::ui::Button> skipDialogueButton;

  // The exchange the level is showing, or null; the level flow answers it.
  static void SetCurrentDialogueSource(std::function<Dialogue*()> source) {
    currentDialogue_ = std::move(source);
  }
  static Dialogue* CurrentDialogue() { return currentDialogue_ ? currentDialogue_() : nullptr; }

  void SetActive(bool active);
  void SkipCurrentReplica();
  void SkipDialogue();

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline std::function<Dialogue*()> currentDialogue_;
};

}  // namespace Narrative
