/*
 * Rebuilds the whole error text on each report, and turns the frames counted since the last
 * readout into the FPS figure once more than a second of real time has passed.
 */
#include "src/ui/dev_displays.h"

#include <typeinfo>

#include "engine/scene/world.h"
#include "engine/ui/text.h"

void ErrorLogUI::OnCreate() { engine::ClaimSingleInstance(this, singleton_); }

void ErrorLogUI::OnDestroy() {
  if (singleton_.Get() == this) singleton_ = nullptr;
}

// The error is stored before the text is checked, so one reported while no text is attached
// appears with the next report that has one.
void ErrorLogUI::ReportError(std::string log) {
  errors.push_back(std::move(log));
  if (!text) return;
  std::string shown = textName + "\n";
  for (const std::string& e : errors) shown += e + "\n";
  text->SetText(std::move(shown));
}

std::string ErrorLogUI::ConvertExceptionToString(const std::exception& e) {
  return std::string(typeid(e).name()) + " " + e.what() + "\n" + "\n" + "\n";
}

void DiagnosticUI::OnCreate() { timer.Start(); }

void DiagnosticUI::Update() {
  ++count;
  if (timer.ElapsedMilliseconds() <= 1000) return;
  if (fpsText) fpsText->SetText("FPS: " + std::to_string(count));
  count = 0;
  timer.Restart();
}
