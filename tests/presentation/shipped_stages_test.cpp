#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderer.h"

#include "src/content/color_schemes.h"
#include "src/content/level_scene.h"
#include "src/content/stage_template.h"
#include "src/game/game_file.h"
#include "src/presentation/arrow_to_elevator.h"
#include "src/presentation/stage_color_scheme.h"
#include "src/ui/level_interface.h"

#include "tests/presentation/elevator_fixture.h"

using namespace engine;

namespace elevatortest {
namespace {

// Every shipped room is entered by riding in and left only by riding out, wherever its
// elevators stand (on the floor or on a ledge).
TEST_F(ElevatorTest, EveryShippedRoomIsRiddenInAndOut) {
  // The rooms hold enemies and weapons: the game's content comes first.
  content::LoadGameContent(tw->world());
  const std::vector<std::string> rooms = content::RegisterStageTemplates();
  player->SetHealth(99);
  ASSERT_GE(rooms.size(), 6u);
  for (const std::string& room : rooms) {
    SCOPED_TRACE(room);
    if (level->CurrentStage) level->UnloadStage(level->CurrentStage.Get());
    // The completion event of the previous room would load a stage of its own later.
    std::vector<EventGame*> queued;
    for (const auto& e : gh->EventHandler().events()) queued.push_back(e.get());
    for (EventGame* e : queued) gh->EventHandler().RemoveEvent(e);
    tw->Step();
    level->stages[2] = {room};
    walkedOff = false;
    Load(2);
    const auto& events = CurrentStage()->stageEvents;
    ASSERT_EQ(events.size(), 3u);
    EXPECT_TRUE(dynamic_cast<StartElevator*>(events[0].Get()));
    EXPECT_TRUE(dynamic_cast<EndElevator*>(events[1].Get()));
    EXPECT_TRUE(dynamic_cast<StageArrowToElevator*>(events[2].Get()));
    WatchStartElevator();
    RideIn();
    ASSERT_TRUE(walkedOff);
    ASSERT_FALSE(Scripted());
    tw->Step(30);  // the ninja lands wherever the walk left it
    EXPECT_FALSE(CurrentStage()->IsCompleted());
    EXPECT_FALSE(End()->start);

    Put(End()->elevator->transform().position() + Vec3(-2.5f, 1.0f, 0));
    for (int i = 0; i < 400 && !CurrentStage()->IsCompleted(); ++i) tw->Step();
    EXPECT_TRUE(End()->start);
    EXPECT_TRUE(CurrentStage()->IsCompleted());
  }
}

// The shipped level scenes: each names its scheme, and the scheme dresses its rooms, sky,
// fog and the ninja's landing dust; the stars stay only under "Japan3ColorScheme"; the
// boss arrival finds the end elevator's platform.
TEST(ShippedLevels, EachLevelIsDressedByTheSchemeItNames) {
  TestWorld tw;
  content::LoadGameContent(tw.world());
  const struct {
    int level;
    std::string scene;
  } levels[] = {{1, "LVL$Warehouse$1"}, {2, "LVL$Offices$2"}, {3, "LVL$Rooftop$3"}};
  for (const auto& l : levels) {
    SCOPED_TRACE(l.scene);
    const auto def = content::ParseLevelScene(
        ContentDocument::Load(Content::File("scenes/" + l.scene + ".scene")).Root(), l.scene);
    StaticGameObserver::SaveProgress(l.level, 1);
    ASSERT_TRUE(tw.world().LoadSceneNow(tw.world().BuildIndexOf(l.scene)));
    tw.Step(3);
    Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
    tw.Step();
    GameHandler* game = GameHandler::Singleton().Get();
    ASSERT_TRUE(game && game->Level() && game->Level()->CurrentStage);
    Stage* stage = game->Level()->CurrentStage.Get();
    const StageColorScheme* scheme = StageColorSchemes::Find(def.colorScheme);
    ASSERT_TRUE(scheme);
    ASSERT_FALSE(stage->Walls.empty());
    EXPECT_EQ(stage->Walls.front()->GetComponent<Renderer>()->drawMaterial(0),
              scheme->WallsMat.get());
    EXPECT_EQ(RenderSettings::skybox(), scheme->SkyboxMat);
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogColor(), def.fogColor);
    ASSERT_TRUE(game->Player->CurrentDustPoof());
    EXPECT_EQ(game->Player->CurrentDustPoof()->name(),
              content::DustPoofTemplateName(def.colorScheme) + "(Clone)");
    SceneObject* stars = stage->gameObject().Find(BaseLevel::StarBlinkName);
    ASSERT_TRUE(stars);
    EXPECT_EQ(stars->activeSelf(), def.colorScheme == StageColorScheme::Japan3);
    EXPECT_TRUE(ArrowToElevator::Singleton);
    // The boss arrival finds the platform it rides away on among the stage's events.
    SceneObject* platform = nullptr;
    for (const auto& ev : stage->stageEvents)
      if (auto* end = dynamic_cast<EndElevator*>(ev.Get()); !platform && end)
        platform = end->elevator.Get();
    ASSERT_TRUE(platform);
    EXPECT_EQ(platform, stage->gameObject().GetComponentInChildren<EndElevator>()->elevator.Get());
  }
  RenderSettings::Reset();
}

}  // namespace
}  // namespace elevatortest
