/*
 * Runs a small menu scene frame by frame under an observer and compares the whole trace it writes.
 * The scene is loaded first, then the observer is attached to a recording trace, and each frame
 * changes what is visible between one observation and the next. Lines appear only when something
 * changes, so the exact list also proves that quiet frames stay silent.
 */
#include "src/runner/observer.h"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

#include "src/runner/trace.h"

using namespace engine;

namespace {

// The listener captures this, so a Recorded must stay where it was constructed; a copy or move
// would leave lines going to the old object.
struct Recorded {
  Runner::Trace trace;
  std::vector<std::string> lines;
  Recorded() {
    trace.SetListener([this](const std::string& l) { lines.push_back(l); });
  }
};

}  // namespace

TEST(Observer, PanelsAreReportedWhenShownAndHiddenAndAnalyticsKeepTheirOrder) {
  TestWorld tw({.physics = false});
  tw.world().AddSceneToBuild("Menu", [](Scene&) {
    SceneObject* canvas = CreateObject("Canvas");
    canvas->AddComponent<ui::RectTransform>();
    canvas->AddComponent<ui::Canvas>();
    SceneObject* panel = CreateObject("SkipLevelPanel", canvas);
    panel->AddComponent<ui::RectTransform>()->SetSizeDelta({400, 300});
    panel->AddComponent<ui::Image>();
    // Hidden from the start, so frame 0 reports the scene and no panel.
    panel->SetActive(false);
    // A 3D part named like a panel is no panel of the interface.
    CreateObject("CabinPanel")->SetActive(false);
    CreateObject("settingsButton", canvas);
    // A panel's canvas is active from the start while the panel inside it is switched off:
    // it shows only once something of it is drawn.
    SceneObject* failure = CreateObject("FailurePanel");
    failure->AddComponent<ui::RectTransform>();
    failure->AddComponent<ui::Canvas>();
    SceneObject* inner = CreateObject("panel", failure);
    inner->AddComponent<ui::RectTransform>()->SetSizeDelta({600, 400});
    inner->AddComponent<ui::Image>();
    inner->SetActive(false);
  });
  ASSERT_TRUE(tw.world().LoadSceneNow(0));
  Recorded r;
  Runner::GameObserver observer(r.trace);
  // BeginFrame comes first because it sets the number that lines carry; AfterFrame looks at the
  // interface once the step has applied the changes.
  auto frame = [&](int64_t f) {
    observer.BeginFrame(f);
    tw.Step();
    observer.AfterFrame();
  };
  // Searches the roots and their direct children only, inactive ones included. An empty childName
  // returns the root itself, and no match gives null.
  auto find = [&](std::string_view rootName, std::string_view childName) -> SceneObject* {
    for (const auto& root : tw.world().activeScene().roots())
      if (root->name() == rootName) {
        if (childName.empty()) return root.get();
        for (const auto& ch : root->children())
          if (ch->name() == childName) return ch.get();
      }
    return nullptr;
  };
  // The scene was loaded before the observer existed, yet its first frame still reports it.
  frame(0);
  SceneObject* panel = find("Canvas", "SkipLevelPanel");
  SceneObject* failure = find("FailurePanel", "panel");
  ASSERT_TRUE(panel && failure);
  panel->SetActive(true);
  find("CabinPanel", "")->SetActive(true);
  frame(1);
  // Nothing changes here, and the expected list has no line for frame 2.
  frame(2);
  panel->SetActive(false);
  failure->SetActive(true);
  frame(3);
  // Parked beside the screen, or faded out to nothing: active, but not on screen.
  auto* rect = failure->GetComponent<ui::RectTransform>();
  // It is the inner object that moves, but the trace reports the outer FailurePanel.
  rect->SetAnchoredPosition({5000, 0});
  frame(4);
  rect->SetAnchoredPosition({0, 0});
  frame(5);
  failure->GetComponent<ui::Image>()->SetAlpha(0);
  frame(6);
  // No step follows: an analytics line is written as soon as it is passed in, under the current
  // frame.
  observer.BeginFrame(7);
  observer.Analytics(
      R"({"event":"level_finish","params":{"level":"1.2","location":7,"result":"win","config":2}})");
  observer.Analytics("not json");  // dropped, never half-written

  // CabinPanel was activated too and must not appear.
  const std::vector<std::string> expected = {
      R"({"frame":0,"event":"scene_loaded","scene":"Menu"})",
      R"({"frame":1,"event":"panel","name":"SkipLevelPanel","shown":true})",
      R"({"frame":3,"event":"panel","name":"SkipLevelPanel","shown":false})",
      R"({"frame":3,"event":"panel","name":"FailurePanel","shown":true})",
      R"({"frame":4,"event":"panel","name":"FailurePanel","shown":false})",
      R"({"frame":5,"event":"panel","name":"FailurePanel","shown":true})",
      R"({"frame":6,"event":"panel","name":"FailurePanel","shown":false})",
      R"({"frame":7,"event":"analytics","name":"level_finish","params":{"level":"1.2","location":7,"result":"win","config":2}})",
  };
  EXPECT_EQ(r.lines, expected);
}
