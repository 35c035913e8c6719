#pragma once
// The dialogue's pieces of a level scene: its canvas with the bubble container and the
// two skip controls, and the two speakers' bubble templates.

namespace engine::ui {
class Canvas;
}

namespace Narrative {

class DialogueUI;

inline constexpr const char* PlayerReplicaUiTemplate = "PlayerReplicaUI";
inline constexpr const char* BossReplicaUiTemplate = "BossReplicaUI";

struct DialogueScene {
  engine::ui::Canvas* canvas = nullptr;
  DialogueUI* ui = nullptr;
};

// Registers "PlayerReplicaUI" and "BossReplicaUI".
void RegisterReplicaTemplates();
// Builds the dialogue canvas into the current scene, its controls hidden.
DialogueScene BuildDialogueUI();
// Rasterises the lines of the exchanges level `levelNumber` can show, in every interface
// language, at the bubbles' size on `canvas`: the first bubble then draws at once.
void PrepareDialogue(const engine::ui::Canvas& canvas, int levelNumber);

}  // namespace Narrative
