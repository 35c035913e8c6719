/*
 * Gives each panel test a fresh world without physics, and helpers that build the widgets it wires
 * by hand. Pause and the time scale are set through static calls, not through the world, so they
 * are put back around each test.
 */
#pragma once
// A headless world for the panels: no physics, the interface module, hand-driven time.

#include <memory>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "src/game/game_events.h"
#include "src/game/level_context.h"
#include "src/stage/stage_context.h"

namespace panels {

class PanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pause::OffPause();
    tw = std::make_unique<engine::TestWorld>(engine::TestWorldOptions{.physics = false});
  }
  void TearDown() override {
    // Several tests leave time slowed or stopped, which could otherwise carry over into the next
    // one.
    engine::Time::SetTimeScale(1);
    tw.reset();
    Pause::OffPause();
  }

  static engine::SceneObject* Widget(const char* name, engine::SceneObject* parent = nullptr) {
    return engine::ui::CreateWidget(name, parent);
  }
  static engine::ui::Button* AddButton(engine::SceneObject* o) {
    o->AddComponent<engine::ui::Image>();
    return o->AddComponent<engine::ui::Button>();
  }
  static engine::ui::Text* AddText(engine::SceneObject* o) {
    return o->AddComponent<engine::ui::Text>();
  }

  std::unique_ptr<engine::TestWorld> tw;
};

}  // namespace panels
