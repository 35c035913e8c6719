#include "src/ui/level_interface.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_animator.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_displays.h"
#include "src/game/base_level.h"
#include "src/stage/difficulty.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/ui/ad_loading_panel.h"
#include "src/ui/dev_displays.h"
#include "src/ui/hearts_ui.h"
#include "src/services/sdk_ui_manager.h"
#include "src/ui/keys_coins_ui.h"
#include "src/ui/level_info_ui.h"
#include "src/ui/menu_ui.h"
#include "src/ui/settings_ui.h"
#include "src/ui/skip_level_ui.h"

namespace Game::UI {

using engine::Color;
using engine::SceneObject;
using engine::Vec2;
using engine::ui::Button;
using engine::ui::Image;
using engine::ui::InputField;
using engine::ui::RectTransform;
using engine::ui::SpritePtr;
using engine::ui::Text;
using engine::ui::TextAnchor;

namespace {

bool developerDisplays = false;

// Drawing order of the interface's canvases: higher is on top and hit first.
enum Order : int { kHud = 0, kMenu = 10, kSettings = 15, kFailure = 20, kLoading = 50, kDev = 60, kAdPanel = 90 };

const Color kInk = Color::FromHex(0xffffff);
const Color kAccent = Color::FromHex(0xff8a3d);
const Color kShade = Color::FromHex(0x0b0a18, 0.6f);

SpritePtr Art(const char* name) { return engine::ui::SpriteLibrary::Default().Find(name); }

// Anchors, pivot and offset in one call: `anchor` is both the anchor point and the pivot.
SceneObject* Widget(const char* name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject* o = engine::ui::CreateWidget(name, parent);
  RectTransform& r = engine::ui::EnsureRect(*o);
  r.SetAnchors(anchor, anchor);
  r.SetPivot(anchor);
  r.SetAnchoredPosition(pos);
  r.SetSizeDelta(size);
  return o;
}

SceneObject* Stretched(const char* name, SceneObject* parent) {
  SceneObject* o = engine::ui::CreateWidget(name, parent);
  RectTransform& r = engine::ui::EnsureRect(*o);
  r.SetAnchors({0, 0}, {1, 1});
  r.SetOffsetMin({0, 0});
  r.SetOffsetMax({0, 0});
  return o;
}

Image* AddImage(SceneObject* o, SpritePtr sprite, Color color = kInk, bool sliced = false) {
  auto* img = o->AddComponent<Image>();
  img->SetSprite(std::move(sprite));
  img->SetColor(color);
  if (sliced) img->SetType(engine::ui::ImageType::Sliced);
  img->SetRaycastTarget(false);
  return img;
}

Text* AddText(SceneObject* o, std::string text, int size, TextAnchor align = TextAnchor::MiddleCenter,
              Color color = kInk) {
  auto* t = o->AddComponent<Text>();
  t->SetText(std::move(text));
  t->SetFontSize(size);
  t->SetAlignment(align);
  t->SetColor(color);
  t->SetHorizontalOverflow(engine::ui::HorizontalWrapMode::Overflow);
  t->SetRaycastTarget(false);
  return t;
}

// A pressable image; its graphic catches the pointer.
template <class B = Button>
B* AddButton(SceneObject* o, SpritePtr sprite, Color color = kInk, bool sliced = false) {
  Image* img = AddImage(o, std::move(sprite), color, sliced);
  img->SetRaycastTarget(true);
  auto* b = o->AddComponent<B>();
  b->SetTargetGraphic(img);
  return b;
}

SceneObject* AddCanvas(const char* name, int order) {
  SceneObject* root = engine::ui::CreateWidget(name);
  root->AddComponent<engine::ui::Canvas>()->SetSortingOrder(order);
  return root;
}

// A wide labelled button with an optional icon left of the label.
Button* AddLabelledButton(const char* name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                          std::string label, const char* icon) {
  SceneObject* o = Widget(name, parent, anchor, pos, size);
  Button* b = AddButton(o, Art("button"), color, true);
  float textShift = 0;
  if (icon) {
    SceneObject* i = Widget("Icon", o, {0, 0.5f}, {34, 0}, {size.y * 0.55f * 4 / 3, size.y * 0.55f});
    AddImage(i, Art(icon), Color::FromHex(0x2b2840))->SetPreserveAspect(true);
    textShift = size.y * 0.5f;
  }
  SceneObject* t = Stretched("Text", o);
  t->GetComponent<RectTransform>()->SetOffsetMin({textShift, 6});
  AddText(t, std::move(label), static_cast<int>(size.y * 0.36f), TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  return b;
}

// --- templates ----------------------------------------------------------------------

constexpr Vec2 kIconSize{92, 30};

void RegisterInterfaceTemplates() {
  if (!engine::Templates::Has("StageIconUI"))
    engine::Templates::Register("StageIconUI", [](SceneObject& root) {
      engine::ui::EnsureRect(root).SetSizeDelta(kIconSize);
      auto* icon = root.AddComponent<StageIconUI>();
      icon->bonusSprite = Art("mark_bonus");
      icon->bossSprite = Art("mark_boss");
      icon->skinSprite = Art("mark_skin");
      icon->progressLongSprite = Art("stage_bar_long");
      icon->progressShortSprite = Art("stage_bar_short");
      icon->completedColor = Color::FromHex(0xffb35c);
      icon->currentColor = Color::FromHex(0xffffff);
      icon->incompletedColor = Color::FromHex(0x6f6a8f, 0.85f);
      // The bar keeps its sprite's proportions from the left edge, so the short bar
      // leaves room on the right for the mark.
      SceneObject* bar = Widget("Progress", &root, {0, 0.5f}, {0, 0}, {kIconSize.x, 16});
      icon->progressImage = AddImage(bar, icon->progressLongSprite);
      icon->progressImage->SetPreserveAspect(true);
      SceneObject* mark = Widget("Additional", &root, {1, 0.5f}, {0, 0}, {kIconSize.y, kIconSize.y});
      icon->additionalIcon = AddImage(mark, nullptr);
      icon->additionalIcon->SetPreserveAspect(true);
    });
  if (!engine::Templates::Has("HeartUI"))
    engine::Templates::Register("HeartUI", [](SceneObject& root) {
      engine::ui::EnsureRect(root).SetSizeDelta({64, 64});
      auto* heart = root.AddComponent<HeartUI>();
      heart->noHeartImage = AddImage(&root, Art("heart_empty"), Color::FromHex(0xffffff, 0.55f));
      heart->noHeartImage->SetPreserveAspect(true);
      SceneObject* full = Stretched("Heart", &root);
      heart->heartImage = AddImage(full, Art("heart_full"));
      heart->heartImage->SetPreserveAspect(true);
    });
}

// --- the heads-up display -------------------------------------------------------------

void BuildHealthAndMoney(SceneObject* hud, ::Player* player) {
  SceneObject* health = Widget("Health", hud, {0, 1}, {36, -24}, {330, 96});
  SceneObject* portrait = Widget("Portrait", health, {0, 0.5f}, {0, 0}, {96, 96});
  AddImage(portrait, Art("ring"), kAccent)->SetPreserveAspect(true);
  SceneObject* face = Widget("Skin", portrait, {0.5f, 0.5f}, {0, 0}, {72, 72});
  Image* skinImage = AddImage(face, Art("portrait"));
  skinImage->SetPreserveAspect(true);
  SceneObject* hearts = Widget("Hearts", health, {0, 0.5f}, {108, 0}, {222, 72});
  auto* row = hearts->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->spacing = 6;
  row->SetChildAlignment(TextAnchor::MiddleLeft);
  auto* ui = health->AddComponent<HealthUI>();
  ui->player = player;
  ui->heartTemplate = {"HeartUI"};
  ui->panel = hearts;
  ui->currSkinImage = skinImage;

  SceneObject* coins = Widget("Coins", hud, {0, 1}, {44, -132}, {300, 56});
  AddImage(Widget("CoinIcon", coins, {0, 0.5f}, {0, 0}, {52, 52}), Art("coin"))->SetPreserveAspect(true);
  SceneObject* count = Widget("CoinsText", coins, {0, 0.5f}, {66, 0}, {230, 56});
  auto* coinsUi = coins->AddComponent<CoinsUI>();
  coinsUi->coinsText = AddText(count, "0", 44, TextAnchor::MiddleLeft);
}

// The keys panel: the three key slots, shown for a moment when a key is picked up.
SceneObject* BuildKeysPanel(SceneObject* hud) {
  SceneObject* panel = Widget("KeysPanel", hud, {0, 1}, {36, -196}, {216, 76});
  AddImage(panel, Art("panel"), Color::FromHex(0xffffff, 0.9f), true);
  auto* keys = panel->AddComponent<KeysUI>();
  for (int i = 0; i < 3; ++i) {
    SceneObject* slot = Widget(("Key" + std::to_string(i)).c_str(), panel, {0, 0.5f}, {16.0f + 64.0f * i, 0}, {56, 56});
    auto* key = slot->AddComponent<KeyUI>();
    key->noKeySprite = Art("key_slot");
    key->keySprite = Art("key");
    key->image = AddImage(slot, key->noKeySprite);
    key->image->SetPreserveAspect(true);
    key->SetNoKey();
    keys->keysUI.push_back(key);
  }
  panel->SetActive(false);
  return panel;
}

void BuildLevelInfo(SceneObject* hud) {
  SceneObject* root = Stretched("LevelInfo", hud);
  auto* info = root->AddComponent<LevelInfoUI>();
  info->templateIcon = {"StageIconUI"};

  SceneObject* name = Widget("LevelName", root, {0.5f, 1}, {0, -14}, {560, 60});
  info->levelInfo = AddText(name, "关卡 1", 46);

  SceneObject* stages = Widget("StagesCountPanel", root, {0.5f, 1}, {0, -80}, {700, 34});
  SceneObject* icons = Stretched("IconStage", stages);
  auto* row = icons->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->spacing = 8;
  row->SetChildAlignment(TextAnchor::MiddleCenter);
  info->stagesCountPanel = stages;
  info->iconStage = icons;
  // The stage-progress panel slides down from above the screen's edge and back.
  auto* slide = root->AddComponent<engine::ui::UiAnimator>();
  auto slideClip = [](Vec2 from, Vec2 to) {
    return engine::ui::UiClip{.tracks = {{.path = "StagesCountPanel",
                                          .property = engine::ui::UiProperty::AnchoredPosition,
                                          .keys = {{0, {from, 0, 0}}, {0.35f, {to, 0, 0}}}}}};
  };
  slide->AddState("StageProgressShow", slideClip({0, 60}, {0, -80}));
  slide->AddState("StageProgressHide", slideClip({0, -80}, {0, 60}));
  info->stageProgressPanelAnimator = slide;

  // The counter stands right of the level name, so the band along the top stays thin,
  // and comes and goes with it.
  SceneObject* counter = Widget("Counter", name, {0.5f, 0.5f}, {230, 0}, {240, 36});
  SceneObject* lvl = Widget("CurrLvlAndStage", counter, {0.5f, 0.5f}, {-36, 0}, {140, 36});
  lvl->GetComponent<RectTransform>()->SetPivot({1, 0.5f});
  info->currLvlAndStageText = AddText(lvl, "1.1", 30, TextAnchor::MiddleRight, Color::FromHex(0xffffff, 0.85f));
  SceneObject* config = Widget("CurrConfig", counter, {0.5f, 0.5f}, {-8, 0}, {40, 40});
  config->GetComponent<RectTransform>()->SetPivot({0, 0.5f});
  AddImage(config, Art("ring"), kAccent)->SetPreserveAspect(true);
  info->currConfigText = AddText(Stretched("Text", config), "1", 22);

  SceneObject* stageBanner = Widget("StageComplete", root, {0.5f, 0.62f}, {0, 0}, {1200, 140});
  info->stageComplite = AddText(stageBanner, "阶段完成", 104, TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  stageBanner->SetActive(false);
  SceneObject* levelBanner = Widget("FinalLevel", root, {0.5f, 0.62f}, {0, 0}, {1200, 140});
  info->finalLevel = AddText(levelBanner, "关卡完成", 112, TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  levelBanner->SetActive(false);

  info->keysPanel = BuildKeysPanel(root);
  info->finalStageDelay = 0.5f;
  info->showKeysPanelDuration = 2.0f;
}

void BuildBossBar(SceneObject* hud) {
  SceneObject* bar = Widget("BossBar", hud, {0.5f, 1}, {0, -122}, {520, 22});
  AddImage(bar, Art("stage_bar_long"), Color::FromHex(0x000000, 0.55f), true);
  SceneObject* fill = Stretched("Fill", bar);
  fill->GetComponent<RectTransform>()->SetOffsetMin({4, 4});
  fill->GetComponent<RectTransform>()->SetOffsetMax({-4, -4});
  Image* img = AddImage(fill, Art("white"), Color::FromHex(0xe53950));
  img->SetType(engine::ui::ImageType::Filled);
  img->SetFillMethod(engine::ui::FillMethod::Horizontal);
  img->SetFillOrigin(engine::ui::FillOrigin::Left);
  auto* boss = hud->AddComponent<BossUI>();
  boss->HealthbarImage = img;
  bar->SetActive(false);
}

// --- start screen, settings, failure, loading, developer displays ----------------------

// The publisher's controls along the foot of the start screen: the privacy page, the
// more-games page and the customer-service address (the last two only on one channel).
void BuildPublisherExtras(SceneObject* panel) {
  SceneObject* foot = Widget("SdkUI", panel, {0.5f, 0}, {0, 70}, {1800, 100});
  auto* sdk = foot->AddComponent<SdkUIManager>();
  SceneObject* privacy = Widget("privacyBtn", foot, {0, 0.5f}, {200, 0}, {340, 84});
  AddButton(privacy, Art("button"), kInk, true);
  AddText(Stretched("Text", privacy), "隐私政策", 34, TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  SceneObject* more = Widget("moreGame", foot, {1, 0.5f}, {-200, 0}, {340, 84});
  AddButton(more, Art("button"), kInk, true);
  AddText(Stretched("Text", more), "更多游戏", 34, TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  sdk->kefuTxt = AddText(Widget("kefuTxt", foot, {0.5f, 0.5f}, {0, 0}, {900, 60}), "", 30, TextAnchor::MiddleCenter,
                         Color::FromHex(0xffffff, 0.85f));
  sdk->moreGame = more;
  sdk->privacyBtn = privacy;
}

Button* BuildMenu(MenuUI*& menuOut) {
  SceneObject* canvas = AddCanvas("Menu", kMenu);
  auto* menu = canvas->AddComponent<MenuUI>();
  SceneObject* panel = Stretched("MenuPanel", canvas);
  auto* shade = AddImage(panel, Art("white"), kShade);
  shade->SetRaycastTarget(true);  // the menu holds the pointer; nothing under it is pressed
  SceneObject* title = Widget("Title", panel, {0.5f, 0.68f}, {0, 0}, {1200, 160});
  AddText(title, "DUSK ROVER", 120, TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  SceneObject* play = Widget("Play", panel, {0.5f, 0.36f}, {0, 0}, {240, 240});
  Button* playButton = AddButton(play, Art("button_play"));
  play->GetComponent<Image>()->SetPreserveAspect(true);
  menu->MenuPanel = panel;
  menu->playButton = playButton;
  menuOut = menu;
  BuildPublisherExtras(panel);
  return playButton;
}

void BuildSettings() {
  SceneObject* canvas = AddCanvas("Settings", kSettings);
  auto* settings = canvas->AddComponent<SettingsUI>();
  // The gear is shown on the start screen only, where the level progress bar fills the top
  // band; it stands in the right corner just below that band, across from the shop buttons.
  SceneObject* gear = Widget("settingsButton", canvas, {1, 1}, {-40, -276}, {112, 112});
  settings->settingsButton = AddButton(gear, Art("gear"));
  settings->settingsButtonImage = gear->GetComponent<Image>();
  settings->settingsButtonImage->SetPreserveAspect(true);
  settings->settingsButtonImage->SetAlpha(0);
  settings->SetSettingsButtonInteractable(false);

  // The switches stand in a column under the gear, clear of the title and the Play control
  // on a 4:3 screen too.
  SceneObject* panel = Widget("settingsPanel", canvas, {1, 1}, {-22, -398}, {148, 400});
  settings->settingsPanel = panel;
  AddImage(panel, Art("panel"), kInk, true)->SetRaycastTarget(true);
  settings->buttonSprite = Art("button");
  settings->buttonFrameSprite = Art("button_frame");
  struct Switch {
    const char* name;
    const char* icon;
    engine::Ref<Button>* field;
  } switches[] = {{"soundsButton", "icon_sound", &settings->soundsButton},
                  {"musicButton", "icon_music", &settings->musicButton},
                  {"vibroButton", "icon_vibration", &settings->vibroButton}};
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = Widget(switches[i].name, panel, {0.5f, 1}, {0, -20.0f - 124.0f * i}, {116, 104});
    *switches[i].field = AddButton(o, settings->buttonSprite, kAccent, true);
    SceneObject* icon = Widget("Icon", o, {0.5f, 0.5f}, {0, 0}, {64, 64});
    AddImage(icon, Art(switches[i].icon))->SetPreserveAspect(true);
  }
  panel->SetActive(false);
}

void BuildFailurePanel() {
  SceneObject* canvas = AddCanvas("FailurePanel", kFailure);
  auto* skip = canvas->AddComponent<SkipLevelUI>();
  SceneObject* panel = Stretched("panel", canvas);
  AddImage(panel, Art("white"), kShade)->SetRaycastTarget(true);
  SceneObject* box = Widget("Box", panel, {0.5f, 0.5f}, {0, 0}, {960, 600});
  AddImage(box, Art("panel"), kInk, true);
  AddText(Widget("Title", box, {0.5f, 1}, {0, -40}, {800, 120}), "失败", 96, TextAnchor::MiddleCenter,
          Color::FromHex(0xff6a5a));
  skip->ContinueButton = AddLabelledButton("ContinueButton", box, {0.5f, 0.5f}, {-210, 0}, {400, 130},
                                           Color::FromHex(0x7be08a), "继续", "video");
  skip->SkipLevelButton = AddLabelledButton("SkipLevelButton", box, {0.5f, 0.5f}, {210, 0}, {400, 130},
                                            Color::FromHex(0xffc36b), "跳过关卡", "video");
  for (SceneObject* o : {&skip->ContinueButton->gameObject(), &skip->SkipLevelButton->gameObject()})
    o->GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});
  SceneObject* close = Widget("ClosePanelButton", box, {0.5f, 0}, {0, 56}, {420, 100});
  skip->ClosePanelButton = AddButton(close, Art("button_frame"), kInk, true);
  AddText(Stretched("Text", close), "重新开始", 40);
  skip->panel = panel;
  close->SetActive(false);
  panel->SetActive(false);
}

void BuildLoadingScreen() {
  SceneObject* canvas = AddCanvas("LoadingScreen", kLoading);
  auto* loading = canvas->AddComponent<Menu::LoadingScreen>();
  SceneObject* panel = Stretched("LoadingScreenPanel", canvas);
  AddImage(panel, Art("white"), Color::FromHex(0x14122a))->SetRaycastTarget(true);
  AddText(Widget("Title", panel, {0.5f, 0.55f}, {0, 0}, {1200, 160}), "DUSK ROVER", 120, TextAnchor::MiddleCenter,
          Color::FromHex(0xffd08a));
  AddImage(Widget("Spinner", panel, {0.5f, 0.32f}, {0, 0}, {96, 96}), Art("ring"), kAccent)->SetPreserveAspect(true);
  loading->LoadingScreenPanel = panel;
  loading->LoadingScreenDuration = 1.5f;
}

// A one-line numeric field: a framed box, the typed text and a grey hint while it is empty.
InputField* AddNumberField(const char* name, SceneObject* parent, Vec2 pos, Vec2 size, std::string hint) {
  SceneObject* o = Widget(name, parent, {0, 0.5f}, pos, size);
  AddImage(o, Art("button_frame"), kInk, true)->SetRaycastTarget(true);
  auto* field = o->AddComponent<InputField>();
  field->SetContentType(engine::ui::ContentType::IntegerNumber);
  field->SetCharacterLimit(4);
  SceneObject* shown = Stretched("Text", o);
  field->textComponent = AddText(shown, "", 30);
  SceneObject* placeholder = Stretched("Placeholder", o);
  field->placeholder = AddText(placeholder, std::move(hint), 24, TextAnchor::MiddleCenter,
                               Color::FromHex(0xffffff, 0.45f));
  return field;
}

// One row of a developer panel: a caption, a number field and the button that applies it.
struct DevRow {
  InputField* field;
  Button* button;
};
DevRow AddDevRow(SceneObject* panel, float y, const char* caption, const char* fieldName, std::string hint,
                 const char* buttonName, const char* buttonText) {
  const std::string rowName = std::string(fieldName) + "Row";
  SceneObject* row = Widget(rowName.c_str(), panel, {0, 1}, {16, y}, {388, 64});
  AddText(Widget("Caption", row, {0, 0.5f}, {0, 0}, {132, 64}), caption, 26, TextAnchor::MiddleLeft);
  InputField* field = AddNumberField(fieldName, row, {136, 0}, {136, 56}, std::move(hint));
  SceneObject* go = Widget(buttonName, row, {0, 0.5f}, {284, 0}, {104, 56});
  Button* button = AddButton(go, Art("button"), kAccent, true);
  AddText(Stretched("Text", go), buttonText, 28, TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  return {field, button};
}

// The two developer panels in the lower right corner: jump to a level or a stage, and set
// the difficulty by the number the level panel shows. The fields' texts are mirrored into
// the panels' inputs as they are typed, so a press reads what the field shows.
void BuildDeveloperPanels(SceneObject* canvas) {
  SceneObject* panel = Widget("DeveloperPanels", canvas, {1, 0}, {-24, 16}, {420, 236});
  AddImage(panel, Art("panel"), Color::FromHex(0x1b1930, 0.8f), true)->SetRaycastTarget(true);

  SceneObject* levelPanel = Stretched("ChangedLevel", panel);
  auto* changed = levelPanel->AddComponent<ChangedLevel>();
  const int levels = static_cast<int>(SceneLoad::GetListLevels().size());
  DevRow level = AddDevRow(levelPanel, -14, "Level", "levelInput", "1-" + std::to_string(std::max(levels, 1)),
                           "goLevel", "Go");
  DevRow stage = AddDevRow(levelPanel, -86, "Stage", "stageInput",
                           "0-" + std::to_string(BaseLevel::StageCountOnLevel - 1), "goStage", "Go");
  changed->goLevel = level.button;
  changed->goStage = stage.button;
  engine::Ref<ChangedLevel> changedRef(changed);
  level.field->onValueChanged.Add([changedRef](std::string s) {
    if (ChangedLevel* c = changedRef.Get()) c->levelInput = std::move(s);
  });
  stage.field->onValueChanged.Add([changedRef](std::string s) {
    if (ChangedLevel* c = changedRef.Get()) c->stageInput = std::move(s);
  });

  SceneObject* difficultyPanel = Stretched("ChangeDifficulty", panel);
  auto* difficulty = difficultyPanel->AddComponent<ChangeDifficulty>();
  const DifficultyRepository* repo = DifficultyRepository::Instance().Get();
  const int configs = repo ? static_cast<int>(repo->DifficultyConfigs.size()) : 1;
  DevRow set = AddDevRow(difficultyPanel, -158, "Difficulty", "difficultyInputField",
                         "1-" + std::to_string(std::max(configs, 1)), "set", "Set");
  difficulty->set = set.button;
  engine::Ref<ChangeDifficulty> difficultyRef(difficulty);
  set.field->onValueChanged.Add([difficultyRef](std::string s) {
    if (ChangeDifficulty* d = difficultyRef.Get()) d->difficultyInputField = std::move(s);
  });
}

void BuildDeveloperDisplays() {
  SceneObject* canvas = AddCanvas("Developer", kDev);
  SceneObject* fps = Widget("FPS", canvas, {0, 0}, {24, 16}, {320, 40});
  canvas->AddComponent<DiagnosticUI>()->fpsText = AddText(fps, "FPS: ", 28, TextAnchor::MiddleLeft);
  // Left of the developer panels even on a 4:3 screen (1440 units wide).
  SceneObject* log = Widget("ErrorLog", canvas, {0, 0}, {24, 64}, {940, 320});
  auto* errors = canvas->AddComponent<ErrorLogUI>();
  errors->text = AddText(log, "", 24, TextAnchor::LowerLeft, Color::FromHex(0xff8080));
  BuildDeveloperPanels(canvas);
}

}  // namespace

bool DeveloperDisplays() { return developerDisplays; }
void SetDeveloperDisplays(bool on) { developerDisplays = on; }

void BuildLevelInterface(::Player* player) {
  RegisterInterfaceTemplates();
  engine::Construction building;
  SceneObject* hud = AddCanvas("HUD", kHud);
  BuildHealthAndMoney(hud, player);
  BuildLevelInfo(hud);
  BuildBossBar(hud);
  MenuUI* menu = nullptr;
  BuildMenu(menu);
  SceneObject* pause = Widget("PauseButton", hud, {1, 1}, {-36, -24}, {96, 96});
  AddImage(Widget("Icon", pause, {0.5f, 0.5f}, {0, 0}, {72, 72}), Art("pause"));
  menu->pauseButton = AddButton(pause, Art("ring"), kInk);
  pause->GetComponent<Image>()->SetPreserveAspect(true);
  BuildSettings();
  BuildFailurePanel();
  BuildLoadingScreen();
  if (developerDisplays) BuildDeveloperDisplays();
}

void EnsureAdLoadingPanel() {
  if (AdLoadingPanel::Instance()) return;
  engine::Construction building;
  SceneObject* canvas = AddCanvas("AdLoadingPanel", kAdPanel);
  auto* ads = canvas->AddComponent<AdLoadingPanel>();
  SceneObject* panel = Stretched("panel", canvas);
  AddImage(panel, Art("white"), Color::FromHex(0x0b0a18, 0.85f))->SetRaycastTarget(true);
  AddImage(Widget("Spinner", panel, {0.5f, 0.5f}, {0, 0}, {120, 120}), Art("ring"), kAccent)->SetPreserveAspect(true);
  SceneObject* close = Widget("CloseAdButton", panel, {1, 1}, {-36, -24}, {96, 96});
  ads->CloseAdButton = AddButton(close, Art("ring"));
  AddText(Stretched("Text", close), "X", 44);
  ads->panel = panel;
  panel->SetActive(false);
}

namespace {
SceneObject* FindIn(SceneObject& o, std::string_view name) {
  if (o.IsDestroyed()) return nullptr;
  if (o.name() == name) return &o;
  for (const auto& ch : o.children())
    if (SceneObject* hit = FindIn(*ch, name)) return hit;
  return nullptr;
}

// Panels share control names (the failure panel's and the new-skin panel's close), so a
// press goes to the one that is showing.
Button* LiveButtonIn(SceneObject& o, std::string_view name) {
  if (o.IsDestroyed() || !o.activeSelf()) return nullptr;
  if (o.name() == name)
    if (Button* b = o.GetComponent<Button>(); b && b->IsInteractable()) return b;
  for (const auto& ch : o.children())
    if (Button* hit = LiveButtonIn(*ch, name)) return hit;
  return nullptr;
}
}  // namespace

SceneObject* FindObjectNamed(const char* name) {
  engine::World& w = engine::World::Current();
  for (engine::Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (const auto& root : s->roots())
      if (SceneObject* hit = FindIn(*root, name)) return hit;
  return nullptr;
}

bool PressButtonNamed(const char* name) {
  engine::World& w = engine::World::Current();
  for (engine::Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (const auto& root : s->roots())
      if (Button* b = LiveButtonIn(*root, name)) {
        b->Press();
        return true;
      }
  return false;
}

bool StartPlayFromMenu() {
  Menu::LoadingScreen::IsShown = true;
  if (SceneObject* loading = FindObjectNamed("LoadingScreenPanel")) loading->SetActive(false);
  return PressButtonNamed("Play");
}

}  // namespace Game::UI
