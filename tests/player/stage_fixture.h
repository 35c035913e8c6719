#pragma once
// A playable test room: level geometry, a level with a current stage, the game camera, the
// aim pieces and the ninja built from its template, handed over to the player.

#include "engine/physics/physics_world.h"
#include "engine/platform/content.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/player_template.h"
#include "src/presentation/camera_controll.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

#include "tests/player/room.h"

struct StageFixture {
  BaseLevel* level = nullptr;
  Stage* stage = nullptr;
  engine::Camera* camera = nullptr;
  CameraControll* cameraControll = nullptr;
  Player* player = nullptr;

  // Room: floor top at y = 0, walls with inner faces at x = +-8, ceiling at y = 12.
  explicit StageFixture(engine::Vec3 playerAt = {0, 1.0f, 0}, PlayerSettings settings = {}) {
    Pause::OffPause();
    room::Walls(8, 12);
    {
      engine::Construction c;
      level = engine::CreateObject("Level")->AddComponent<BaseLevel>();
      level->CurrStageNumber = 1;
      stage = engine::CreateObject("Location 1(Clone)")->AddComponent<Stage>();
      stage->hegihtStage = {0, 12};
      level->CurrentStage = stage;
      auto* gh = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
      gh->levelControll = level;

      engine::SceneObject* camObj = engine::CreateObject("Main Camera");
      camObj->SetTag("MainCamera");
      camera = camObj->AddComponent<engine::Camera>();
      camObj->transform().SetPosition({0, 6, -14});
      cameraControll = engine::CreateObject("CameraControll")->AddComponent<CameraControll>();
      cameraControll->GameCamera = camera;
      cameraControll->BiasCamera = {0, 1.5f, 0};
      cameraControll->distZ = -14;
    }
    BuildAimPieces();
    engine::SceneObject* root = engine::CreateObject("Player");
    root->transform().SetPosition(playerAt);
    player = BuildPlayer(*root, settings);
    gh()->Player = player;
    // The start elevator hands control to the player.
    player->StateController().BeginControll();
    player->StateController().EndControll();
  }

  GameHandler* gh() const { return GameHandler::Singleton().Get(); }
};
