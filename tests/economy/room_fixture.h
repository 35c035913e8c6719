#pragma once
// A light level scene for the chest room and the progress bar: the game handler with a bare
// level controller, the shipped skin catalogue and the flow's hooks, with recorders on the
// hooks the panels call out through.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/economy/player_profile.h"
#include "src/game/flow_hooks.h"
#include "src/game/flow_wiring.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_controll.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"

namespace roomtest {

class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFlowHooks();
    Pause::OffPause();
    tw = std::make_unique<engine::TestWorld>();
    ConnectFlowHooks(FlowHooks());
    LevelFlowHooks& h = FlowHooks();
    h.skins.ShowAfterSkinReward.Connect(
        [this](const std::string& header) { afterReward.push_back(header); });
    h.skins.ApplyShopSkin.Connect([this](Skins::Skin* s) { shopSkins.push_back(s); });
    h.video.ShowVideo.Connect([this](std::function<void(bool)> done) {
      ++videos;
      done(videoSucceeds);
    });
    h.newSkin.IsNewSkin.Connect([this] { return newSkin; });
    h.newSkin.ShowWithDelayIfSkin.Connect([this](float delay) { newSkinDelays.push_back(delay); });
    h.timeControl.UnpauseTimeControl.Connect([this] { ++unpausedTime; });
    {
      engine::Construction c;
      auto* repo = engine::CreateObject("SkinRepository")->AddComponent<Skins::SkinRepository>();
      repo->SetCatalogue(Skins::LoadShippedSkinCatalogue());
      handler = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
      level = engine::CreateObject("LevelControll")->AddComponent<LevelControll>();
      handler->levelControll = level;
    }
    tw->Step();
  }

  void TearDown() override {
    tw.reset();
    ResetFlowHooks();
    Pause::OffPause();
  }

  PlayerProfile& Profile() { return *handler->PlayerProfile; }
  Skins::ISkinService& Service() { return *handler->SkinService; }
  Skins::SkinRepository& Repo() { return *Skins::SkinRepository::Instance; }

  std::unique_ptr<engine::TestWorld> tw;
  GameHandler* handler = nullptr;
  LevelControll* level = nullptr;
  std::vector<std::string> afterReward;
  std::vector<Skins::Skin*> shopSkins;
  std::vector<float> newSkinDelays;
  bool videoSucceeds = true;
  bool newSkin = false;
  int videos = 0;
  int unpausedTime = 0;
};

}  // namespace roomtest
