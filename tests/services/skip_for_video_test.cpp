// A headless level with the desktop publisher stand-in (--simulate-ads succeed): the
// player dies, skips the stage for a video, and the next stage loads with "lose_skip"
// reported, through the real wiring of the level flow to the services.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/platform/atomic_file.h"
#include "engine/platform/save_queue.h"

#include "src/content/level_bindings.h"
#include "src/services/advertising.h"
#include "src/services/service_objects.h"

#include "tests/game/level_fixture.h"
#include "tests/services/fakes.h"

using namespace engine;

namespace {

struct SkipForVideoTest : leveltest::LevelFlowTest {
  void Start(Services::AdSimulationMode mode) {
    LevelContext::Of().services.Unbind();  // the real bridge, not the fixture's recorder
    content::BindLevelContext();
    Services::InstallServices(tw->runtime(),
                              {.simulateAds = mode, .contentDir = services_test::ContentDir()});
    Services::SpawnServiceObjects();
  }
  std::vector<nlohmann::json> Reported(const std::string& event) {
    std::vector<nlohmann::json> out;
    tw->runtime().saves().Flush();  // the lines go with the saves
    auto text = ReadWholeFile(tw->dataDir() / "analytics.jsonl");
    if (!text) return out;
    std::istringstream in(*text);
    for (std::string line; std::getline(in, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["event"] == event) out.push_back(j);
    }
    return out;
  }
};

TEST_F(SkipForVideoTest, AWatchedVideoSkipsTheFailedStage) {
  Start(Services::AdSimulationMode::Succeed);
  Play(1, 2);
  Die();
  tw->StepSeconds(2.1);
  ASSERT_EQ(rec.skipListeners.size(), 1u);
  rec.skipListeners[0]();  // the failure panel's skip control
  tw->StepSeconds(1);
  EXPECT_EQ(Level()->CurrStageNumber, 2) << "the video is still playing";
  tw->StepSeconds(2);
  EXPECT_EQ(Level()->CurrStageNumber, 3);
  EXPECT_EQ(Saved(), (GameFile{1, 3}));
  tw->StepSeconds(2.5);  // the completion event loads the next stage
  EXPECT_EQ(CurrentStage()->gameObject().name(), leveltest::StageTemplateName(3) + "(Clone)");

  auto finished = Reported("level_finish");
  ASSERT_EQ(finished.size(), 1u);
  EXPECT_EQ(finished[0]["params"]["result"], "lose_skip");
  EXPECT_EQ(finished[0]["params"]["level"], "1.3");
  EXPECT_EQ(finished[0]["params"]["location"], 13);
}

TEST_F(SkipForVideoTest, OffAndroidTheSkipAnswersAtOnceAndChangesNothing) {
  Start(Services::AdSimulationMode::Off);
  Play(1, 2);
  Die();
  tw->StepSeconds(2.1);
  ASSERT_EQ(rec.skipListeners.size(), 1u);
  rec.skipListeners[0]();
  tw->StepSeconds(5);
  EXPECT_EQ(Level()->CurrStageNumber, 2);
  EXPECT_EQ(Saved(), (GameFile{1, 2}));
  EXPECT_TRUE(Reported("level_finish").empty());
  EXPECT_EQ(rec.skipPanelHidden, 0) << "the failure panel stays open";
}

}  // namespace
