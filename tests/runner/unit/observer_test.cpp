#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/rect_transform.h"
#include "src/runner/observer.h"
#include "src/runner/trace.h"

using namespace engine;

namespace {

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
    SceneObject* panel = CreateObject("SkipLevelPanel", canvas);
    panel->AddComponent<ui::RectTransform>();
    panel->SetActive(false);
    // A 3D part named like a panel is no panel of the interface.
    CreateObject("CabinPanel")->SetActive(false);
    CreateObject("settingsButton", canvas);
  });
  ASSERT_TRUE(tw.world().LoadSceneNow(0));
  Recorded r;
  Runner::GameObserver observer(r.trace);
  auto frame = [&](int64_t f) {
    observer.BeginFrame(f);
    tw.Step();
    observer.AfterFrame();
  };
  frame(0);
  SceneObject* panel = nullptr;
  for (const auto& root : tw.world().activeScene().roots())
    for (const auto& ch : root->children())
      if (ch->name() == "SkipLevelPanel") panel = ch.get();
  ASSERT_NE(panel, nullptr);
  panel->SetActive(true);
  for (const auto& root : tw.world().activeScene().roots())
    if (root->name() == "CabinPanel") root->SetActive(true);
  frame(1);
  frame(2);
  panel->SetActive(false);
  frame(3);
  observer.BeginFrame(4);
  observer.Analytics(R"({"event":"level_finish","params":{"level":"1.2","location":7,"result":"win","config":2}})");
  observer.Analytics("not json");  // dropped, never half-written

  const std::vector<std::string> expected = {
      R"({"frame":0,"event":"scene_loaded","scene":"Menu"})",
      R"({"frame":1,"event":"panel","name":"SkipLevelPanel","shown":true})",
      R"({"frame":3,"event":"panel","name":"SkipLevelPanel","shown":false})",
      R"({"frame":4,"event":"analytics","name":"level_finish","params":{"level":"1.2","location":7,"result":"win","config":2}})",
  };
  EXPECT_EQ(r.lines, expected);
}
