#pragma once
// Developer displays, placed only when the game runs with --dev: an on-screen error log
// and a frames-per-second counter.

#include <exception>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/stopwatch.h"
#include "engine/scene/component.h"

namespace engine::ui {
class Text;
}

class ErrorLogUI : public engine::Component {
 public:
  static ErrorLogUI* Singleton() { return singleton_.Get(); }

  engine::Ref<engine::ui::Text> text;
  std::vector<std::string> errors;
  std::string textName = "Error log: ";

  // Appends `log` and shows the heading and every error so far, one a line, oldest first.
  void ReportError(std::string log);
  // What an exception has to say: its type, a space, its message, then the three lines
  // the log keeps for the source, help link and stack trace (empty in this build).
  static std::string ConvertExceptionToString(const std::exception& e);

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<ErrorLogUI> singleton_;
};

class DiagnosticUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> fpsText;
  engine::Stopwatch timer;  // real time
  int32_t count = 0;

  void OnCreate() override;
  void Update() override;
};
