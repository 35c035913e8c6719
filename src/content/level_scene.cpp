#include "src/content/level_scene.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/physics/collider.h"
#include "engine/platform/content.h"
#include "engine/platform/settings_store.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"

#include "src/audio/audio_manager.h"
#include "src/audio/audio_manager_setup.h"
#include "src/content/color_schemes.h"
#include "src/content/enemy_template.h"
#include "src/content/level_bindings.h"
#include "src/content/presentation_scene.h"
#include "src/content/stage_template.h"
#include "src/economy/chest_items.h"
#include "src/economy/chests_repository.h"
#include "src/economy/key.h"
#include "src/economy/stage_chest_controller.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/warning_attack_enemy_ui.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/game/boss_arrival.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/game/level_controll.h"
#include "src/game/level_repeat.h"
#include "src/game/scene_load.h"
#include "src/narrative/dialogue_data.h"
#include "src/narrative/dialogue_scene.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/player_template.h"
#include "src/presentation/camera_controll.h"
#include "src/presentation/stage_color_scheme.h"
#include "src/services/advertising.h"
#include "src/services/gdpr.h"
#include "src/services/service_objects.h"
#include "src/skins/skin_repository.h"
#include "src/stage/difficulty.h"
#include "src/ui/chest_room_builder.h"
#include "src/ui/hero_preview.h"
#include "src/ui/language.h"
#include "src/ui/level_interface.h"
#include "src/ui/level_progress_builder.h"
#include "src/ui/menu_ui.h"
#include "src/ui/skin_panels.h"

