#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/image.h"

#include "src/audio/audio_manager.h"
#include "src/content/level_scene.h"
#include "src/content/stage_template.h"
#include "src/economy/hearts.h"
#include "src/economy/player_profile.h"
#include "src/economy/stage_chest_controller.h"
#include "src/economy/wood_chest.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/player/player.h"
#include "src/player/take_damag.h"
#include "src/runner/autoplayer.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"
#include "src/ui/hearts_ui.h"
#include "src/ui/keys_coins_ui.h"
#include "src/ui/level_interface.h"

using namespace engine;
using Game::Chests::WoodChest;

namespace {

// A flight this close to a chest's centre smashes it: the leap's attack volume reaches
// 0.9 beyond the ninja's body line.
constexpr float kChestReach = 1.2f;

// A small room of the real game, played with nothing but pointer drags: the ninja smashes
// its chests with leaps through the real physics. Two chests: one on the floor in the
// middle, one on the left end of a ledge, which the ninja reaches from the side coming from
// the start elevator and from above coming back from the floor chest; so whichever holds
// the key, a leap at one passes the other by. The floor chest stands well short of the end
// elevator: a flight past it never ends the stage. The level's second stage is played (the
// first opens with the boss's words), and a hurt ninja finds a heart in every chest there.
class ChestStageRun : public ::testing::Test {
 protected:
  void SetUp() override {
    Pause::OffPause();
    content::LoadGameContent(tw.world());
    content::StageDef room;
    room.name = "Location 90";
    room.size = {24, 9};
    room.start = {-10, 0};
    room.end = {10, 0};
    room.boss = {6, 0};
    room.blocks = {{{-4, 3.4f}, {2, 0.4f}}};
    room.chests = {{0.5f, 0}, {-4.4f, 3.6f}};
    content::RegisterStageTemplate(room);

    content::LevelSceneDef level;
    level.name = "LVL$ChestRun$1";
    level.stages = {room.name, room.name, room.name};
    level.colorScheme = "Japan3ColorScheme";
    level.hearts = {.HeartsAmountOnLevel = 1, .HeartsOnStageList = {{1, 1, 1.0f}}};
    StaticGameObserver::SaveProgress(1, 1);
    tw.world().AddSceneToBuild(level.name, [level](Scene&) { content::BuildLevelScene(level); });
    ASSERT_TRUE(tw.world().LoadSceneNow(tw.world().sceneCountInBuildSettings() - 1));
    tw.Step(3);
    ASSERT_TRUE(Game::UI::PressButtonNamed("Play"));  // the scene opens on the start screen
    tw.Step();
    ASSERT_NE(Game(), nullptr);
    ASSERT_TRUE(Level() && Level()->CurrentStage);
    ASSERT_EQ(Level()->CurrStageNumber, 1);
  }
  void TearDown() override { Pause::OffPause(); }

  GameHandler* Game() { return GameHandler::Singleton().Get(); }
  BaseLevel* Level() { return Game()->Level(); }
  Player& Ninja() { return *Game()->Player; }
  Stage& Room() { return *Level()->CurrentStage; }
  WoodChest* ChestAt(size_t i) { return dynamic_cast<WoodChest*>(Room().Chests.at(i).Get()); }

  // Steps until `done` holds, at most `seconds` of game time; false on the timeout.
  bool StepUntil(const std::function<bool()>& done, double seconds) {
    for (int frame = 0; frame < static_cast<int>(seconds * 60); ++frame) {
      if (done()) return true;
      tw.Step();
    }
    return done();
  }
  // The ninja, under the player's control, rests against something or hardly moves.
  bool Ready() {
    Player& p = Ninja();
    return !p.StateController().PlayerControll() &&
           (p.PlayerPhysics().CheckContact() ||
            glm::length(p.PlayerPhysics().GetVelocity()) < 0.5f);
  }
  // One leap at `target` as a player makes it: press, drag and release on the screen, the
  // drag chosen as the autoplayer chooses it. Then the flight until `arrived` or 3 s.
  bool LeapAt(Vec3 target, float reach, const std::function<bool()>& arrived) {
    if (!StepUntil([this] { return Ready(); }, 5)) {
      ADD_FAILURE() << "the ninja never came to rest";
      return false;
    }
    std::optional<Runner::LeapPlan> plan =
        planner.PlanLeap(Ninja(), Ninja().transform().position(), target, reach);
    if (!plan || !plan->reaches) {
      const Vec3 at = Ninja().transform().position();
      ADD_FAILURE() << "no drag reaches (" << target.x << ", " << target.y << ") from (" << at.x
                    << ", " << at.y << ")";
      return false;
    }
    tw.PointerDown(plan->press);
    tw.Step();
    tw.PointerMove(plan->release);
    tw.Step();
    tw.PointerUp(plan->release);
    tw.Step();
    return StepUntil(arrived, 3);
  }
  int HeartsShown() {
    int n = 0;
    for (auto* ui : FindObjectsOfType<Game::UI::HealthUI>())
      for (const auto& h : ui->hearts) n += h && h->IsVisible;
    return n;
  }
  Game::UI::KeysUI* KeysPanel() {
    SceneObject* panel = Game::UI::FindObjectNamed("KeysPanel");
    return panel ? panel->GetComponent<Game::UI::KeysUI>() : nullptr;
  }

