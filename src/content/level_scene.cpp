#include "src/content/level_scene.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/platform/content.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "src/audio/audio_manager.h"
#include "src/audio/audio_manager_setup.h"
#include "src/audio/vibration.h"
#include "src/content/stage_template.h"
#include "src/economy/chest_items.h"
#include "src/economy/chests_repository.h"
#include "src/economy/key.h"
#include "src/economy/stage_chest_controller.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/game/difficulty.h"
#include "src/game/flow_hooks.h"
#include "src/game/flow_wiring.h"
#include "src/game/game_handler.h"
#include "src/game/level_controll.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/player/player_hooks.h"
#include "src/player/player_template.h"
#include "src/presentation/camera_controll.h"
#include "src/services/advertising.h"
#include "src/services/service_objects.h"
#include "src/skins/skin_repository.h"
#include "src/ui/chest_room_builder.h"
#include "src/ui/level_progress_builder.h"

namespace content {

using engine::ContentNode;
using engine::SceneObject;

namespace {

// Until the start screen exists, play begins as soon as the level scene is up.
class LevelStarter : public engine::Component {
 public:
  void Start() override {
    if (GameHandler* game = GameHandler::Singleton().Get())
      if (BaseLevel* level = game->Level()) level->StartGame();
  }
};

// Every weapon skin without a model of its own gets a blade drawn from its look.
void RegisterBladeTemplates(Skins::SkinRepository& repo) {
  for (Skins::WeaponSkin* skin : repo.WeaponSkins()) {
    if (skin->SkinTemplate.valid()) continue;
    std::string name = "Weapon " + skin->Name;
    Skins::BladeLook look = skin->look;
    engine::Templates::Register(name, [look](SceneObject& root) {
      SceneObject* blade = engine::CreateObject("Blade", &root);
      blade->transform().SetLocalPosition({0, 0.45f * look.length, 0});
      auto* edge = blade->AddComponent<engine::MeshRenderer>();
      edge->mesh = engine::Mesh::Box({0.04f * look.width, 0.8f * look.length, 0.08f});
      edge->SetMaterial(engine::Material::Create("Blade", look.blade));
      SceneObject* hilt = engine::CreateObject("Hilt", &root);
      auto* grip = hilt->AddComponent<engine::MeshRenderer>();
      grip->mesh = engine::Mesh::Box({0.06f, 0.18f, 0.1f});
      grip->SetMaterial(engine::Material::Create("Hilt", look.hilt));
    });
    skin->SkinTemplate = {name};
  }
}

// The long-lived stores and services, made once and kept across scenes.
void EnsureRunObjects() {
  Services::SpawnServiceObjects();
  // Interstitials are allowed or not by where in the game the player is.
  Advertising::MediationAdsComponent::SetLevelSource([]() -> std::optional<Advertising::LevelPosition> {
    GameHandler* game = GameHandler::Singleton().Get();
    BaseLevel* level = game ? game->Level() : nullptr;
    if (!level) return std::nullopt;
    return Advertising::LevelPosition{level->GetNumLevel(), level->CurrStageNumber};
  });
  if (!Game::Chests::ChestsRepository::Instance) {
    engine::Construction c;
    engine::CreateObject("ChestsRepository")->AddComponent<Game::Chests::ChestsRepository>();
  }
  if (!Skins::SkinRepository::Instance) {
    engine::Construction c;
    auto* repo = engine::CreateObject("SkinRepository")->AddComponent<Skins::SkinRepository>();
    repo->SetCatalogue(Skins::LoadShippedSkinCatalogue());
    RegisterBladeTemplates(*repo);
  }
  if (!DifficultyRepository::Instance()) {
    engine::Construction c;
    auto* diff = engine::CreateObject("DifficultyRepository")->AddComponent<DifficultyRepository>();
    diff->DifficultyConfigs = LoadShippedDifficultyConfigs();
  }
}

HeartsSettings ReadHearts(const ContentNode& n) {
  HeartsSettings h;
  h.HeartsAmountOnLevel = n.Int("HeartsAmountOnLevel");
  for (const ContentNode& e : n.Array("HeartsOnStageList")) {
    HeartsOnStageParams p{e.Int("Stage"), e.Int("HeartsAmount"), e.Float("Chance")};
    if (p.Chance < 0 || p.Chance > 1) e.Fail("Chance", "a chance lies between 0 and 1");
    h.HeartsOnStageList.push_back(p);
  }
  return h;
}

// The key and the heart that chests hand out.
void RegisterItemTemplates() {
  engine::Templates::Register("KeyChestItem", [](SceneObject& root) {
    auto* item = root.AddComponent<Game::Chests::KeyChestItem>();
    SceneObject* keyObj = engine::CreateObject("Key", &root);
    auto* look = keyObj->AddComponent<engine::MeshRenderer>();
    look->mesh = engine::Mesh::Box({0.6f, 0.25f, 0.1f});
    look->SetMaterial(engine::Material::Create("Key", engine::Color::FromHex(0xf2c14e)));
    auto* key = keyObj->AddComponent<::Key>();
    key->renderer = look;
    item->Key = key;
  });
  engine::Templates::Register("HeartChestItem", [](SceneObject& root) {
    auto* item = root.AddComponent<Game::Chests::HeartChestItem>();
    auto* look = root.AddComponent<engine::MeshRenderer>();
    look->mesh = engine::Mesh::Box({0.5f, 0.5f, 0.2f});
    look->SetMaterial(engine::Material::Create("Heart", engine::Color::FromHex(0xe53950)));
    auto* trigger = root.AddComponent<engine::SphereCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetRadius(0.6f);
    auto* pickup = root.AddComponent<HeartPickup>();
    pickup->renderers.push_back(look);
    pickup->collider = trigger;
    item->HeartPickup = pickup;
  });
}

// The chest room's and the progress bar's settings, read with the rest of the content.
std::shared_ptr<const Game::UI::ChestRoomSettings> chestRoomSettings;
std::shared_ptr<const Game::UI::LevelProgressSettings> levelProgressSettings;

void LoadChestRoomAndProgressBar(const std::vector<std::shared_ptr<LevelSceneDef>>& levels) {
  chestRoomSettings = std::make_shared<Game::UI::ChestRoomSettings>(Game::UI::LoadShippedChestRoomSettings());
  auto progress = std::make_shared<Game::UI::LevelProgressSettings>(Game::UI::LoadShippedLevelProgressSettings());
  for (const auto& def : levels)
    progress->levels.push_back({.LevelMenuBackground = def->menuBackground,
                                .LevelMenuColor = def->menuColor,
                                .FogColor = def->fogColor,
                                .StageColorScheme = def->colorScheme,
                                .Stages = {}});
  levelProgressSettings = std::move(progress);
}

void BuildChestRoomAndProgressBar() {
  if (!chestRoomSettings || !levelProgressSettings) LoadChestRoomAndProgressBar({});
  Game::UI::BuildChestRoom(*chestRoomSettings);
  Game::UI::BuildLevelProgressUI(*levelProgressSettings, nullptr);
}

}  // namespace

std::string SceneNameFromPath(const std::string& path) {
  std::string file = path.substr(path.find_last_of('/') + 1);
  return file.size() > 6 ? file.substr(0, file.size() - 6) : file;
}

LevelSceneDef ParseLevelScene(const ContentNode& root, std::string sceneName) {
  LevelSceneDef d;
  d.name = std::move(sceneName);
  for (const ContentNode& s : root.Child("stages").Elements()) {
    std::string name = s.AsString();
    if (!engine::Templates::Has(name)) s.Fail("unknown stage template \"" + name + "\"");
    d.stages.push_back(name);
  }
  if (d.stages.empty()) root.Fail("stages", "a level needs at least one stage");
  d.boss = root.String("boss", "");
  d.colorScheme = root.String("colorScheme", "");
  d.menuBackground = root.String("menuBackground", "");
  d.menuColor = root.Colour("menuColor", d.menuColor);
  d.fogColor = root.Colour("fogColor", d.fogColor);
  d.BossAttackSpeed = root.Float("BossAttackSpeed", 0);
  d.bossFadeTime = root.Float("bossFadeTime", 1);
  if (auto hearts = root.Optional("hearts")) d.hearts = ReadHearts(*hearts);
  return d;
}

void BuildStartScene() {
  EnsureRunObjects();
  engine::Construction c;
  engine::CreateObject("MenuControll")->AddComponent<MenuControll>();
}

void BuildLevelScene(const LevelSceneDef& def) {
  EnsureRunObjects();
  ConnectFlowHooks(FlowHooks());
  GameHandler* gh;
  LevelControll* level;
  {
    engine::Construction c;
    gh = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
    level = engine::CreateObject("LevelControll")->AddComponent<LevelControll>();
    for (const std::string& s : def.stages) level->stages.push_back({s});
    level->bossTemplate = {def.boss};
    level->StageColorScheme = def.colorScheme;
    level->LevelMenuBackground = def.menuBackground;
    level->LevelMenuColor = def.menuColor;
    level->BossAttackSpeed = def.BossAttackSpeed;
    level->bossFadeTime = def.bossFadeTime;
    gh->levelControll = level;

    SceneObject* camObj = engine::CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    auto* camera = camObj->AddComponent<engine::Camera>();
    camObj->transform().SetPosition({0, 6, -14});
    auto* follow = engine::CreateObject("CameraControll")->AddComponent<CameraControll>();
    follow->GameCamera = camera;

    auto* chests = engine::CreateObject("StageChestController")->AddComponent<Game::Chests::StageChestController>();
    chests->KeyChestItemTemplate = {"KeyChestItem"};
    chests->HeartChestItemTemplate = {"HeartChestItem"};
    chests->HeartsSettings = def.hearts;
  }
  if (!AudioManager::Instance) {
    BuildAudioManager(*engine::CreateObject("AudioManager"));
    engine::Construction c;
    engine::CreateObject("Vibration")->AddComponent<Vibration>();
  }
  BuildAimPieces();
  SceneObject* root = engine::CreateObject("Player");
  Player* player = BuildPlayer(*root, PlayerSettings::Load());
  gh->Player = player;
  level->player = player;
  {
    engine::Construction k;
    auto* registry = engine::CreateObject("EnemyControll")->AddComponent<Game::Enemy::EnemyControll>();
    registry->target = player;
  }
  // The ninja dresses in the worn skins, which the game handler's skin service holds.
  ThePlayerHooks().skins.SkinService.Connect(gh, [gh] { return gh->SkinService.get(); });
  BuildChestRoomAndProgressBar();
  engine::Construction c;
  engine::CreateObject("LevelStarter")->AddComponent<LevelStarter>();
}

void LoadGameContent(engine::World& world) {
  RegisterItemTemplates();
  RegisterStageTemplates();
  engine::ContentDocument build = engine::ContentDocument::Load(engine::Content::File("build.json"));
  struct Entry {
    std::string name;
    std::shared_ptr<LevelSceneDef> level;  // null: the start-up scene
  };
  std::vector<Entry> entries;
  std::vector<ContentNode> paths = build.Root().Child("scenes").Elements();
  if (paths.empty()) build.Root().Fail("scenes", "the build list is empty");
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string path = paths[i].AsString();
    if (path.size() < 7 || path.substr(path.size() - 6) != ".scene") paths[i].Fail("a scene file ends in \".scene\"");
    std::string name = SceneNameFromPath(path);
    if (i == 0) {
      entries.push_back({name, nullptr});
      continue;
    }
    if (!SceneLoad::ParseLevel(name) && !SceneLoad::IsRepeatScene(name))
      paths[i].Fail("a level scene is named \"LVL$comment$N\" or holds \"REP\"");
    auto def = std::make_shared<LevelSceneDef>(
        ParseLevelScene(engine::ContentDocument::Load(engine::Content::File(path)).Root(), name));
    entries.push_back({name, def});
  }
  // The level looks by level number: entry k is level k + 1's.
  std::vector<std::pair<int, std::shared_ptr<LevelSceneDef>>> numbered;
  for (const Entry& e : entries)
    if (auto parsed = e.level ? SceneLoad::ParseLevel(e.name) : std::nullopt) numbered.emplace_back(parsed->NumerLevel, e.level);
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<LevelSceneDef>> levels;
  for (auto& [number, def] : numbered) levels.push_back(def);
  LoadChestRoomAndProgressBar(levels);
  for (const Entry& e : entries) {
    if (!e.level)
      world.AddSceneToBuild(e.name, [](engine::Scene&) { BuildStartScene(); });
    else
      world.AddSceneToBuild(e.name, [def = e.level](engine::Scene&) { BuildLevelScene(*def); });
  }
}

}  // namespace content
