/*
 * Builds the dialogue's widgets in code: the two bubble templates, the canvas with its bubble
 * container, and the skip controls. Both templates go through BuildBubble and differ only in their
 * BubbleLook. BuildDialogueUI hands the finished widgets to a DialogueUI component, which attaches
 * the button handlers. PrepareDialogue readies the font for a level's lines at the size the
 * bubbles use.
 */
#include "src/narrative/dialogue_scene.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/narrative/dialogue_data.h"
#include "src/narrative/dialogue_ui.h"
#include "src/narrative/replica_ui.h"

using namespace engine;
using namespace engine::ui;

namespace Narrative {

namespace {

// Shared by the bubble text and PrepareDialogue; if the two sizes differed, the prepared glyphs
// would not be the ones drawn.
constexpr int kReplicaTextSize = 46;

SpritePtr Art(const char* name) { return SpriteLibrary::Default().Find(name); }

// Pins a widget to all four edges of its parent. Both insets are given as positive distances
// inwards; the upper one is negated because inwards from the top right corner is the negative
// direction.
RectTransform& Stretch(SceneObject& o, Vec2 insetMin = Vec2(0), Vec2 insetMax = Vec2(0)) {
  RectTransform& r = EnsureRect(o);
  r.SetAnchors(Vec2(0), Vec2(1));
  r.SetSizeDelta(Vec2(0));
  r.SetOffsetMin(insetMin);
  r.SetOffsetMax(-insetMax);
  return r;
}

struct BubbleLook {
  Color fill;
  Color ink;
  float tailAt;   // 0..1 across the bottom edge: where the tail leaves the bubble
  bool tailLeft;  // the tail leans towards the left
  Vec2 pivot;     // the point the speaker's offset places
};

// A rounded frame sized to its line, a tail towards the speaker, dark text on a light
// fill: readable over any stage colour.
void BuildBubble(SceneObject& root, const BubbleLook& look) {
  RectTransform& r = EnsureRect(root);
  r.SetPivot(look.pivot);
  // Only a starting size: ReplicaUI resizes the frame when its line is set.
  r.SetSizeDelta({400, 110});
  auto* frame = root.AddComponent<ui::Image>();
  frame->SetSprite(Art("bubble"));
  frame->SetType(ImageType::Sliced);
  frame->SetColor(look.fill);
  // Frame, tail and text all ignore raycasts, so a bubble never catches a tap meant for the skip
  // controls.
  frame->SetRaycastTarget(false);

  SceneObject* tail = CreateWidget("Tail", &root);
  RectTransform& tr = EnsureRect(*tail);
  // Both anchors are the same point on the bottom edge, so the tail keeps its own size and its
  // relative place when the bubble is resized.
  tr.SetAnchors({look.tailAt, 0}, {look.tailAt, 0});
  tr.SetPivot({0.5f, 1});
  // The tail hangs from its top edge, raised by 9 units: it overlaps the frame by 9 and shows 36
  // of its 45 units below.
  tr.SetAnchoredPosition({0, 9});
  tr.SetSizeDelta({48, 45});
  // The sprite leans left as drawn; a negative x scale mirrors it, and the centred pivot keeps it
  // in place.
  if (!look.tailLeft) tail->transform().SetLocalScale({-1, 1, 1});
  auto* tailImage = tail->AddComponent<ui::Image>();
  tailImage->SetSprite(Art("bubble_tail"));
  tailImage->SetColor(look.fill);
  tailImage->SetRaycastTarget(false);

  // The component is added before the text because its padding insets the text here. FitToText
  // adds the same padding around the measured line, so the two must agree.
  auto* bubble = root.AddComponent<ReplicaUI>();
  SceneObject* textObj = CreateWidget("Text", &root);
  Stretch(*textObj, bubble->padding, bubble->padding);
  auto* text = textObj->AddComponent<ui::Text>();
  text->SetFontSize(kReplicaTextSize);
  text->SetLineSpacing(1.1f);
  text->SetColor(look.ink);
  text->SetAlignment(TextAnchor::UpperLeft);
  text->SetRaycastTarget(false);
  bubble->dialogueText = text;
  bubble->DelayBetweenChars = 0.06f;
}

}  // namespace

void RegisterReplicaTemplates() {
  // The ninja's bubble stands to its upper left, its tail down to the right; the boss's to
  // its upper right, its tail down to the left.
  Templates::Register(PlayerReplicaUiTemplate, [](SceneObject& root) {
    BuildBubble(root, {.fill = Color::FromHex(0xfffdf6),
                       .ink = Color::FromHex(0x1e1a2c),
                       .tailAt = 0.82f,
                       .tailLeft = false,
                       .pivot = {0.82f, 0}});
  });
  Templates::Register(BossReplicaUiTemplate, [](SceneObject& root) {
    BuildBubble(root, {.fill = Color::FromHex(0xffe1d2),
                       .ink = Color::FromHex(0x4a0f0f),
                       .tailAt = 0.18f,
                       .tailLeft = true,
                       .pivot = {0.18f, 0}});
  });
}

DialogueScene BuildDialogueUI() {
  Construction c;
  SceneObject* canvasObj = CreateObject("DialogueCanvas");
  auto* canvas = canvasObj->AddComponent<ui::Canvas>();
  canvas->SetSortingOrder(20);  // over the play displays, under modal panels

  SceneObject* container = CreateWidget("ReplicasContainer", canvasObj);
  // Covering the whole canvas puts the container's centre on the canvas centre, from which
  // Dialogue::SetScreenSpacePos measures.
  Stretch(*container);

  SceneObject* panel = CreateWidget("DialoguePanel", canvasObj);
  Stretch(*panel);
  // A tap anywhere finishes the line being typed.
  SceneObject* tapArea = CreateWidget("SkipReplica", panel);
  Stretch(*tapArea);
  auto* tapImage = tapArea->AddComponent<ui::Image>();
  // Fully transparent: it gives the button an area to be tapped without drawing anything.
  tapImage->SetColor({0, 0, 0, 0});
  auto* tap = tapArea->AddComponent<Button>();
  tap->SetTransition(Transition::None);

  // The skip button, top right under the pause control, large enough for a thumb.
  SceneObject* skipObj = CreateWidget("SkipDialogue", panel);
  RectTransform& sr = EnsureRect(*skipObj);
  sr.SetAnchors({1, 1}, {1, 1});
  sr.SetPivot({1, 1});
  // Measured from the top right corner, so negative values move inwards: 36 from the right edge
  // and 150 below the top.
  sr.SetAnchoredPosition({-36, -150});
  sr.SetSizeDelta({260, 120});
  auto* face = skipObj->AddComponent<ui::Image>();
  face->SetSprite(Art("button"));
  face->SetType(ImageType::Sliced);
  face->SetColor(Color::FromHex(0x1e1a2c, 0.8f));
  auto* skip = skipObj->AddComponent<Button>();
  SceneObject* label = CreateWidget("Label", skipObj);
  Stretch(*label);
  auto* labelText = label->AddComponent<ui::Text>();
  labelText->SetText(engine::Strings::Get("dialogue.skip"));
  labelText->SetFontSize(50);
  labelText->SetAlignment(TextAnchor::MiddleCenter);
  labelText->SetColor(Color::FromHex(0xffffff));
  labelText->SetRaycastTarget(false);
  // Hides the skip controls only; the bubble container is a sibling of the panel and stays active.
  panel->SetActive(false);

  auto* dialogueUi = canvasObj->AddComponent<DialogueUI>();
  // DialogueUI::OnCreate attaches handlers only to buttons already set, so these fields must be
  // filled before it runs.
  dialogueUi->panel = panel;
  dialogueUi->ReplicasContainer = container;
  dialogueUi->skipReplicaButton = tap;
  dialogueUi->skipDialogueButton = skip;
  return {canvas, dialogueUi};
}

void PrepareDialogue(const engine::ui::Canvas& canvas, int levelNumber) {
  // Converts canvas units to whole pixels: a scale of 0.5 gives 23. The lower bound of 1 covers a
  // very small scale.
  const int px =
      std::max(1, static_cast<int>(std::lround(kReplicaTextSize * canvas.scaleFactor())));
  Font& font = Font::Default();
  for (const std::string& language : engine::Strings::Languages()) {
    // Loaded data holds a single language, so each one is read separately, leaving the
    // controller's instance untouched.
    const DialogueData data = DialogueDataController::LoadData(language);
    const int slot = data.SlotOf(levelNumber);
    for (const StageDialogueData& exchange : data.StagesDialogueData)
      if (exchange.Level == slot)
        for (const Replica& line : exchange.Replicas) font.Prepare(line.Text, px);
  }
}

}  // namespace Narrative