  TestWorld tw{{.audio = true}};
  Runner::Autoplayer planner{{}};
};

TEST_F(ChestStageRun, LeapsSmashTheKeyChestThenAHurtNinjaFindsAHeartAndTakesIt) {
  PlayerProfile& profile = *Game()->PlayerProfile;
  ASSERT_EQ(profile.KeysCount(), 0);
  ASSERT_EQ(Room().Chests.size(), 2u);
  // The key is hidden half a second into the stage; the ninja meanwhile leaves the lift.
  WoodChest* keyChest = nullptr;
  ASSERT_TRUE(StepUntil(
      [&] {
        for (size_t i = 0; i < 2; ++i)
          if (ChestAt(i)->ItemTemplate().name == "KeyChestItem") keyChest = ChestAt(i);
        return keyChest && Ready();
      },
      5));
  WoodChest* other = keyChest == ChestAt(0) ? ChestAt(1) : ChestAt(0);
  ASSERT_EQ(Ninja().Health(), Ninja().MaxHealth);

  // The key: the chest bursts with the attack sound and a 20 ms buzz; the key counts at once
  // and shows on the keys panel a moment later.
  AudioSource& combat = *AudioManager::Instance->slowDownAudioSource;
  ASSERT_EQ(combat.playingVoices(), 0);
  ASSERT_TRUE(LeapAt(keyChest->GetCenter(), kChestReach, [&] { return keyChest->IsBroken(); }))
      << "the leap smashes the key chest";
  EXPECT_GT(combat.playingVoices(), 0) << "the attack sound through the audio manager";
  EXPECT_EQ(tw.vibrations(), std::vector<int>({20}));
  EXPECT_FALSE(other->IsBroken()) << "the leap passed the other chest by";
  EXPECT_EQ(profile.KeysCount(), 1);
  EXPECT_EQ(PlayerProfile{engine::Prefs::Store()}.KeysCount(), 1) << "stored at once";
  Game::UI::KeysUI* keys = KeysPanel();
  ASSERT_NE(keys, nullptr);
  EXPECT_TRUE(keys->gameObject().activeInHierarchy()) << "the panel shows the new key";
  tw.StepSeconds(0.5);
  ASSERT_EQ(keys->keysUI.size(), 3u);
  EXPECT_EQ(keys->keysUI[0]->image->sprite(), keys->keysUI[0]->keySprite);
  EXPECT_FLOAT_EQ(keys->keysUI[0]->image->color().a, 1.0f);
  EXPECT_EQ(keys->keysUI[1]->image->sprite(), keys->keysUI[1]->noKeySprite);

  // A shot lands on the ninja's hit receiver, as an enemy weapon's does: a heart down.
  Ninja().takeDamag->AddDamag();
  ASSERT_EQ(Ninja().Health(), Ninja().MaxHealth - 1);
  tw.Step();
  EXPECT_EQ(HeartsShown(), Ninja().MaxHealth - 1);

  // The other chest holds a heart for the hurt ninja; it ends up taking it.
  ASSERT_TRUE(LeapAt(other->GetCenter(), kChestReach, [&] { return other->IsBroken(); }));
  EXPECT_EQ(Game::Chests::StageChestController::Instance->DroppedHeartsAmount(), 1);
  auto hearts = FindObjectsOfType<HeartPickup>();
  ASSERT_EQ(hearts.size(), 1u) << "the heart comes out of the chest";
  HeartPickup* heart = hearts[0];
  if (Ninja().Health() < Ninja().MaxHealth) {
    ASSERT_TRUE(LeapAt(heart->transform().position(), 0.6f, [&] {
      return Ninja().Health() == Ninja().MaxHealth;
    })) << "a leap onto the heart takes it";
  }
  EXPECT_EQ(Ninja().Health(), Ninja().MaxHealth);
  EXPECT_EQ(Ninja().PickHP, 1);
  tw.Step();
  EXPECT_EQ(HeartsShown(), Ninja().MaxHealth);
  EXPECT_EQ(profile.KeysCount(), 1);
}

}  // namespace
