/*
 * Fits one bubble to its whole line, then types that line from a coroutine. SetReplica must come
 * before ShowText, which types the stored line, and Dialogue polls IsTextShowed to learn when
 * typing is over.
 */
#include "src/narrative/replica_ui.h"

#include <algorithm>

#include "engine/scene/scene_object.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

using namespace engine;

namespace Narrative {

std::vector<size_t> Utf8CharLengths(std::string_view text) {
  std::vector<size_t> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte tells the length: 0xE4 shifted right by 4 is 0xE, so three bytes. A stray
    // continuation byte counts as one.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A character cut off at the end falls back to one byte, which also keeps the check below
    // inside the text.
    if (i + n > text.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) n = 1;
    out.push_back(n);
    i += n;
  }
  return out;
}

void ReplicaUI::OnCreate() { rectTransform_ = &ui::EnsureRect(gameObject()); }

void ReplicaUI::SetReplica(const Replica& replica) {
  replica_ = replica;
  if (ui::Text* t = dialogueText.Get()) t->SetText(replica.Text);
  FitToText();
}

void ReplicaUI::FitToText() {
  ui::Text* t = dialogueText.Get();
  ui::RectTransform* rt = rectTransform_.Get();
  if (!t || !rt) return;
  // The text stretches over the bubble less its padding; measure it unwrapped first, then
  // wrapped at the widest line a phone shows comfortably.
  float width = std::min(t->preferredWidth(), maxTextWidth);
  // The wrapped height depends on the width, so the width is set first; 1000 is a temporary
  // height.
  rt->SetSizeDelta({width + 2 * padding.x, 1000});
  float height = t->preferredHeight();
  // With the default padding, text of 40 by 50 needs 108 by 98 and is widened to 150 by 98.
  rt->SetSizeDelta(glm::max(Vec2(width, height) + 2.0f * padding, minSize));
}

void ReplicaUI::ShowText() {
  // Two routines at once would overwrite each other's text.
  StopShowTextProcess();
  showTextSequence_ = StartRoutine(ShowTextProcess());
}

Routine ReplicaUI::ShowTextProcess() {
  // Typing steps by whole characters: a character is never shown half-encoded.
  std::string line = replica_.Text;
  std::string shown;
  size_t at = 0;
  for (size_t len : Utf8CharLengths(line)) {
    shown.append(line, at, len);
    at += len;
    if (ui::Text* t = dialogueText.Get()) t->SetText(shown);
    // The delay is read again for each character, so ShowTextInstantly takes effect in the middle
    // of a line.
    co_await Seconds{DelayBetweenChars};
  }
  if (line.empty())
    if (ui::Text* t = dialogueText.Get()) t->SetText("");
  isTextShowed_ = true;
}

void ReplicaUI::StopShowTextProcess() {
  if (showTextSequence_) StopRoutine(showTextSequence_);
  showTextSequence_ = {};
}

void ReplicaUI::SetActive(bool active) {
  if (!active) StopShowTextProcess();
  gameObject().SetActive(active);
}

}  // namespace Narrative
