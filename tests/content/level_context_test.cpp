// The real level scene, as the game builds it from the shipped content: every reference of
// the level, stage and player contexts is bound to a live object, and the publisher's
// controls and the consent window's click are wired. A panel that is never placed, or a
// sound that is never connected, fails here even though the fixtures of the subsystems
// bind their own fakes.

#include "src/game/level_context.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

#include "src/audio/audio_manager.h"
#include "src/content/level_scene.h"
#include "src/game/game_handler.h"
#include "src/player/player_context.h"
#include "src/services/gdpr.h"
#include "src/services/platform_links.h"
#include "src/services/sdk/sdks.h"
#include "src/services/sdk_ui_manager.h"
#include "src/services/services_config.h"
#include "src/services/services_module.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

class ShippedLevelScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Services::InstallServices(tw.runtime());  // the build's settings, as the program installs them
    content::LoadGameContent(tw.world());
    ASSERT_TRUE(tw.world().LoadSceneNow(0)) << "the start-up scene";
    tw.Step(3);  // the start-up object opens the saved level
    ASSERT_TRUE(GameHandler::Singleton());
    tw.Step(3);
  }
  void TearDown() override {
    Services::UrlOpener::SetOpener({});
    Services::Sdks::Reset();
  }

  TestWorld tw{{.audio = true}};
};

std::vector<std::string> UnboundOfStageAndPlayer() {
  std::vector<std::string> out;
  const StageContext& stage = StageContext::Of();
  const PlayerContext& player = PlayerContext::Of();
  if (!stage.play.IsBound()) out.push_back("stage.play");
  if (!stage.enemies.IsBound()) out.push_back("stage.enemies");
  if (!player.sounds.IsBound()) out.push_back("player.sounds");
  if (!player.skins.IsBound()) out.push_back("player.skins");
  if (!player.camera.IsBound()) out.push_back("player.camera");
  if (!player.slowMotion.IsBound()) out.push_back("player.slowMotion");
  return out;
}

TEST_F(ShippedLevelScene, EveryInterfaceOfTheContextsIsBoundToALiveObject) {
  EXPECT_EQ(LevelContext::Of().Unbound(), std::vector<std::string>{}) << "on the start screen";
  EXPECT_EQ(UnboundOfStageAndPlayer(), std::vector<std::string>{}) << "on the start screen";
  ASSERT_TRUE(Game::UI::PressButtonNamed("Play"));
  tw.StepSeconds(1);
  EXPECT_EQ(LevelContext::Of().Unbound(), std::vector<std::string>{}) << "in play";
  EXPECT_EQ(UnboundOfStageAndPlayer(), std::vector<std::string>{}) << "in play";
  EXPECT_EQ(StageContext::Of().Level(), GameHandler::Singleton()->Level());
  EXPECT_EQ(StageContext::Of().ThePlayer(), GameHandler::Singleton()->Player.Get());
}

TEST_F(ShippedLevelScene, ThePublishersControlsStandOnTheStartScreen) {
  auto* sdk = FindObjectOfType<SdkUIManager>();
  ASSERT_NE(sdk, nullptr) << "placed on the menu screen";
  SceneObject* menu = Game::UI::FindObjectNamed("MenuPanel");
  ASSERT_NE(menu, nullptr);
  bool onMenu = false;
  for (SceneObject* o = &sdk->gameObject(); o; o = o->parent()) onMenu = onMenu || o == menu;
  EXPECT_TRUE(onMenu);
  ASSERT_TRUE(sdk->kefuTxt && sdk->moreGame && sdk->privacyBtn);
  // The desktop is no publisher channel: the address and the more-games page stay hidden.
  EXPECT_FALSE(sdk->kefuTxt->gameObject().activeSelf());
  EXPECT_FALSE(sdk->moreGame->activeSelf());
  EXPECT_TRUE(sdk->privacyBtn->activeInHierarchy());

  std::vector<std::string> opened;
  Services::UrlOpener::SetOpener([&](const std::string& url) { opened.push_back(url); });
  ASSERT_TRUE(Game::UI::PressButtonNamed("privacyBtn"));
  EXPECT_EQ(opened, std::vector<std::string>{Services::ServicesConfig::Current().privacyPolicyUrl});
}

TEST_F(ShippedLevelScene, AcceptingConsentPlaysTheClickSound) {
  auto* gdpr = FindObjectOfType<GDPR>(true);
  ASSERT_NE(gdpr, nullptr);
  AudioManager* audio = AudioManager::Instance.Get();
  ASSERT_TRUE(audio && audio->otherAudioSource);
  AudioSystem::Current()->StartCapture();
  audio->otherAudioSource->Stop();
  gdpr->OnClickAcceptButton();
  EXPECT_EQ(audio->otherAudioSource->playingVoices(), 1) << "the click of every other control";
  EXPECT_TRUE(gdpr->IsGDPRAccepted());
}

}  // namespace
