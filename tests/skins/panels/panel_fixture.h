#pragma once
// A headless level with the real skin panels: a small catalogue, a level controller whose
// level and stage number the test sets, the game handler with the real skin service and
// coin profile, the analytics manager over a recording SDK, and rewarded videos that the
// test answers.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/settings_store.h"
#include "engine/render/camera.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

#include "src/content/level_bindings.h"
#include "src/economy/player_profile.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/services/analytics_manager.h"
#include "src/services/sdk/analytics_sdk.h"
#include "src/services/sdk/sdks.h"
#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/stage/stage_context.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/hero_preview.h"
#include "src/ui/new_skin_ui.h"
#include "src/ui/skin_panels.h"
#include "src/ui/skin_shop_ui.h"

namespace skinpanels {

class TestLevel : public BaseLevel {
 public:
  int level = 1;
  int loads = 0;
  int GetNumLevel() const override { return level; }
  void LoadNextStage(float) override { ++loads; }
};

class RecordingAnalytics : public Services::IAnalyticsSdk {
 public:
  struct Event {
    std::string name;
    Services::AnalyticsParams params;
  };
  std::vector<Event> events;
  void ReportEvent(const std::string& name, const Services::AnalyticsParams& params) override {
    events.push_back({name, params});
  }
  void SendBuffer() override {}
};

// Heroes: Shadow (default), Coin (100 coins), Video (2 videos), then H3..H6 locked, so the
// hero shop has two pages of six. Weapons: Katana (default), Blade2 (locked).
// Unlock order: level 1 after 3 stages H3, level 3 after 2 stages Blade2, level 4 after 1
// stage H4. Level 2 has no entries (SkinStage1 = 2, SkinStage2 = 4).
inline Skins::SkinCatalogue MakeCatalogue() {
  Skins::SkinCatalogue c;
  int id = 1;
  auto hero = [&](const char* name, bool available) {
    auto s = std::make_unique<Skins::CharacterSkin>();
    s->Id = id++;
    s->Name = name;
    s->Sprite = "skin_Shadow";
    s->NotAvailableSprite = "skin_Shadow_locked";
    s->Available = available;
    c.characterSkins.push_back(std::move(s));
    return c.characterSkins.back().get();
  };
  hero("Shadow", true);
  Skins::CharacterSkin* coin = hero("Coin", false);
  coin->ForCoins = true;
  coin->Price = 100;
  Skins::CharacterSkin* video = hero("Video", false);
  video->ForAds = true;
  video->NeedViewCount = 2;
  for (const char* n : {"H3", "H4", "H5", "H6"}) hero(n, false);
  for (const char* n : {"Katana", "Blade2"}) {
    auto s = std::make_unique<Skins::WeaponSkin>();
    s->Id = 100 + id++;
    s->Name = n;
    s->Available = std::string(n) == "Katana";
    c.weaponSkins.push_back(std::move(s));
  }
  c.defaultSkins = {"Shadow", "Katana"};
  c.skinsOpenInfo = {{1, 3, "H3"}, {3, 2, "Blade2"}, {4, 1, "H4"}};
  c.SkinStage1 = 2;
  c.SkinStage2 = 4;
  return c;
}

class SkinPanelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Pause::OffPause();
    try {
      tw = std::make_unique<engine::TestWorld>(Options());
    } catch (const std::runtime_error& e) {
      GTEST_SKIP() << e.what();
    }
    analytics = std::make_shared<RecordingAnalytics>();
    Services::Sdks::SetAnalytics(analytics);
    // The videos and the clicks are recorded; the analytics are the real ones.
    struct Services final : ILevelServices {
      SkinPanelsTest* test = nullptr;
      std::unique_ptr<ILevelServices> real = content::MakeLevelServices();
      void Event_LevelFinish(const LevelFinishReport& r) override { real->Event_LevelFinish(r); }
      void ShowVideo(std::function<void(bool)> done) override {
        test->videos.push_back(std::move(done));
      }
    };
    struct Clicks final : ILevelAudio {
      int* clicks = nullptr;
      void PlayClickButtonSound() override { ++*clicks; }
    };
    auto services = std::make_unique<Services>();
    services->test = this;
    auto audio = std::make_unique<Clicks>();
    audio->clicks = &clicks;
    LevelContext::Of().services.Own(std::move(services));
    LevelContext::Of().audio.Own(std::move(audio));
    content::BindLevelContext();
    Build();
  }

  void TearDown() override {
    if (!tw) return;
    tw.reset();
    Services::Sdks::Reset();
    Pause::OffPause();
  }

  virtual engine::TestWorldOptions Options() const { return {}; }
  virtual Skins::SkinCatalogue Catalogue() const { return MakeCatalogue(); }

  // The scene; again after Relaunch.
  void Build() {
    {
      engine::Construction c;
      if (!Skins::SkinRepository::Instance) {
        auto* r = engine::CreateObject("SkinRepository")
                      ->AddComponent<Skins::SkinRepository>(engine::Prefs::Store());
        r->SetCatalogue(Catalogue());
        Skins::RegisterBladeTemplates(*r);
      }
      engine::SceneObject* cam = engine::CreateObject("Main Camera");
      cam->SetTag("MainCamera");
      cam->AddComponent<engine::Camera>();
      level = engine::CreateObject("Level")->AddComponent<TestLevel>();
      game = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
      game->levelControll = level;
      engine::CreateObject("AnalyticsManager")->AddComponent<AnalyticsManager>();
    }
    repo = Skins::SkinRepository::Instance.Get();
    panels = Skins::BuildSkinPanels({.showShopButtons = true});
    tw->Step();
  }

  Skins::ISkinService& service() { return *game->SkinService; }
  PlayerProfile& profile() { return *game->PlayerProfile; }
  Skins::Skin* skin(const char* name) { return repo->FindSkin(name); }

  // Answers the oldest open video request.
  void AnswerVideo(bool success) {
    ASSERT_FALSE(videos.empty()) << "no video was asked for";
    auto done = std::move(videos.front());
    videos.erase(videos.begin());
    done(success);
  }

  // A completed stage: the handler arms the animation, then the panel is asked for.
  void CompleteStage(int lvl, int stagesDone) {
    level->level = lvl;
    level->CurrStageNumber = stagesDone;
    panels.newSkin->ProgressAnimationShown = false;
    panels.newSkin->NeedProgressAnimation = true;
  }

  std::vector<const RecordingAnalytics::Event*> Events(const std::string& name) const {
    std::vector<const RecordingAnalytics::Event*> out;
    for (const auto& e : analytics->events)
      if (e.name == name) out.push_back(&e);
    return out;
  }

  std::unique_ptr<engine::TestWorld> tw;
  std::shared_ptr<RecordingAnalytics> analytics;
  std::vector<std::function<void(bool)>> videos;
  int clicks = 0;
  Skins::SkinRepository* repo = nullptr;
  TestLevel* level = nullptr;
  GameHandler* game = nullptr;
  Skins::SkinPanels panels;
};

}  // namespace skinpanels