namespace content {

using engine::ContentNode;
using engine::SceneObject;

namespace {

// The long-lived stores and services, made once and kept across scenes.
void EnsureRunObjects() {
  // Before any widget is built: every screen is made in the chosen language.
  Game::UI::ChooseLanguageOnStart();
  Services::SpawnServiceObjects();
  // The consent window's accept control clicks like every other control of the game.
  GDPR::SetClickSound([] {
    if (AudioManager* audio = AudioManager::Instance.Get()) audio->PlayClickButtonSound();
  });
  // Interstitials are allowed or not by where in the game the player is.
  Advertising::MediationAdsComponent::SetLevelSource(
      []() -> std::optional<Advertising::LevelPosition> {
        GameHandler* game = GameHandler::Singleton().Get();
        BaseLevel* level = game ? game->Level() : nullptr;
        if (!level) return std::nullopt;
        return Advertising::LevelPosition{level->GetNumLevel(), level->CurrStageNumber};
      });
  if (!Game::Chests::ChestsRepository::Instance) {
    engine::Construction c;
    engine::CreateObject("ChestsRepository")
        ->AddComponent<Game::Chests::ChestsRepository>(engine::Prefs::Store());
  }
  if (!Skins::SkinRepository::Instance) {
    engine::Construction c;
    auto* repo = engine::CreateObject("SkinRepository")
                     ->AddComponent<Skins::SkinRepository>(engine::Prefs::Store());
    repo->SetCatalogue(Skins::LoadShippedSkinCatalogue());
    Skins::RegisterBladeTemplates(*repo);
  }
  if (!DifficultyRepository::Instance()) {
    engine::Construction c;
    auto* diff = engine::CreateObject("DifficultyRepository")
                     ->AddComponent<DifficultyRepository>(engine::Prefs::Store());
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

// The chest room's, the progress bar's and the loading screen's settings, read with the
// rest of the content.
std::shared_ptr<const Game::UI::ChestRoomSettings> chestRoomSettings;
std::shared_ptr<const Game::UI::LevelProgressSettings> levelProgressSettings;
std::shared_ptr<const Game::UI::LoadingScreenSettings> loadingScreenSettings;

void LoadInterfaceSettings(const std::vector<std::shared_ptr<LevelSceneDef>>& levels) {
  chestRoomSettings =
      std::make_shared<Game::UI::ChestRoomSettings>(Game::UI::LoadShippedChestRoomSettings());
  loadingScreenSettings = std::make_shared<Game::UI::LoadingScreenSettings>(
      Game::UI::LoadShippedLoadingScreenSettings());
  auto progress = std::make_shared<Game::UI::LevelProgressSettings>(
      Game::UI::LoadShippedLevelProgressSettings());
  for (const auto& def : levels)
    progress->levels.push_back({.LevelMenuBackground = def->menuBackground,
                                .LevelMenuColor = def->menuColor,
                                .FogColor = def->fogColor,
                                .StageColorScheme = def->colorScheme,
                                .Stages = {}});
  levelProgressSettings = std::move(progress);
}

void BuildChestRoomAndProgressBar() {
  if (!chestRoomSettings || !levelProgressSettings) LoadInterfaceSettings({});
  Game::UI::BuildChestRoom(*chestRoomSettings);
  // The bar stands on the menu panel and shows with it. The menu's component wakes only
  // once the whole scene is built, so the panel is found by its name.
  Game::UI::BuildLevelProgressUI(*levelProgressSettings, Game::UI::FindObjectNamed("MenuPanel"));
}

}  // namespace

std::string SceneNameFromPath(const std::string& path) {
  std::string file = path.substr(path.find_last_of('/') + 1);
  return file.size() > 6 ? file.substr(0, file.size() - 6) : file;
}

namespace {
std::vector<std::string> ReadStages(const ContentNode& root) {
  std::vector<std::string> out;
  for (const ContentNode& s : root.Child("stages").Elements()) {
    std::string name = s.AsString();
    if (!engine::Templates::Has(name)) s.Fail("unknown stage template \"" + name + "\"");
    out.push_back(name);
  }
  if (out.empty()) root.Fail("stages", "a level needs at least one stage");
  return out;
}

// The repeat scene draws a look and a boss other than the last run's: it needs two of each.
void ReadRepeatLevel(const ContentNode& root, LevelSceneDef& d) {
  for (const ContentNode& n : root.Array("levelStages")) {
    LevelParamsDef p;
    p.stages = ReadStages(n);
    p.colorScheme = n.String("colorScheme", "");
    if (!p.colorScheme.empty() && !StageColorSchemes::Find(p.colorScheme))
      n.Fail("colorScheme", "unknown colour scheme \"" + p.colorScheme + "\"");
    p.menuBackground = n.String("menuBackground", "");
    p.menuColor = n.Colour("menuColor", p.menuColor);
    p.fogColor = n.Colour("fogColor", p.fogColor);
    d.levelStages.push_back(std::move(p));
  }
  if (d.levelStages.size() < 2)
    root.Fail("levelStages", "the repeat level needs at least two stage sets");
  const std::vector<ContentNode> bosses = root.Child("bosses").Elements();
  for (const ContentNode& b : bosses) d.bosses.push_back(b.AsString());
  if (d.bosses.size() < 2) root.Fail("bosses", "the repeat level needs at least two bosses");
  for (size_t i = 0; i < bosses.size(); ++i)
    if (!engine::Templates::Has(d.bosses[i]))
      bosses[i].Fail("unknown boss template \"" + d.bosses[i] + "\"");
  d.stages = d.levelStages[0].stages;
}
}  // namespace

LevelSceneDef ParseLevelScene(const ContentNode& root, std::string sceneName) {
  LevelSceneDef d;
  d.name = std::move(sceneName);
  if (SceneLoad::IsRepeatScene(d.name))
    ReadRepeatLevel(root, d);
  else
    d.stages = ReadStages(root);
  d.boss = root.String("boss", "");
  if (!d.boss.empty() && !engine::Templates::Has(d.boss))
    root.Fail("boss", "unknown boss template \"" + d.boss + "\"");
  // The repeat scene's stage sets carry their own schemes; the first one opens it.
  const bool repeat = SceneLoad::IsRepeatScene(d.name);
  d.colorScheme = repeat ? root.String("colorScheme", d.levelStages[0].colorScheme)
                         : root.String("colorScheme");
  if (!StageColorSchemes::Find(d.colorScheme))
    root.Fail("colorScheme", "unknown colour scheme \"" + d.colorScheme + "\"");
  d.menuBackground = root.String("menuBackground", "");
  d.menuColor = root.Colour("menuColor", d.menuColor);
  d.fogColor = root.Colour("fogColor", d.fogColor);
  d.BossAttackSpeed = root.Float("BossAttackSpeed", 0);
  d.bossFadeTime = root.Float("bossFadeTime", 1);
  if (auto hearts = root.Optional("hearts")) d.hearts = ReadHearts(*hearts);
  return d;
}

namespace {

// The repeat level's controller with its looks and bosses; the object is named like the
// numbered levels' controller.
BaseLevel* BuildRepeatLevel(const LevelSceneDef& def) {
  auto* repeat = engine::CreateObject("LevelControll")->AddComponent<LevelRepeat>();
  for (const LevelParamsDef& p : def.levelStages) {
    LevelParams params{.LevelMenuBackground = p.menuBackground,
                       .LevelMenuColor = p.menuColor,
                       .FogColor = p.fogColor,
                       .StageColorScheme = p.colorScheme};
    for (const std::string& s : p.stages) params.Stages.push_back({s});
    repeat->levelStages.push_back(std::move(params));
  }
  for (const std::string& b : def.bosses) repeat->bosses.push_back({b});
  return repeat;
}

// The boss arrival beside the level controller, with its canvas, bubble templates and skip
// controls.
void AddBossArrival(BaseLevel& level, float fadeTime) {
  auto* arrival = level.gameObject().AddComponent<BossArrival>();
  arrival->bossFadeTime = fadeTime;
  arrival->canvas = Narrative::BuildDialogueUI().canvas;
  arrival->playerReplicaUiTemplate = {Narrative::PlayerReplicaUiTemplate};
  arrival->bossReplicaUiTemplate = {Narrative::BossReplicaUiTemplate};
}

// Every label of the scene and of the kept objects, shown or hidden, laid out as a frame
// would draw it.
void PrepareLabels() {
  engine::World& world = engine::World::Current();
  for (engine::Scene* scene : {&world.activeScene(), &world.persistentScene()})
    for (const auto& root : scene->roots()) engine::ui::PrepareTexts(*root);
}

// The labels once more at the end of the scene's first frame, for the texts components
// set in their Start; the build prepared the rest.
class LateLabels final : public engine::Component {
 public:
  void LateUpdate() override {
    PrepareLabels();
    engine::Destroy(this);
  }
};

// What the panels show is rasterised while the scene is built, behind the loading screen,
// so that no panel's first showing stops a frame for it: every label, and the lines of the
// level's boss exchanges in every language.
void PrepareFirstShowings(BaseLevel& level) {
  // The atlas starts afresh with each level scene: it then holds what this scene shows,
  // and the glyphs of the run's earlier levels cannot fill it up mid-play.
  engine::ui::Font::Default().ClearAtlas();
  PrepareLabels();
  if (const auto* arrival = level.GetComponent<BossArrival>())
    if (const engine::ui::Canvas* canvas = arrival->canvas.Get())
      Narrative::PrepareDialogue(*canvas, level.GetNumLevel());
  level.gameObject().AddComponent<LateLabels>();
}

}  // namespace

void BuildStartScene() {
  EnsureRunObjects();
  engine::Construction c;
  engine::CreateObject("MenuControll")->AddComponent<MenuControll>();
}

void BuildLevelScene(const LevelSceneDef& def) {
  EnsureRunObjects();
  BindLevelContext();
  GameHandler* gh;
  BaseLevel* level;
  {
    engine::Construction c;
    gh = engine::CreateObject("GameHandler")->AddComponent<GameHandler>();
    level = def.levelStages.empty()
                ? engine::CreateObject("LevelControll")->AddComponent<LevelControll>()
                : BuildRepeatLevel(def);
    for (const std::string& s : def.stages) level->stages.push_back({s});
    level->bossTemplate = {def.boss};
    level->StageColorScheme = def.colorScheme;
    level->LevelMenuBackground = def.menuBackground;
    level->LevelMenuColor = def.menuColor;
    level->BossAttackSpeed = def.BossAttackSpeed;
    gh->levelControll = level;
    AddBossArrival(*level, def.bossFadeTime);

    SceneObject* camObj = engine::CreateObject("Main Camera");
    camObj->SetTag("MainCamera");
    auto* camera = camObj->AddComponent<engine::Camera>();
    camObj->transform().SetPosition({0, 6, -14});
    auto* follow = engine::CreateObject("CameraControll")->AddComponent<CameraControll>();
    follow->GameCamera = camera;

    auto* chests = engine::CreateObject("StageChestController")
                       ->AddComponent<Game::Chests::StageChestController>();
    chests->KeyChestItemTemplate = {"KeyChestItem"};
    chests->HeartChestItemTemplate = {"HeartChestItem"};
    chests->HeartsSettings = def.hearts;
  }
  // The manager's object carries the kill buzz too.
  if (!AudioManager::Instance) BuildAudioManager(*engine::CreateObject("AudioManager"));
  BuildAimPieces();
  SceneObject* root = engine::CreateObject("Player");
  Player* player = BuildPlayer(*root, PlayerSettings::Load());
  gh->Player = player;
  level->player = player;
  BuildLevelPresentation(def, *player);
  {
    engine::Construction k;
    auto* registry =
        engine::CreateObject("EnemyControll")->AddComponent<Game::Enemy::EnemyControll>();
    registry->target = player;
  }
  BuildWarningArrows(player);
  // The ninja dresses in the worn skins, which the game handler's skin service holds.
  PlayerContext::Of().skins.Bind(gh);
  // The scene opens paused on the start screen; its Play control starts the level.
  Game::UI::EnsureAdLoadingPanel();
  if (!loadingScreenSettings) LoadInterfaceSettings({});
  Game::UI::BuildLevelInterface(player, *loadingScreenSettings);
  Skins::BuildSkinPanels({.mainCamera = engine::Camera::main()});
  BuildChestRoomAndProgressBar();
  PrepareFirstShowings(*level);
}

void LoadGameContent(engine::World& world) {
  RegisterItemTemplates();
  Game::Enemy::Weapon::RegisterShippedWeaponTemplates();
  RegisterEnemyTemplates();
  LoadColorSchemes();
  LoadExitArrow();
  Narrative::RegisterReplicaTemplates();
  // Read now so that a fault in it stops the game at start-up, naming the file and field.
  Narrative::DialogueDataController::GetInstance();
  RegisterStageTemplates();
  engine::ContentDocument build =
      engine::ContentDocument::Load(engine::Content::File("build.json"));
  struct Entry {
    std::string name;
    std::shared_ptr<LevelSceneDef> level;  // null: the start-up scene
  };
  std::vector<Entry> entries;
  std::vector<ContentNode> paths = build.Root().Child("scenes").Elements();
  if (paths.empty()) build.Root().Fail("scenes", "the build list is empty");
  for (size_t i = 0; i < paths.size(); ++i) {
    std::string path = paths[i].AsString();
    if (path.size() < 7 || path.substr(path.size() - 6) != ".scene")
      paths[i].Fail("a scene file ends in \".scene\"");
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
    if (auto parsed = e.level ? SceneLoad::ParseLevel(e.name) : std::nullopt)
      numbered.emplace_back(parsed->NumerLevel, e.level);
  std::stable_sort(numbered.begin(), numbered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<std::shared_ptr<LevelSceneDef>> levels;
  for (auto& [number, def] : numbered) levels.push_back(def);
  LoadInterfaceSettings(levels);
  for (const Entry& e : entries) {
    if (!e.level)
      world.AddSceneToBuild(e.name, [](engine::Scene&) { BuildStartScene(); });
    else
      world.AddSceneToBuild(e.name, [def = e.level](engine::Scene&) { BuildLevelScene(*def); });
  }
}

}  // namespace content
