#pragma once
// A light level scene for the chest room and the progress bar: the game handler with a bare
// level controller, the shipped skin catalogue and the level context bound as the game binds
// it, with recorders in place of the outside parts the panels call.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_bindings.h"
#include "src/economy/player_profile.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_controll.h"
#include "src/player/player_context.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/stage/stage_context.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/skin_panels.h"
#include "src/ui/skin_shop_ui.h"

namespace roomtest {

class RoomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pause::OffPause();
    tw = std::make_unique<engine::TestWorld>();
    content::BindLevelContext();
    {
      engine::Construction c;
      auto* repo = engine::CreateObject("SkinRepository")
                       ->AddComponent<Skins::SkinRepository>(engine::Prefs::Store());
      repo->SetCatalogue(Skins::LoadShippedSkinCatalogue());
      handler = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
      level = engine::CreateObject("LevelControll")->AddComponent<LevelControll>();
      handler->levelControll = level;
    }
    Skins::BuildSkinPanels();  // the after-reward panel and the shop
    tw->Step();
    // Recorders in place of the new-skin panel (which connected itself) and the outside calls.
    recorders = std::make_unique<Recorders>(*this);
    LevelContext& h = LevelContext::Of();
    h.services.Bind(static_cast<ILevelServices&>(*recorders));
    h.newSkin.Bind(static_cast<INewSkinPanel&>(*recorders));
    PlayerContext::Of().slowMotion.Bind(static_cast<ISlowMotion&>(*recorders));
  }

  void TearDown() override {
    tw.reset();
    Pause::OffPause();
  }

  PlayerProfile& Profile() { return *handler->PlayerProfile; }
  Skins::ISkinService& Service() { return *handler->SkinService; }
  Skins::SkinRepository& Repo() { return *Skins::SkinRepository::Instance; }
  // The after-reward panel's headline while it is shown, empty while hidden.
  std::string AfterRewardShown() {
    Skins::AfterSkinRewardUI* reward = Skins::AfterSkinRewardUI::Instance.Get();
    if (!reward || !reward->panel || !reward->panel->activeSelf()) return {};
    return reward->headerText ? reward->headerText->text() : std::string("?");
  }

  struct Recorders final : ILevelServices, INewSkinPanel, ISlowMotion {
    explicit Recorders(RoomTest& t) : test(t) {}
    RoomTest& test;
    void ShowVideo(std::function<void(bool)> done) override {
      ++test.videos;
      done(test.videoSucceeds);
    }
    bool IsNewSkin() const override { return test.newSkin; }
    void ShowWithDelayIfSkin(float delay) override { test.newSkinDelays.push_back(delay); }
    void UnpauseTimeControl() override { ++test.unpausedTime; }
  };
  std::unique_ptr<Recorders> recorders;

  std::unique_ptr<engine::TestWorld> tw;
  GameHandler* handler = nullptr;
  LevelControll* level = nullptr;
  std::vector<float> newSkinDelays;
  bool videoSucceeds = true;
  bool newSkin = false;
  int videos = 0;
  int unpausedTime = 0;
};

}  // namespace roomtest
