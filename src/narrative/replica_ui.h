#pragma once
// One speech bubble: the frame over a speaker and the line typed into it one character at a
// time. Bubble templates ("PlayerReplicaUI", "BossReplicaUI") carry the look and the typing
// speed.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/scene/component.h"

#include "src/narrative/dialogue_data.h"

namespace engine::ui {
class RectTransform;
class Text;
}  // namespace engine::ui

namespace Narrative {

class ReplicaUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> dialogueText;
  // Seconds of scaled time between characters; 0 types one character per frame.
  float DelayBetweenChars = 0.05f;

  // Widest the line may grow before it wraps, and the frame's padding around it (canvas
  // units). The bubble is sized to the whole line when the line is set, so it does not
  // grow while the text types.
  float maxTextWidth = 620;
  engine::Vec2 padding{34, 24};
  engine::Vec2 minSize{150, 96};

  const Replica& GetReplica() const { return replica_; }
  bool IsTextShowed() const { return isTextShowed_; }
  engine::ui::RectTransform* RectTransform() const { return rectTransform_.Get(); }

  // Stores the line, puts its whole text into the widget and fits the bubble to it.
  void SetReplica(const Replica& replica);
  // Types the line from an empty text; IsTextShowed once the last character's wait is over.
  void ShowText();
  // The rest of the line appears at one character per frame.
  void ShowTextInstantly() { DelayBetweenChars = 0; }
  // Hiding stops the typing first.
  void SetActive(bool active);
  void StopShowTextProcess();

  void OnCreate() override;

 private:
  engine::Routine ShowTextProcess();
  void FitToText();

  Replica replica_;
  bool isTextShowed_ = false;
  engine::RoutineHandle showTextSequence_;
  engine::Ref<engine::ui::RectTransform> rectTransform_;
};

// The byte length of each character of a UTF-8 line, in order. A malformed byte counts as
// one character, so typing always reaches the end of the line.
std::vector<size_t> Utf8CharLengths(std::string_view text);

}  // namespace Narrative
