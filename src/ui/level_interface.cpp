/*
 * Builds a level's interface in code: each builder lays out scene objects under a canvas, adds the
 * component that will run them and hands it the images, texts and buttons it works with.
 * BuildLevelInterface runs the builders in order, after registering the templates that the hearts
 * and stage icons name. The boot loading screen and the ad panel have entry points of their own.
 * Object names matter beyond layout, because the slide animation and the lookup functions at the
 * end find their targets by name.
 */
#include "src/ui/level_interface.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/platform/content.h"
#include "engine/platform/strings.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/frame_time_graph.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_animator.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_displays.h"
#include "src/game/base_level.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/services/sdk_ui_manager.h"
#include "src/stage/difficulty.h"
#include "src/ui/ad_loading_panel.h"
#include "src/ui/aim_hint.h"
#include "src/ui/dev_displays.h"
#include "src/ui/hearts_ui.h"
#include "src/ui/keys_coins_ui.h"
#include "src/ui/level_info_ui.h"
#include "src/ui/menu_ui.h"
#include "src/ui/save_notice.h"
#include "src/ui/settings_ui.h"
#include "src/ui/skip_level_ui.h"
#include "src/ui/widget_kit.h"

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

using namespace Game::UI::Kit;

namespace {

// BuildLevelInterface consults this once, at its end; a later change neither adds nor removes a
// developer canvas that is already built.
bool developerDisplays = false;

// Drawing order of the interface's canvases: higher is on top and hit first.
enum Order : int {
  kHud = 0,
  kMenu = 10,
  // Above the menu, whose shade covers the whole screen and catches the pointer; below it, the
  // gear could not be pressed on the start screen.
  kSettings = 15,
  kFailure = 20,
  kLoading = 50,
  kDev = 60,
  // The highest order, so the ad panel covers the loading screen and the developer tools as well.
  kAdPanel = 90
};

const Color kInk = Color::FromHex(0xffffff);
const Color kAccent = Color::FromHex(0xff8a3d);
const Color kShade = Color::FromHex(0x0b0a18, 0.6f);

// A wide labelled button with an optional icon left of the label.
Button* AddLabelledButton(const char* name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size,
                          Color color, std::string label, const char* icon) {
  SceneObject* o = Pinned(name, parent, anchor, pos, size);
  Button* b = Pressable(o, Sprite("button"), color, true);
  float textShift = 0;
  if (icon) {
    // The icon's box is 4:3 and grows with the button: a height of 130 gives about 95 by 71.5, and
    // the picture keeps its own proportions inside it.
    SceneObject* i =
        Pinned("Icon", o, {0, 0.5f}, {34, 0}, {size.y * 0.55f * 4 / 3, size.y * 0.55f});
    Picture(i, Sprite(icon), Color::FromHex(0x2b2840))->SetPreserveAspect(true);
    // Moves the left edge of the label's area by half the button's height, 65 for a height of 130,
    // so the centred text gives way to the icon.
    textShift = size.y * 0.5f;
  }
  SceneObject* t = Stretched("Text", o);
  t->GetComponent<RectTransform>()->SetOffsetMin({textShift, 6});
  // The font follows the button's height and is cut to a whole number: 130 * 0.36 = 46.8 becomes
  // 46.
  Label(t, std::move(label), static_cast<int>(size.y * 0.36f), TextAnchor::MiddleCenter,
        Color::FromHex(0x2b2840));
  return b;
}

// --- templates ----------------------------------------------------------------------

constexpr Vec2 kIconSize{92, 30};

// Runs again for each level interface, so the Has checks keep a template from being registered
// twice under one name. The names must match those given to LevelInfoUI and HealthUI.
void RegisterInterfaceTemplates() {
  if (!engine::Templates::Has("StageIconUI"))
    engine::Templates::Register("StageIconUI", [](SceneObject& root) {
      engine::ui::EnsureRect(root).SetSizeDelta(kIconSize);
      auto* icon = root.AddComponent<StageIconUI>();
      icon->bonusSprite = Sprite("mark_bonus");
      icon->bossSprite = Sprite("mark_boss");
      icon->skinSprite = Sprite("mark_skin");
      icon->progressLongSprite = Sprite("stage_bar_long");
      icon->progressShortSprite = Sprite("stage_bar_short");
      icon->completedColor = Color::FromHex(0xffb35c);
      icon->currentColor = Color::FromHex(0xffffff);
      icon->incompletedColor = Color::FromHex(0x6f6a8f, 0.85f);
      // The bar keeps its sprite's proportions from the left edge, so the short bar
      // leaves room on the right for the mark.
      SceneObject* bar = Pinned("Progress", &root, {0, 0.5f}, {0, 0}, {kIconSize.x, 16});
      icon->progressImage = Picture(bar, icon->progressLongSprite);
      icon->progressImage->SetPreserveAspect(true);
      // The mark is a 30 by 30 square at the right end of the 92-wide icon, while the bar's box
      // spans the full width behind it.
      SceneObject* mark =
          Pinned("Additional", &root, {1, 0.5f}, {0, 0}, {kIconSize.y, kIconSize.y});
      // Starts without a sprite; SetParams either gives it one or switches the object off.
      icon->additionalIcon = Picture(mark, SpritePtr{});
      icon->additionalIcon->SetPreserveAspect(true);
    });
  if (!engine::Templates::Has("HeartUI"))
    engine::Templates::Register("HeartUI", [](SceneObject& root) {
      engine::ui::EnsureRect(root).SetSizeDelta({64, 64});
      auto* heart = root.AddComponent<HeartUI>();
      heart->noHeartImage = Picture(&root, Sprite("heart_empty"), Color::FromHex(0xffffff, 0.55f));
      heart->noHeartImage->SetPreserveAspect(true);
      // The full heart is a child stretched over the root, which carries the empty one, so the two
      // share place and size.
      SceneObject* full = Stretched("Heart", &root);
      heart->heartImage = Picture(full, Sprite("heart_full"));
      heart->heartImage->SetPreserveAspect(true);
    });
}

// --- the heads-up display -------------------------------------------------------------

void BuildHealthAndMoney(SceneObject* hud, ::Player* player) {
  // Anchors run from {0, 0} at the lower left to {1, 1} at the upper right, so offsets down from
  // the top edge are negative.
  SceneObject* health = Pinned("Health", hud, {0, 1}, {36, -24}, {330, 96});
  SceneObject* portrait = Pinned("Portrait", health, {0, 0.5f}, {0, 0}, {96, 96});
  Picture(portrait, Sprite("ring"), kAccent)->SetPreserveAspect(true);
  SceneObject* face = Pinned("Skin", portrait, {0.5f, 0.5f}, {0, 0}, {72, 72});
  Image* skinImage = Picture(face, Sprite("portrait"));
  skinImage->SetPreserveAspect(true);
  SceneObject* hearts = Pinned("Hearts", health, {0, 0.5f}, {108, 0}, {222, 72});
  // The row is left empty here; HealthUI receives it together with the heart template's name.
  // Three hearts of 64 with two gaps of 6 take 204 of its 222 units, while a fourth would need
  // 274.
  auto* row = hearts->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->spacing = 6;
  row->SetChildAlignment(TextAnchor::MiddleLeft);
  auto* ui = health->AddComponent<HealthUI>();
  ui->player = player;
  ui->heartTemplate = {"HeartUI"};
  ui->panel = hearts;
  ui->currSkinImage = skinImage;

  SceneObject* coins = Pinned("Coins", hud, {0, 1}, {44, -132}, {300, 56});
  Picture(Pinned("CoinIcon", coins, {0, 0.5f}, {0, 0}, {52, 52}), Sprite("coin"))
      ->SetPreserveAspect(true);
  SceneObject* count = Pinned("CoinsText", coins, {0, 0.5f}, {66, 0}, {230, 56});
  // The counter shows "0" until it is enabled and reads the profile. It has to stay somewhere
  // under the HUD, where BuildLevelInterface searches for it to connect the developer money
  // button.
  auto* coinsUi = coins->AddComponent<CoinsUI>();
  coinsUi->coinsText = Label(count, "0", 44, TextAnchor::MiddleLeft);
}

// The keys panel: the three key slots, shown for a moment when a key is picked up.
void BuildSaveNotice(SceneObject* hud) {
  SceneObject* notice = Pinned("SaveNotice", hud, {0.5f, 1}, {0, -150}, {720, 64});
  Picture(notice, Sprite("white"), kShade, true);
  Label(Stretched("Text", notice), engine::Strings::Get("hud.save_notice"), 30,
        TextAnchor::MiddleCenter, kAccent);
  // The component sits on the HUD and not on the notice, so its own object stays active while the
  // notice is switched off.
  hud->AddComponent<SaveNoticeUI>()->notice = notice;
  notice->SetActive(false);
}

SceneObject* BuildKeysPanel(SceneObject* hud) {
  SceneObject* panel = Pinned("KeysPanel", hud, {0, 1}, {36, -196}, {216, 76});
  Picture(panel, Sprite("panel"), Color::FromHex(0xffffff, 0.9f), true);
  auto* keys = panel->AddComponent<KeysUI>();
  // Slots start at x = 16, 80 and 144 and are 56 wide, so the last one ends at 200 and leaves the
  // same margin of 16 on the right of the 216-wide panel.
  for (int i = 0; i < 3; ++i) {
    SceneObject* slot = Pinned(("Key" + std::to_string(i)).c_str(), panel, {0, 0.5f},
                               {16.0f + 64.0f * i, 0}, {56, 56});
    auto* key = slot->AddComponent<KeyUI>();
    key->noKeySprite = Sprite("key_slot");
    key->keySprite = Sprite("key");
    key->image = Picture(slot, key->noKeySprite);
    key->image->SetPreserveAspect(true);
    // KeysUI paints only the slots of held keys when it starts, so the empty look has to be set
    // here.
    key->SetNoKey();
    // The position in this list is the slot number KeysUI counts with, so slots are added from
    // left to right.
    keys->keysUI.push_back(key);
  }
  panel->SetActive(false);
  return panel;
}

void BuildLevelInfo(SceneObject* hud) {
  SceneObject* root = Stretched("LevelInfo", hud);
  auto* info = root->AddComponent<LevelInfoUI>();
  info->templateIcon = {"StageIconUI"};

  SceneObject* name = Pinned("LevelName", root, {0.5f, 1}, {0, -14}, {560, 60});
  // The 1 only fills the text until SetNameLevel puts in the real number.
  info->levelInfo = Label(name, engine::Strings::Format("level.number", {"1"}), 46);

  SceneObject* stages = Pinned("StagesCountPanel", root, {0.5f, 1}, {0, -80}, {700, 34});
  SceneObject* icons = Stretched("IconStage", stages);
  auto* row = icons->AddComponent<engine::ui::HorizontalLayoutGroup>();
  row->spacing = 8;
  row->SetChildAlignment(TextAnchor::MiddleCenter);
  info->stagesCountPanel = stages;
  info->iconStage = icons;
  // The stage-progress panel slides down from above the screen's edge and back.
  auto* slide = root->AddComponent<engine::ui::UiAnimator>();
  // Each clip moves the panel between y = 60, above the screen's top edge, and y = -80, the place
  // it was pinned at; moving the panel means changing these values too. The track finds its target
  // by the path "StagesCountPanel", so that object's name must match.
  auto slideClip = [](Vec2 from, Vec2 to) {
    return engine::ui::UiClip{.tracks = {{.path = "StagesCountPanel",
                                          .property = engine::ui::UiProperty::AnchoredPosition,
                                          .keys = {{0, {from, 0, 0}}, {0.35f, {to, 0, 0}}}}}};
  };
  // LevelInfoUI plays these two states by name, so the strings have to agree with the ones it
  // passes to the animator.
  slide->AddState("StageProgressShow", slideClip({0, 60}, {0, -80}));
  slide->AddState("StageProgressHide", slideClip({0, -80}, {0, 60}));
  info->stageProgressPanelAnimator = slide;

  // The counter stands right of the level name, so the band along the top stays thin,
  // and comes and goes with it.
  SceneObject* counter = Pinned("Counter", name, {0.5f, 0.5f}, {230, 0}, {240, 36});
  SceneObject* lvl = Pinned("CurrLvlAndStage", counter, {0.5f, 0.5f}, {-36, 0}, {140, 36});
  // With the pivot on its right edge, the right-aligned text ends 36 left of the counter's middle
  // and grows leftwards. The ring, with its pivot on the left, starts 8 left of the middle, which
  // keeps a gap of 28 between them however long the text is.
  lvl->GetComponent<RectTransform>()->SetPivot({1, 0.5f});
  info->currLvlAndStageText =
      Label(lvl, "1.1", 30, TextAnchor::MiddleRight, Color::FromHex(0xffffff, 0.85f));
  SceneObject* config = Pinned("CurrConfig", counter, {0.5f, 0.5f}, {-8, 0}, {40, 40});
  config->GetComponent<RectTransform>()->SetPivot({0, 0.5f});
  Picture(config, Sprite("ring"), kAccent)->SetPreserveAspect(true);
  info->currConfigText = Label(Stretched("Text", config), "1", 22);

  SceneObject* stageBanner = Pinned("StageComplete", root, {0.5f, 0.62f}, {0, 0}, {1200, 140});
  info->stageComplite = Label(stageBanner, engine::Strings::Get("banner.stage_complete"), 104,
                              TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  stageBanner->SetActive(false);
  // Takes the same spot as the stage banner; BannerProcess switches one on and the other off, so
  // they do not overlap.
  SceneObject* levelBanner = Pinned("FinalLevel", root, {0.5f, 0.62f}, {0, 0}, {1200, 140});
  info->finalLevel = Label(levelBanner, engine::Strings::Get("banner.level_complete"), 112,
                           TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  levelBanner->SetActive(false);

  info->keysPanel = BuildKeysPanel(root);
  info->finalStageDelay = 0.5f;
  info->showKeysPanelDuration = 2.0f;
}

void BuildBossBar(SceneObject* hud) {
  SceneObject* bar = Pinned("BossBar", hud, {0.5f, 1}, {0, -122}, {520, 22});
  Picture(bar, Sprite("stage_bar_long"), Color::FromHex(0x000000, 0.55f), true);
  SceneObject* fill = Stretched("Fill", bar);
  // Insets of 4 on each side leave 512 by 14 of the 520 by 22 bar, so its dark background shows as
  // a frame.
  fill->GetComponent<RectTransform>()->SetOffsetMin({4, 4});
  fill->GetComponent<RectTransform>()->SetOffsetMax({-4, -4});
  Image* img = Picture(fill, Sprite("white"), Color::FromHex(0xe53950));
  // A filled image with a horizontal method and its origin at the left is cut off from the right
  // as its fill amount drops; the object itself keeps its size.
  img->SetType(engine::ui::ImageType::Filled);
  img->SetFillMethod(engine::ui::FillMethod::Horizontal);
  img->SetFillOrigin(engine::ui::FillOrigin::Left);
  // Placed on the HUD because the bar is switched off below; on the bar itself the component would
  // be inactive along with it.
  auto* boss = hud->AddComponent<BossUI>();
  boss->HealthbarImage = img;
  bar->SetActive(false);
}

// --- start screen, settings, failure, loading, developer displays ----------------------

// The publisher's controls along the foot of the start screen: the privacy page, the
// more-games page and the customer-service address (the last two only on one channel).
void BuildPublisherExtras(SceneObject* panel) {
  SceneObject* foot = Pinned("SdkUI", panel, {0.5f, 0}, {0, 70}, {1800, 100});
  auto* sdk = foot->AddComponent<SdkUIManager>();
  SceneObject* privacy = Pinned("privacyBtn", foot, {0, 0.5f}, {200, 0}, {340, 84});
  Pressable(privacy, Sprite("button"), kInk, true);
  Label(Stretched("Text", privacy), engine::Strings::Get("consent.privacy"), 34,
        TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  SceneObject* more = Pinned("moreGame", foot, {1, 0.5f}, {-200, 0}, {340, 84});
  Pressable(more, Sprite("button"), kInk, true);
  Label(Stretched("Text", more), engine::Strings::Get("publisher.more_games"), 34,
        TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  sdk->kefuTxt = Label(Pinned("kefuTxt", foot, {0.5f, 0.5f}, {0, 0}, {900, 60}), "", 30,
                       TextAnchor::MiddleCenter, Color::FromHex(0xffffff, 0.85f));
  // No click handlers are attached here: SdkUIManager receives both button objects, and the
  // customer-service text starts empty.
  sdk->moreGame = more;
  sdk->privacyBtn = privacy;
}

Button* BuildMenu(MenuUI*& menuOut) {
  SceneObject* canvas = Canvas("Menu", kMenu);
  auto* menu = canvas->AddComponent<MenuUI>();
  // The panel is a child of the canvas that carries MenuUI, so hiding the panel leaves the
  // component's own object active.
  SceneObject* panel = Stretched("MenuPanel", canvas);
  auto* shade = Picture(panel, Sprite("white"), kShade);
  shade->SetRaycastTarget(true);  // the menu holds the pointer; nothing under it is pressed
  SceneObject* title = Pinned("Title", panel, {0.5f, 0.68f}, {0, 0}, {1200, 160});
  Label(title, "DUSK ROVER", 120, TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  // StartPlayFromMenu presses this button by the name "Play", so renaming the object would break
  // that call.
  SceneObject* play = Pinned("Play", panel, {0.5f, 0.36f}, {0, 0}, {240, 240});
  Button* playButton = Pressable(play, Sprite("button_play"));
  play->GetComponent<Image>()->SetPreserveAspect(true);
  menu->MenuPanel = panel;
  menu->playButton = playButton;
  // Handed back because the pause button stands on the HUD canvas and the caller attaches it to
  // this component afterwards.
  menuOut = menu;
  BuildPublisherExtras(panel);
  return playButton;
}

void BuildSettings() {
  SceneObject* canvas = Canvas("Settings", kSettings);
  auto* settings = canvas->AddComponent<SettingsUI>();
  // The gear is shown on the start screen only, where the level progress bar fills the top
  // band; it stands in the right corner just below that band, across from the shop buttons.
  SceneObject* gear = Pinned("settingsButton", canvas, {1, 1}, {-40, -276}, {112, 112});
  settings->settingsButton = Pressable(gear, Sprite("gear"));
  settings->settingsButtonImage = gear->GetComponent<Image>();
  settings->settingsButtonImage->SetPreserveAspect(true);
  // Zero alpha only makes the gear invisible, so the button is made non-interactive as well;
  // otherwise an unseen control could still take presses.
  settings->settingsButtonImage->SetAlpha(0);
  settings->SetSettingsButtonInteractable(false);

  // The switches stand in a column under the gear, clear of the title and the Play control
  // on a 4:3 screen too.
  SceneObject* panel = Pinned("settingsPanel", canvas, {1, 1}, {-22, -398}, {148, 524});
  settings->settingsPanel = panel;
  Picture(panel, Sprite("panel"), kInk, true)->SetRaycastTarget(true);
  settings->buttonSprite = Sprite("button");
  settings->buttonFrameSprite = Sprite("button_frame");
  // Each entry carries a pointer to the component's field, so one loop can build the three buttons
  // and store each in its own place.
  struct Switch {
    const char* name;
    const char* icon;
    engine::Ref<Button>* field;
  } switches[] = {{"soundsButton", "icon_sound", &settings->soundsButton},
                  {"musicButton", "icon_music", &settings->musicButton},
                  {"vibroButton", "icon_vibration", &settings->vibroButton}};
  // Rows are 124 apart: the switches start 20, 144 and 268 below the panel's top and the language
  // button 392. That last one ends at 496, within the panel's 524, so a fifth row would need a
  // taller panel.
  for (int i = 0; i < 3; ++i) {
    SceneObject* o =
        Pinned(switches[i].name, panel, {0.5f, 1}, {0, -20.0f - 124.0f * i}, {116, 104});
    *switches[i].field = Pressable(o, settings->buttonSprite, kAccent, true);
    SceneObject* icon = Pinned("Icon", o, {0.5f, 0.5f}, {0, 0}, {64, 64});
    Picture(icon, Sprite(switches[i].icon))->SetPreserveAspect(true);
  }
  // The language switch names the language the interface speaks now.
  SceneObject* language =
      Pinned("languageButton", panel, {0.5f, 1}, {0, -20.0f - 124.0f * 3}, {116, 104});
  // The label is read once, while the panel is built. SwitchLanguage does not touch it but loads
  // the scene again.
  settings->languageButton = Pressable(language, settings->buttonSprite, kAccent, true);
  Label(Stretched("Text", language), engine::Strings::Get("language.name"), 36,
        TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  panel->SetActive(false);
}

void BuildFailurePanel() {
  SceneObject* canvas = Canvas("FailurePanel", kFailure);
  auto* skip = canvas->AddComponent<SkipLevelUI>();
  SceneObject* panel = Stretched("panel", canvas);
  // The full-screen shade takes the pointer, so nothing on the canvases below can be pressed while
  // the failure panel is up.
  Picture(panel, Sprite("white"), kShade)->SetRaycastTarget(true);
  SceneObject* box = Pinned("Box", panel, {0.5f, 0.5f}, {0, 0}, {960, 600});
  Picture(box, Sprite("panel"), kInk, true);
  Label(Pinned("Title", box, {0.5f, 1}, {0, -40}, {800, 120}),
        engine::Strings::Get("failure.title"), 96, TextAnchor::MiddleCenter,
        Color::FromHex(0xff6a5a));
  // The two buttons are 400 wide and centred 210 to either side of the middle, which leaves 20
  // between them and 70 to each edge of the 960-wide box.
  skip->ContinueButton =
      AddLabelledButton("ContinueButton", box, {0.5f, 0.5f}, {-210, 0}, {400, 130},
                        Color::FromHex(0x7be08a), engine::Strings::Get("common.continue"), "video");
  skip->SkipLevelButton = AddLabelledButton("SkipLevelButton", box, {0.5f, 0.5f}, {210, 0},
                                            {400, 130}, Color::FromHex(0xffc36b),
                                            engine::Strings::Get("failure.skip_stage"), "video");
  for (SceneObject* o : {&skip->ContinueButton->gameObject(), &skip->SkipLevelButton->gameObject()})
    o->GetComponent<RectTransform>()->SetPivot({0.5f, 0.5f});
  SceneObject* close = Pinned("ClosePanelButton", box, {0.5f, 0}, {0, 56}, {420, 100});
  skip->ClosePanelButton = Pressable(close, Sprite("button_frame"), kInk, true);
  Label(Stretched("Text", close), engine::Strings::Get("failure.restart"), 40);
  skip->panel = panel;
  // Switched off separately from the panel, so activating the panel alone does not bring the
  // restart button up.
  close->SetActive(false);
  panel->SetActive(false);
}

// The loading screen's look: a full-screen panel that catches every press. Without
// `spinner` it needs nothing of the interface atlas (plain colour and text), so it can
// be drawn before the atlas pages are decoded.
SceneObject* BuildLoadingPanel(SceneObject* canvas, bool spinner) {
  // The boot screen and the level's loading screen both use this object name, and
  // StartPlayFromMenu looks the panel up by it.
  SceneObject* panel = Stretched("LoadingScreenPanel", canvas);
  Picture(panel, SpritePtr{}, Color::FromHex(0x14122a))->SetRaycastTarget(true);
  Label(Pinned("Title", panel, {0.5f, 0.55f}, {0, 0}, {1200, 160}), "DUSK ROVER", 120,
        TextAnchor::MiddleCenter, Color::FromHex(0xffd08a));
  if (spinner)
    Picture(Pinned("Spinner", panel, {0.5f, 0.32f}, {0, 0}, {96, 96}), Sprite("ring"), kAccent)
        ->SetPreserveAspect(true);
  return panel;
}

void BuildLoadingScreen(const LoadingScreenSettings& settings) {
  SceneObject* canvas = Canvas("LoadingScreen", kLoading);
  auto* loading = canvas->AddComponent<Menu::LoadingScreen>();
  loading->LoadingScreenPanel = BuildLoadingPanel(canvas, true);
  loading->LoadingScreenDuration = settings.LoadingScreenDuration;
}

// A one-line numeric field: a framed box, the typed text and a grey hint while it is empty.
InputField* AddNumberField(const char* name, SceneObject* parent, Vec2 pos, Vec2 size,
                           std::string hint) {
  SceneObject* o = Pinned(name, parent, {0, 0.5f}, pos, size);
  Picture(o, Sprite("button_frame"), kInk, true)->SetRaycastTarget(true);
  auto* field = o->AddComponent<InputField>();
  field->SetContentType(engine::ui::ContentType::IntegerNumber);
  // Four characters are enough for numbers up to 9999.
  field->SetCharacterLimit(4);
  SceneObject* shown = Stretched("Text", o);
  field->textComponent = Label(shown, "", 30);
  SceneObject* placeholder = Stretched("Placeholder", o);
  field->placeholder = Label(placeholder, std::move(hint), 24, TextAnchor::MiddleCenter,
                             Color::FromHex(0xffffff, 0.45f));
  return field;
}

// One row of a developer panel: a caption, a number field and the button that applies it.
struct DevRow {
  InputField* field;
  Button* button;
};
DevRow AddDevRow(SceneObject* panel, float y, const char* caption, const char* fieldName,
                 std::string hint, const char* buttonName, const char* buttonText) {
  // The row gets a name of its own, such as "levelInputRow", so a search for "levelInput" finds
  // the field and not the row around it.
  const std::string rowName = std::string(fieldName) + "Row";
  // The parts fill the row's 388 units exactly: the caption takes 0 to 132, the field 136 to 272
  // and the button 284 to 388.
  SceneObject* row = Pinned(rowName.c_str(), panel, {0, 1}, {16, y}, {388, 64});
  Label(Pinned("Caption", row, {0, 0.5f}, {0, 0}, {132, 64}), caption, 26, TextAnchor::MiddleLeft);
  InputField* field = AddNumberField(fieldName, row, {136, 0}, {136, 56}, std::move(hint));
  SceneObject* go = Pinned(buttonName, row, {0, 0.5f}, {284, 0}, {104, 56});
  Button* button = Pressable(go, Sprite("button"), kAccent, true);
  Label(Stretched("Text", go), buttonText, 28, TextAnchor::MiddleCenter, Color::FromHex(0x2b2840));
  return {field, button};
}

// The two developer panels in the lower right corner: jump to a level or a stage, and set
// the difficulty by the number the level panel shows. The fields' texts are mirrored into
// the panels' inputs as they are typed, so a press reads what the field shows.
void BuildDeveloperPanels(SceneObject* canvas, CoinsUI* coins) {
  SceneObject* panel = Pinned("DeveloperPanels", canvas, {1, 0}, {-24, 16}, {420, 308});
  Picture(panel, Sprite("panel"), Color::FromHex(0x1b1930, 0.8f), true)->SetRaycastTarget(true);

  // Both this panel and the difficulty panel below stretch over the whole box, so their rows share
  // one vertical scale: they start at -14, -86 and -158, and the money button follows at -230.
  // That button ends at 290 of 308.
  SceneObject* levelPanel = Stretched("ChangedLevel", panel);
  auto* changed = levelPanel->AddComponent<ChangedLevel>();
  // An empty level list still gives the hint "1-1", because the upper bound is never less than 1.
  const int levels = static_cast<int>(SceneLoad::GetListLevels().size());
  DevRow level = AddDevRow(levelPanel, -14, "Level", "levelInput",
                           "1-" + std::to_string(std::max(levels, 1)), "goLevel", "Go");
  // Levels are entered from 1 but stages from 0, so the last valid stage is one less than the
  // number of stages.
  DevRow stage =
      AddDevRow(levelPanel, -86, "Stage", "stageInput",
                "0-" + std::to_string(BaseLevel::StageCountOnLevel - 1), "goStage", "Go");
  changed->goLevel = level.button;
  changed->goStage = stage.button;
  // The handlers hold a reference and ask it for the panel on each keystroke, so input is dropped
  // if the panel is gone, where a captured raw pointer would dangle.
  engine::Ref<ChangedLevel> changedRef(changed);
  level.field->onValueChanged.Add([changedRef](std::string s) {
    if (ChangedLevel* c = changedRef.Get()) c->levelInput = std::move(s);
  });
  stage.field->onValueChanged.Add([changedRef](std::string s) {
    if (ChangedLevel* c = changedRef.Get()) c->stageInput = std::move(s);
  });

  SceneObject* difficultyPanel = Stretched("ChangeDifficulty", panel);
  auto* difficulty = difficultyPanel->AddComponent<ChangeDifficulty>();
  // Without a repository, or with an empty list of configurations, the hint falls back to "1-1".
  const DifficultyRepository* repo = DifficultyRepository::Instance().Get();
  const int configs = repo ? static_cast<int>(repo->DifficultyConfigs.size()) : 1;
  DevRow set = AddDevRow(difficultyPanel, -158, "Difficulty", "difficultyInputField",
                         "1-" + std::to_string(std::max(configs, 1)), "set", "Set");
  difficulty->set = set.button;
  engine::Ref<ChangeDifficulty> difficultyRef(difficulty);
  set.field->onValueChanged.Add([difficultyRef](std::string s) {
    if (ChangeDifficulty* d = difficultyRef.Get()) d->difficultyInputField = std::move(s);
  });

  // Coins for trying the shops: the heads-up display's own 500-coin handler.
  SceneObject* money = Pinned("MoneyButton", panel, {0, 1}, {16, -230}, {388, 60});
  Button* moneyButton = Pressable(money, Sprite("button"), kAccent, true);
  Label(Stretched("Text", money), "+500 coins", 28, TextAnchor::MiddleCenter,
        Color::FromHex(0x2b2840));
  // Checked again at each press, since the counter lives on the HUD canvas and not under this
  // panel; with no counter the press does nothing.
  engine::Ref<CoinsUI> coinsRef(coins);
  moneyButton->onClick.Add([coinsRef] {
    if (CoinsUI* c = coinsRef.Get()) c->OnClickMoney();
  });
}

void BuildDeveloperDisplays(CoinsUI* coins) {
  SceneObject* canvas = Canvas("Developer", kDev);
  SceneObject* fps = Pinned("FPS", canvas, {0, 0}, {24, 16}, {320, 40});
  canvas->AddComponent<DiagnosticUI>()->fpsText = Label(fps, "FPS: ", 28, TextAnchor::MiddleLeft);
  // The last four seconds of frame times, above the error log.
  Pinned("FrameTimes", canvas, {0, 0}, {24, 400}, {480, 100})
      ->AddComponent<engine::ui::FrameTimeGraph>();
  // Left of the developer panels even on a 4:3 screen (1440 units wide).
  SceneObject* log = Pinned("ErrorLog", canvas, {0, 0}, {24, 64}, {940, 320});
  // The log ends at x = 964, and on a 1440-wide screen the developer panels begin at 1440 - 24 -
  // 420 = 996, so 32 units stay free between them.
  auto* errors = canvas->AddComponent<ErrorLogUI>();
  errors->text = Label(log, "", 24, TextAnchor::LowerLeft, Color::FromHex(0xff8080));
  BuildDeveloperPanels(canvas, coins);
}

}  // namespace

void ShowBootLoadingScreen() {
  SceneObject* canvas = Canvas("BootLoadingScreen", kLoading);
  // Built without the spinner, since the spinner's sprite comes from the atlas, which may not be
  // decoded yet at this point.
  BuildLoadingPanel(canvas, false);
  // The canvas has to survive the loading of the next scene. LoadingScreen gets the canvas and the
  // time it appeared through its static fields, and that time is taken after the panel is built.
  engine::DontDestroyOnLoad(canvas);
  Menu::LoadingScreen::BootScreen = canvas;
  Menu::LoadingScreen::BootShownAt = Menu::LoadingScreen::Clock();
}

bool DeveloperDisplays() { return developerDisplays; }
void SetDeveloperDisplays(bool on) { developerDisplays = on; }

// The default duration stands when the key is absent. Both 0 and 5 are accepted, and the check is
// written as "not inside the range" so that a value that is not a number is reported too.
LoadingScreenSettings ParseLoadingScreenSettings(const engine::ContentNode& root) {
  LoadingScreenSettings s;
  s.LoadingScreenDuration = root.Float("LoadingScreenDuration", s.LoadingScreenDuration);
  // Play waits for it: beyond a few seconds it would read as a hang.
  if (!(s.LoadingScreenDuration >= 0 && s.LoadingScreenDuration <= 5))
    root.Fail("LoadingScreenDuration", "seconds from 0 to 5");
  return s;
}

LoadingScreenSettings LoadShippedLoadingScreenSettings() {
  return ParseLoadingScreenSettings(
      engine::ContentDocument::Load(engine::Content::File("loading_screen.json")).Root());
}

void BuildLevelInterface(::Player* player, const LoadingScreenSettings& loading) {
  // Comes first because LevelInfoUI and HealthUI refer to these templates by name only, and would
  // have nothing to make copies from.
  RegisterInterfaceTemplates();
  engine::Construction building;
  SceneObject* hud = Canvas("HUD", kHud);
  BuildHealthAndMoney(hud, player);
  BuildLevelInfo(hud);
  BuildBossBar(hud);
  BuildSaveNotice(hud);
  // Filled in by BuildMenu, so the pause button can be attached only after that call.
  MenuUI* menu = nullptr;
  BuildMenu(menu);
  // The pause button belongs to the HUD, whose canvas lies below the menu's, so the shade of an
  // open menu covers it and takes its presses.
  SceneObject* pause = Pinned("PauseButton", hud, {1, 1}, {-36, -24}, {96, 96});
  Picture(Pinned("Icon", pause, {0.5f, 0.5f}, {0, 0}, {72, 72}), Sprite("pause"));
  menu->pauseButton = Pressable(pause, Sprite("ring"), kInk);
  pause->GetComponent<Image>()->SetPreserveAspect(true);
  BuildAimHint(player);
  BuildSettings();
  BuildFailurePanel();
  BuildLoadingScreen(loading);
  // Built last, because the money button needs the coin counter that BuildHealthAndMoney has
  // already placed under the HUD.
  if (developerDisplays) BuildDeveloperDisplays(hud->GetComponentInChildren<CoinsUI>(true));
}

void EnsureAdLoadingPanel() {
  // One panel is enough: while an instance exists, further calls leave it as it is.
  if (AdLoadingPanel::Instance()) return;
  engine::Construction building;
  SceneObject* canvas = Canvas("AdLoadingPanel", kAdPanel);
  auto* ads = canvas->AddComponent<AdLoadingPanel>();
  SceneObject* panel = Stretched("panel", canvas);
  Picture(panel, Sprite("white"), Color::FromHex(0x0b0a18, 0.85f))->SetRaycastTarget(true);
  Picture(Pinned("Spinner", panel, {0.5f, 0.5f}, {0, 0}, {120, 120}), Sprite("ring"), kAccent)
      ->SetPreserveAspect(true);
  SceneObject* close = Pinned("CloseAdButton", panel, {1, 1}, {-36, -24}, {96, 96});
  ads->CloseAdButton = Pressable(close, Sprite("ring"));
  Label(Stretched("Text", close), "X", 44);
  ads->panel = panel;
  panel->SetActive(false);
}

namespace {
// Searches depth first, testing an object before its children, so with duplicate names the first
// in that order wins. A destroyed object is skipped with everything below it, but an inactive one
// is still found.
SceneObject* FindIn(SceneObject& o, std::string_view name) {
  if (o.IsDestroyed()) return nullptr;
  if (o.name() == name) return &o;
  for (const auto& ch : o.children())
    if (SceneObject* hit = FindIn(*ch, name)) return hit;
  return nullptr;
}

}  // namespace

SceneObject* FindObjectNamed(const char* name) {
  engine::World& w = engine::World::Current();
  // The active scene is searched before the persistent one, so a level's own "LoadingScreenPanel"
  // is found ahead of the boot screen's, which carries the same name.
  for (engine::Scene* s : {&w.activeScene(), &w.persistentScene()})
    for (const auto& root : s->roots())
      if (SceneObject* hit = FindIn(*root, name)) return hit;
  return nullptr;
}

// True means that a live control of that name with a Button was found and Press was called; it
// says nothing about what the press achieved.
bool PressButtonNamed(const char* name) {
  SceneObject* control = engine::ui::FindLiveControl(name);
  Button* b = control ? control->GetComponent<Button>() : nullptr;
  if (!b) return false;
  b->Press();
  return true;
}

// The loading panel lies above the menu and catches every press, so it is switched off before Play
// is pressed. A missing panel is no obstacle; the result is false only when the button is not
// found.
bool StartPlayFromMenu() {
  Menu::LoadingScreen::IsShown = true;
  if (SceneObject* loading = FindObjectNamed("LoadingScreenPanel")) loading->SetActive(false);
  return PressButtonNamed("Play");
}

}  // namespace Game::UI
