/*
 * Edits a line of text held as UTF-8 but filtered and counted by code point. SetText and the
 * per-frame Update both pass characters through Accepts, then refresh the labels and raise
 * onValueChanged if the text differs. Focus begins in ActivateInputField and ends in
 * DeactivateInputField, which Enter, deselection and loss of interactability all reach.
 */
#include "engine/ui/input_field.h"

#include <charconv>
#include <cstdlib>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"

namespace engine::ui {

namespace {

// The lead byte tells the length and each following byte carries six bits: U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Drops continuation bytes (10xxxxxx) up to and including the lead byte, so a whole code point
// goes at once.
void PopUtf8(std::string& s) {
  while (!s.empty()) {
    auto c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) return;
  }
}

}  // namespace

// Control characters are refused for every type. A minus is taken only at position 0, and a point
// only if there is none yet.
bool InputField::Accepts(const std::string& cur, size_t pos, char32_t c) const {
  if (c < 0x20 || c == 0x7F) return false;
  switch (contentType_) {
    case ContentType::Standard:
      return true;
    case ContentType::IntegerNumber:
      if (c >= '0' && c <= '9') return true;
      return c == '-' && pos == 0;
    case ContentType::DecimalNumber:
      if (c >= '0' && c <= '9') return true;
      if (c == '-') return pos == 0;
      return c == '.' && cur.find('.') == std::string::npos;
  }
  return false;
}

void InputField::SetContentType(ContentType t) {
  contentType_ = t;
  // Passes the old text through the new filter, which raises onValueChanged if characters drop
  // out.
  SetText(text_);
}

void InputField::SetText(std::string s) {
  std::string filtered;
  size_t count = 0;
  for (char32_t c : DecodeUtf8(s)) {
    if (characterLimit_ > 0 && count >= static_cast<size_t>(characterLimit_)) break;
    // Each character is judged against what was kept so far, so as an integer "1-2" becomes "12"
    // and "a-5" becomes "-5".
    if (!Accepts(filtered, count, c)) continue;
    AppendUtf8(filtered, c);
    ++count;
  }
  if (filtered == text_) {
    Refresh();
    return;
  }
  text_ = std::move(filtered);
  Refresh();
  if (!onValueChanged.Empty()) onValueChanged(text_);
}

int InputField::IntValue(int fallback) const {
  int v = 0;
  auto [end, ec] = std::from_chars(text_.data(), text_.data() + text_.size(), v);
  // The whole text must parse, so a lone "-" or a number too large for int gives the fallback.
  return ec == std::errc() && end == text_.data() + text_.size() ? v : fallback;
}

double InputField::DoubleValue(double fallback) const {
  // On empty text strtod stops at the start, which is also the end, and would pass as 0.
  if (text_.empty()) return fallback;
  char* end = nullptr;
  double v = std::strtod(text_.c_str(), &end);
  return end == text_.c_str() + text_.size() ? v : fallback;
}

void InputField::ActivateInputField() {
  if (!interactable() || !isActiveAndEnabled()) return;
  focused_ = true;
  EventSystem::SetSelectedGameObject(&gameObject());
}

void InputField::DeactivateInputField() {
  // Makes repeated calls harmless, so onEndEdit is raised once per edit.
  if (!focused_) return;
  focused_ = false;
  if (!onEndEdit.Empty()) onEndEdit(text_);
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnDeselect() {
  Selectable::OnDeselect();
  DeactivateInputField();
}

void InputField::Update() {
  if (!focused_) return;
  if (!interactable()) {
    DeactivateInputField();
    return;
  }
  std::string next = text_;
  size_t count = DecodeUtf8(next).size();
  for (char32_t c : DecodeUtf8(Input::inputString())) {
    if (characterLimit_ > 0 && count >= static_cast<size_t>(characterLimit_)) break;
    if (!Accepts(next, count, c)) continue;
    AppendUtf8(next, c);
    ++count;
  }
  // Runs after the typed characters, so it removes one typed in the same frame.
  if (Input::GetKeyDown(Key::Backspace)) PopUtf8(next);
  if (next != text_) {
    text_ = std::move(next);
    Refresh();
    if (!onValueChanged.Empty()) onValueChanged(text_);
  }
  if (Input::GetKeyDown(Key::Enter)) {
    // If clearing the selection leads to OnDeselect, the edit ends there and the call below does
    // nothing.
    if (EventSystem::currentSelectedGameObject() == &gameObject())
      EventSystem::SetSelectedGameObject(nullptr);
    DeactivateInputField();
  }
}

void InputField::Refresh() {
  if (textComponent) textComponent->SetText(text_);
  if (placeholder) placeholder->SetEnabled(text_.empty());
}

}  // namespace engine::ui
