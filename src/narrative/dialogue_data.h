#pragma once
// The lines of every exchange between the ninja and a boss, authored in the built-in
// resource "DialogueData" and read once per run.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class ContentNode;
}

namespace Narrative {

struct Replica {
  std::string Author;  // "Player" or "Boss"
  std::string Text;
  Replica() = default;
  Replica(std::string author, std::string text)
      : Author(std::move(author)), Text(std::move(text)) {}
};

struct StageDialogueData {
  int32_t Level = 0;  // level slot
  int32_t Stage = 0;  // counted from 1
  std::vector<Replica> Replicas;
};

struct DialogueData {
  std::vector<StageDialogueData> StagesDialogueData;

  // The exchange for a level number and a 0-based stage index. With N entries the level
  // slot is the level number modulo N/2 (0 meaning N/2); with fewer than two entries it is
  // the level number itself. Null when there is none.
  const StageDialogueData* Find(int levelNumber, int stageIndex) const;
  // The slot a level number maps onto.
  int SlotOf(int levelNumber) const;
};

// Missing arrays read as empty; a mistyped field throws engine::ContentError. The lines are
// read in `language` ("en": English; otherwise the game's own Chinese), by default the
// interface's.
DialogueData ParseDialogueData(const engine::ContentNode& root);
DialogueData ParseDialogueData(const engine::ContentNode& root, std::string_view language);

class DialogueDataController {
 public:
  static constexpr const char* FileName = "DialogueData";

  // Created and loaded on the first call, kept for the run; unreadable data throws
  // engine::ContentError (the game loads it with the rest of its content, at start-up).
  static DialogueDataController& GetInstance();
  static DialogueData LoadData();
  static DialogueData LoadData(std::string_view language);

  const DialogueData& Data() const { return data; }
  // Tests and tools replace the loaded data.
  void SetData(DialogueData d) { data = std::move(d); }

 private:
  DialogueData data;
  std::string language;  // the interface language the data was read in
  static inline std::unique_ptr<DialogueDataController> instance;
};

}  // namespace Narrative
