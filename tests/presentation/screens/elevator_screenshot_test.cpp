#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/render_module.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_scene.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/presentation/arrow_to_elevator.h"
#include "src/presentation/end_elevator.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

void Save(const Image& frame, const std::string& name) {
  const char* bin = std::getenv("DR_BINARY_DIR");
  std::filesystem::path out = std::filesystem::path(bin ? bin : ".") / "screenshots" / name;
  std::filesystem::create_directories(out.parent_path());
  EXPECT_TRUE(frame.WritePng(out));
}

// Pixels close to a colour.
int Count(const Image& frame, Color want) {
  int n = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      Color c = frame.At(x, y);
      if (std::abs(c.r - want.r) < 0.08f && std::abs(c.g - want.g) < 0.08f &&
          std::abs(c.b - want.b) < 0.08f)
        ++n;
    }
  return n;
}

// The shipped fourth room of the first level: the ninja rides in, the exit arrow points up
// to the end elevator on its ledge, and the elevator takes the ninja away.
TEST(ElevatorScreenshot, TheShippedRoomFromTheRideInToTheRideOut) {
  std::optional<TestWorld> tw;
  try {
    tw.emplace(TestWorldOptions{.render = true, .renderWidth = 960, .renderHeight = 540});
  } catch (const std::runtime_error& e) {
    GTEST_SKIP() << e.what();
  }
  auto* rm = tw->runtime().GetModule<RenderModule>();
  ASSERT_TRUE(rm && rm->hasDevice());
  // Plays `frames` frames and returns the last, the only one drawn: drawing the ride's
  // frames in between would only cost time.
  rm->SetDrawFrames(false);
  auto play = [&](int frames) {
    tw->Step(frames - 1);
    rm->SetDrawFrames(true);
    rm->SetCaptureFrames(true);
    tw->Step();
    rm->SetCaptureFrames(false);
    rm->SetDrawFrames(false);
    return rm->CaptureLastFrame();
  };
  content::LoadGameContent(tw->world());
  StaticGameObserver::SaveProgress(1, 3);
  ASSERT_TRUE(tw->world().LoadSceneNow(0));
  tw->Step(6);
  Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
  tw->Step();
  GameHandler* game = GameHandler::Singleton().Get();
  ASSERT_TRUE(game && game->Level() && game->Level()->CurrentStage);
  BaseLevel* level = game->Level();
  Player* player = game->Player.Get();
  ASSERT_EQ(level->CurrStageNumber, 3);

  Save(play(30), "elevator_ride_in.png");
  Image start = play(90);
  ASSERT_FALSE(player->StateController().PlayerControll()) << "the ride in is over";
  ArrowToElevator* arrow = ArrowToElevator::Singleton.Get();
  ASSERT_TRUE(arrow && arrow->arrowSprite && arrow->arrowSprite->enabled());
  Save(start, "elevator_exit_arrow.png");

  // Onto the ledge in front of the end elevator.
  Stage* stage = level->CurrentStage.Get();
  EndElevator* end = stage->gameObject().GetComponentInChildren<EndElevator>();
  ASSERT_TRUE(end);
  const Vec3 platform = end->elevator->transform().position();
  player->transform().SetPosition(platform + Vec3(-2.5f, 1.0f, 0));
  Image boarding = play(3);
  ASSERT_TRUE(end->start);
  Save(boarding, "elevator_boarding.png");
  // The exit lamp over the elevator shines green: the stage has no boss.
  EXPECT_GT(Count(boarding, Color::FromHex(0x4cd964)), 40);
  for (int i = 0; i < 240 && !stage->IsCompleted(); ++i) tw->Step();
  Save(play(10), "elevator_ride_out.png");
  EXPECT_TRUE(stage->IsCompleted());
}

}  // namespace
