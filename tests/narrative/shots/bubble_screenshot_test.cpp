// The boss exchange on a level's first stage, drawn offscreen at a phone's aspect: each
// bubble stands over its speaker, inside the screen, light with dark text.

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/platform/content.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/render_module.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/rect_transform.h"

#include "src/content/level_scene.h"
#include "src/enemies/enemy/enemy.h"
#include "src/game/base_level.h"
#include "src/game/game_file.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/narrative/dialogue.h"
#include "src/narrative/replica_ui.h"
#include "src/player/player.h"
#include "src/stage/stage_context.h"
#include "src/ui/level_interface.h"

using namespace engine;

namespace {

// The render size in pixels, which is also the space the bubble's rectangle is checked in. 1560 /
// 720 is about 2.17, the same as 19.5 / 9.
constexpr int kW = 1560, kH = 720;  // 19.5 : 9

// Builds the boss from a plain box, so the picture needs no boss model. The mesh is 1.9 high and
// centred at 0.95, and the collider 2 high and centred at 1, so both stand on the root's origin.
// The test relies on that when it takes the root's position for the feet.
void RegisterShotBoss() {
  Templates::Register("ShotBoss", [](SceneObject& root) {
    root.SetLayer(kLayerEnemy);
    auto* box = root.AddComponent<BoxCollider>();
    box->SetSize({1, 2, 1});
    box->SetCenter({0, 1, 0});
    box->SetIsTrigger(true);
    SceneObject* model = CreateObject("Model", &root);
    model->transform().SetLocalPosition({0, 0.95f, 0});
    model->AddComponent<MeshRenderer>(Mesh::Box({0.7f, 1.9f, 0.5f}),
                                      Material::Create("Boss", Color::FromHex(0xb03a2e)));
    auto* e = root.AddComponent<Game::Enemy::EnemySoldier>();
    e->baseRoot = model;
  });
}

TEST(BubbleScreenshot, EachLineStandsOverItsSpeakerReadably) {
  std::optional<TestWorld> tw;
  try {
    tw.emplace(TestWorldOptions{.render = true, .renderWidth = kW, .renderHeight = kH});
  } catch (const std::runtime_error& e) {
    // Without a renderer the world throws while it is built, and the test is skipped, not failed.
    GTEST_SKIP() << e.what();
  }
  auto* rm = tw->runtime().GetModule<RenderModule>();
  ASSERT_TRUE(rm && rm->hasDevice());
  rm->SetDrawFrames(false);  // the exchange plays for seconds; only the pictures are drawn
  content::LoadGameContent(tw->world());
  RegisterShotBoss();
  content::LevelSceneDef def = content::ParseLevelScene(
      ContentDocument::Load(Content::File("scenes/LVL$Warehouse$1.scene")).Root(), "LVL$Shot$1");
  // Must be set before the lambda below copies def, or the scene would be built with the boss
  // named in the file.
  def.boss = "ShotBoss";
  tw->world().AddSceneToBuild("LVL$Shot$1", [def](Scene&) { content::BuildLevelScene(def); });
  StaticGameObserver::SaveProgress(1, 0);
  ASSERT_TRUE(tw->world().LoadSceneNow(tw->world().BuildIndexOf("LVL$Shot$1")));
  tw->Step();
  Game::UI::PressButtonNamed("Play");  // the scene opens on the start screen
  tw->Step();
  BaseLevel* level = GameHandler::Singleton()->Level();

  const char* bin = std::getenv("DR_BINARY_DIR");
  std::filesystem::path dir = std::filesystem::path(bin ? bin : ".") / "screenshots";
  std::filesystem::create_directories(dir);
  int shots = 0;
  std::string lastText;
  // Gives up after 720 steps, twelve seconds at 60 steps a second, or stops early at the second
  // picture.
  for (int frame = 0; frame < 60 * 12 && shots < 2; ++frame) {
    tw->Step();
    Narrative::Dialogue* d = level->CurrentDialogue.Get();
    Narrative::ReplicaUI* bubble = d ? d->currentReplicaUi.Get() : nullptr;
    // Waits for a bubble whose text has been shown and differs from the last one pictured, so a
    // line that stays up for many frames is taken once.
    if (!bubble || !bubble->IsTextShowed() || bubble->GetReplica().Text == lastText) continue;
    const std::string author = bubble->GetReplica().Author;
    // The first picture takes whoever speaks first. The second is kept for the player, so further
    // lines of the boss pass without a picture.
    if (shots == 1 && author != "Player") continue;
    lastText = bubble->GetReplica().Text;
    // Both switches must be on before the step, since that step draws the one frame
    // CaptureLastFrame then reads.
    rm->SetDrawFrames(true);
    rm->SetCaptureFrames(true);
    tw->Step();
    rm->SetCaptureFrames(false);
    rm->SetDrawFrames(false);
    Image img = rm->CaptureLastFrame();
    ASSERT_FALSE(img.empty());
    EXPECT_TRUE(img.WritePng(dir / ("dialogue_" + std::to_string(shots) + ".png")));
    ++shots;

    ui::Rect r = bubble->RectTransform()->screenRect();
    EXPECT_GE(r.x, 0) << author;
    EXPECT_LE(r.x + r.width, kW) << author;
    EXPECT_LE(r.y + r.height, kH) << author;
    SceneObject* speaker = author == "Player" ? &GameHandler::Singleton()->Player->gameObject()
                                              : d->AuthorsReplicasUI[1].AuthorTransform.Get();
    ASSERT_NE(speaker, nullptr);
    Vec3 feet = Camera::main()->WorldToScreenPoint(speaker->transform().position());
    // Screen y grows upwards here, so r.y is the bubble's lower edge.
    EXPECT_GT(r.y, feet.y) << author << ": the bubble stands above its speaker";
    EXPECT_LT(std::fabs(r.center().x - feet.x), r.width) << author << ": and near it";
    int light = 0, ink = 0, all = 0;
    // The 8 pixel inset keeps the frame's edge and the scene behind it out of the count. The inner
    // loop's step counts every sampled pixel in all.
    for (int y = static_cast<int>(r.y) + 8; y < static_cast<int>(r.y + r.height) - 8; ++y)
      for (int x = static_cast<int>(r.x) + 8; x < static_cast<int>(r.x + r.width) - 8; ++x, ++all) {
        Color c = img.At(x, y);
        // Weighted brightness: the weights add up to 1, so white gives 1 and counts as light,
        // black gives 0 and counts as ink, and a mid grey of 0.5 counts as neither.
        float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        light += l > 0.8f;
        ink += l < 0.35f;
      }
    EXPECT_GT(light, all * 0.5) << author << ": a light frame";
    EXPECT_GT(ink, all * 0.04) << author << ": dark text on it";
  }
  // Fails when the loop ran out of frames before both speakers had been pictured.
  EXPECT_EQ(shots, 2) << "the boss's line and the ninja's";
}

}  // namespace
