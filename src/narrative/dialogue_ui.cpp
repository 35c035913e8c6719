/*
 * Passes taps on the two skip buttons to whichever dialogue the registered source returns at that
 * moment, so no dialogue is stored here.
 */
#include "src/narrative/dialogue_ui.h"

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"

#include "src/narrative/dialogue.h"

namespace Narrative {

void DialogueUI::OnCreate() {
  // An instance that fails to claim Singleton attaches no handlers.
  if (!engine::ClaimSingleInstance(this, Singleton)) return;
  if (engine::ui::Button* b = skipReplicaButton.Get())
    b->onClick.Add(this, &DialogueUI::SkipCurrentReplica);
  if (engine::ui::Button* b = skipDialogueButton.Get())
    b->onClick.Add(this, &DialogueUI::SkipDialogue);
}

void DialogueUI::OnDestroy() {
  // Another instance may hold Singleton, and its claim must survive this one's end.
  if (Singleton == this) Singleton = nullptr;
}

void DialogueUI::SetActive(bool active) {
  if (engine::SceneObject* p = panel.Get()) p->SetActive(active);
}

void DialogueUI::SkipCurrentReplica() {
  if (Dialogue* d = CurrentDialogue()) d->SkipCurrentReplica();
}

void DialogueUI::SkipDialogue() {
  Dialogue* d = CurrentDialogue();
  if (!d) return;
  d->SkipDialogue();
  SetActive(false);
}

}  // namespace Narrative
