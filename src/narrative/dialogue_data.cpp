/*
 * Reads the exchanges from the content resource in one language and finds them by level and stage.
 * The controller keeps one loaded instance and replaces it when the interface language differs
 * from the one it was read in.
 */
#include "src/narrative/dialogue_data.h"

#include "engine/core/log.h"
#include "engine/platform/content.h"
#include "engine/platform/strings.h"

namespace Narrative {

// With 10 entries half is 5, so level 7 uses slot 2, while levels 5 and 10 both use slot 5. Slots
// count from 1, hence the replacement of 0.
int DialogueData::SlotOf(int levelNumber) const {
  int n = static_cast<int>(StagesDialogueData.size());
  if (n < 2) return levelNumber;
  int half = n / 2;
  int slot = levelNumber % half;
  return slot == 0 ? half : slot;
}

const StageDialogueData* DialogueData::Find(int levelNumber, int stageIndex) const {
  int slot = SlotOf(levelNumber);
  // Index 0 matches a stored Stage of 1. If two entries share level and stage, the first wins.
  for (const StageDialogueData& e : StagesDialogueData)
    if (e.Level == slot && e.Stage == stageIndex + 1) return &e;
  return nullptr;
}

DialogueData ParseDialogueData(const engine::ContentNode& root) {
  return ParseDialogueData(root, engine::Strings::Language());
}

DialogueData ParseDialogueData(const engine::ContentNode& root, std::string_view language) {
  DialogueData data;
  for (const engine::ContentNode& e : root.Array("StagesDialogueData")) {
    StageDialogueData stage;
    stage.Level = e.Int("Level");
    stage.Stage = e.Int("Stage");
    // "Text" is the game's own Chinese; the English sits beside it as "English".
    const char* field = language == "en" ? "English" : "Text";
    // The fallback works line by line, so an exchange translated only in part mixes both
    // languages.
    for (const engine::ContentNode& r : e.Array("Replicas"))
      stage.Replicas.emplace_back(r.String("Author"),
                                  r.Has(field) ? r.String(field) : r.String("Text"));
    data.StagesDialogueData.push_back(std::move(stage));
  }
  return data;
}

DialogueData DialogueDataController::LoadData() { return LoadData(engine::Strings::Language()); }

DialogueData DialogueDataController::LoadData(std::string_view language) {
  return ParseDialogueData(engine::Content::Resource(FileName).Root(), language);
}

DialogueDataController& DialogueDataController::GetInstance() {
  // Read again after a change of language; a fault in the data leaves no half-read instance.
  if (!instance || instance->language != engine::Strings::Language()) {
    auto loaded = std::make_unique<DialogueDataController>();
    loaded->data = LoadData();
    loaded->language = engine::Strings::Language();
    // This destroys the previous instance, so a reference from an earlier call must not be kept
    // across a language change.
    instance = std::move(loaded);
  }
  return *instance;
}

}  // namespace Narrative
