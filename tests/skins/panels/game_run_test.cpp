// A headless run of the shipped game with rewarded videos simulated as watched: stages are
// finished with the developer key until the first skin of the unlock order is offered,
// the skin is kept, and after a restart of the game it is still owned and worn.

#include "engine/anim/character_look.h"
#include "engine/anim/rig.h"
#include "engine/platform/input.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"

#include "src/content/level_scene.h"
#include "src/player/animation_material.h"
#include "src/player/player.h"
#include "src/services/services_module.h"
#include "src/ui/level_interface.h"

#include "tests/skins/panels/panel_fixture.h"

using namespace engine;
using namespace Skins;

namespace {

// Runs for the first launch and again after the restart, since modules, content and scene have to
// be set up anew each time. The services go in before the content and the scene. An ASSERT here
// returns from this helper only, not from the calling test. Videos last 0.3 s to keep the run
// short.
void StartGame(TestWorld& tw) {
  tw.runtime().AddModule<Services::ServicesModule>(Services::ServicesOptions{
      .simulateAds = Services::AdSimulationMode::Succeed, .videoSeconds = 0.3f});
  content::LoadGameContent(tw.world());
  ASSERT_TRUE(tw.world().LoadSceneNow(0));
  tw.Step(6);
  Game::UI::StartPlayFromMenu();
  ASSERT_TRUE(GameHandler::Singleton());
  ASSERT_TRUE(NewSkinUI::Instance);
}

// Reads the look off the player's model rather than from the skin service, so it shows what is
// really worn. A missing link anywhere on the way to the rig gives an empty string.
std::string WornLook() {
  ::Player* player = GameHandler::Singleton()->Player.Get();
  SceneObject* model =
      player && player->animationMaterial ? player->animationMaterial->PlayerSkin.Get() : nullptr;
  Rig* rig = model ? model->GetComponent<Rig>() : nullptr;
  return rig && rig->look() ? rig->look()->name : "";
}

ui::Button* ButtonNamed(SceneObject& root, const std::string& name) {
  for (ui::Button* b : root.GetComponentsInChildren<ui::Button>(true))
    if (b->gameObject().name() == name) return b;
  return nullptr;
}

TEST(SkinGameRun, AKeptSkinIsWornAndOwnedAfterARestart) {
  Pause::OffPause();
  TestWorld tw;
  StartGame(tw);
  SkinRepository* repo = SkinRepository::Instance.Get();
  ASSERT_TRUE(repo);
  int due = 0;
  Skin* first = repo->GetNextSkinForOpen(1, 1, due);
  ASSERT_TRUE(first) << "the shipped order has a skin for the first level";
  NewSkinUI* ui = NewSkinUI::Instance.Get();
  std::vector<std::string> seen;
  // The loop ends once the skin is owned or after eight stages. A stage whose panel stays closed
  // still uses up a turn.
  for (int stage = 0; stage < 8 && !first->Available; ++stage) {
    tw.KeyDown(Key::A);
    tw.StepSeconds(4.5);
    if (!ui->newSkinPanel->activeSelf()) continue;
    seen.push_back(ui->progressTexts.front()->text());
    if (ui->skinAvailablePanel->activeSelf()) {
      ButtonNamed(ui->gameObject(), "KeepItButton")->Press();
      // Covers the 0.3 s video and the short wait before the reward is granted.
      tw.StepSeconds(1.5);
    } else {
      ButtonNamed(ui->gameObject(), "ClosePanelButton")->Press();
      tw.StepSeconds(2);
    }
  }
  ASSERT_TRUE(first->Available) << "progress shown: " << ::testing::PrintToString(seen);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), "100%");
  ISkinService& service = *GameHandler::Singleton()->SkinService;
  EXPECT_TRUE(service.IsSkinInProfile(first));
  // The kind of skin decides which current slot of the service to check. After the restart hero is
  // only tested for null, never followed.
  auto* hero = dynamic_cast<CharacterSkin*>(first);
  if (hero) {
    EXPECT_EQ(service.CurrentCharacterSkin(), hero);
    EXPECT_EQ(WornLook(), hero->Name) << "the ninja wears it at once";
  } else {
    EXPECT_EQ(service.CurrentWeaponSkin(), first);
  }
  EXPECT_TRUE(AfterSkinRewardUI::Instance->panel->activeSelf());
  // The name is copied because the Skin pointers belong to this launch; after Relaunch the skin is
  // looked up afresh by name.
  std::string name = first->Name;

  tw.Relaunch();
  StartGame(tw);
  Skin* again = SkinRepository::Instance->FindSkin(name);
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->Available);
  ISkinService& after = *GameHandler::Singleton()->SkinService;
  EXPECT_TRUE(after.IsSkinInProfile(again));
  if (hero) {
    EXPECT_EQ(after.CurrentCharacterSkin(), again);
    EXPECT_EQ(WornLook(), name);
  } else {
    EXPECT_EQ(after.CurrentWeaponSkin(), again);
  }
}

}  // namespace
