#pragma once
// A one-line text field for numbers (the developer panels that jump to a level or set the
// difficulty). Tapping it starts editing; typed characters the content type allows are
// appended, Backspace removes the last one, Enter or a tap elsewhere ends the edit.

#include <string>

#include "engine/core/signal.h"
#include "engine/ui/button.h"

namespace engine::ui {

class Text;

enum class ContentType { Standard, IntegerNumber, DecimalNumber };

class InputField : public Selectable, public IPointerClickHandler {
 public:
  Signal<std::string> onValueChanged;
  Signal<std::string> onEndEdit;

  // The label that shows the text, and the one shown while the text is empty.
  Ref<Text> textComponent;
  Ref<Graphic> placeholder;

  ContentType contentType() const { return contentType_; }
  void SetContentType(ContentType t);
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int n) { characterLimit_ = n; }

  const std::string& text() const { return text_; }
  // Replaces the text (filtered by the content type); raises onValueChanged on a change.
  void SetText(std::string s);
  // The text as a number; `fallback` when it is empty or not a number.
  int IntValue(int fallback = 0) const;
  double DoubleValue(double fallback = 0) const;

  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void OnDeselect() override;
  void Update() override;

 private:
  // Whether `c` may go at position `pos` of `current`.
  bool Accepts(const std::string& current, size_t pos, char32_t c) const;
  void Refresh();

  ContentType contentType_ = ContentType::IntegerNumber;
  int characterLimit_ = 0;  // 0: no limit (in characters)
  std::string text_;
  bool focused_ = false;
};

}  // namespace engine::ui
