#pragma once
// A label that keeps the text of one string-table key in the current language: set when
// enabled and again whenever the language changes, for widgets that outlive a scene.

#include <string>
#include <vector>

#include "engine/scene/component.h"

namespace engine::ui {

class LocalizedText : public Component {
 public:
  std::string key;
  std::vector<std::string> args;  // fill the key's "{}" in order

  void Refresh();

  void OnCreate() override;
  void OnEnable() override { Refresh(); }
  void OnDestroy() override;
};

}  // namespace engine::ui
