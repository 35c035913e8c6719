// The shipped repeat scene: where play goes after the last numbered level, and the checks
// on its authored looks and bosses.

#include <string>

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/render/render_settings.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_scene.h"
#include "src/content/stage_template.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_repeat.h"
#include "src/game/scene_load.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

// Progress is saved one past the numbered levels, and the scene, its controller and its look are
// then checked against whichever set and boss the level drew, so the test holds for each draw.
TEST(RepeatScene, PastTheLastLevelPlayGoesOnInTheRepeatSceneWithItsDrawnLook) {
  TestWorld tw;
  content::LoadGameContent(tw.world());
  int levels = static_cast<int>(SceneLoad::GetListLevels().size());
  // Saved before the start-up scene loads, because that scene opens the saved level. With 10
  // levels listed this stores level 11, stage 0.
  StaticGameObserver::SaveProgress(levels + 1, 0);
  ASSERT_TRUE(tw.world().LoadSceneNow(0));
  tw.Step(6);
  Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
  tw.Step();
  // The cast gives null if a numbered level's controller runs instead, and the assertion then
  // stops the test before the pointer is used.
  auto* level = dynamic_cast<LevelRepeat*>(GameHandler::Singleton()->Level());
  ASSERT_NE(level, nullptr) << "the repeat level's controller";
  EXPECT_TRUE(SceneLoad::IsRepeatScene(tw.world().activeScene().name()));
  EXPECT_GE(level->levelStages.size(), 2u);
  EXPECT_GE(level->bosses.size(), 2u);
  EXPECT_EQ(level->GetNumLevel(), levels + 1);
  ASSERT_TRUE(level->CurrentStage);
  // The index comes from the level itself, so name, colour scheme and fog are compared with one
  // and the same set.
  const LevelParams& look = level->levelStages[static_cast<size_t>(LevelRepeat::StageLevelIdx())];
  // Stage 0 was saved, so the set's first stage must stand here. An instance carries its
  // template's name with "(Clone)" added.
  EXPECT_EQ(level->CurrentStage->gameObject().name(), look.Stages[0].name + "(Clone)");
  EXPECT_EQ(level->StageColorScheme, look.StageColorScheme);
  EXPECT_EQ(RenderSettings::fogColor(), look.FogColor);
  EXPECT_EQ(level->bossTemplate.name,
            level->bosses[static_cast<size_t>(LevelRepeat::BossIdx())].name);
}

// Each case holds one fault, so the expected message can only come from that fault.
TEST(RepeatScene, ARepeatSceneNeedsTwoLooksAndTwoBosses) {
  TestWorld tw;
  // The names in the cases are looked up among the loaded templates. Without this load even
  // "Location 1" would be unknown.
  content::LoadGameContent(tw.world());  // stages, bosses and colour schemes
  const std::string set = R"({"stages":["Location 1"],"colorScheme":"Japan3ColorScheme"})";
  const struct {
    std::string json;
    std::string error;
  } broken[] = {
      {R"({"levelStages":[)" + set + R"(],"bosses":["BossBazooka","BossNinja"]})",
       "r.scene: $.levelStages: the repeat level needs at least two stage sets"},
      {R"({"levelStages":[)" + set + "," + set + R"(],"bosses":["BossBazooka"]})",
       "r.scene: $.bosses: the repeat level needs at least two bosses"},
      {R"({"levelStages":[)" + set +
           R"(,{"stages":["Location 404"]}],"bosses":["BossBazooka","BossNinja"]})",
       "r.scene: $.levelStages[1].stages[0]: unknown stage template \"Location 404\""},
      {R"({"levelStages":[)" + set +
           R"(,{"stages":["Location 1"],"colorScheme":"Plain"}],"bosses":["BossBazooka","BossNinja"]})",
       "r.scene: $.levelStages[1].colorScheme: unknown colour scheme \"Plain\""},
      {R"({"levelStages":[)" + set + "," + set + R"(],"bosses":["BossBazooka","Z"]})",
       "r.scene: $.bosses[1]: unknown boss template \"Z\""},
  };
  for (const auto& b : broken) {
    // The parser reports by throwing. A case that parses is recorded as a failure, and the loop
    // still goes on to the next one.
    try {
      content::ParseLevelScene(ContentDocument::Parse(b.json, "r.scene").Root(), "Endless REP");
      ADD_FAILURE() << "accepted " << b.json;
    } catch (const ContentError& e) {
      // The whole text is compared: the source name handed to Parse, the path to the field, and
      // the reason.
      EXPECT_EQ(std::string(e.what()), b.error);
    }
  }
}

}  // namespace
