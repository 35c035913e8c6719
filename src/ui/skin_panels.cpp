/*
 * Builds the skin shop, the new-skin panel and the after-reward panel in code and returns their
 * components. Each builder makes a canvas, puts the controlling component on its root, creates the
 * widgets below it and stores them in that component's fields; button handlers then call back
 * through a Ref. The shop builder also spreads the skins over pages of cells. Panels and preview
 * heroes are left inactive, so nothing but the optional shop buttons shows at first. Creation
 * order matters in places, because later children lie over earlier ones.
 */
#include "src/ui/skin_panels.h"

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/anim/rig.h"
#include "engine/platform/strings.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"

#include "src/skins/skin.h"
#include "src/skins/skin_repository.h"
#include "src/ui/after_skin_reward_ui.h"
#include "src/ui/hero_preview.h"
#include "src/ui/new_skin_ui.h"
#include "src/ui/skin_cells.h"
#include "src/ui/skin_shop_ui.h"
#include "src/ui/widget_kit.h"

namespace Skins {

using namespace engine;
using namespace engine::ui;

namespace {

// Above the stage displays, below the advert stand-in and the consent window.
constexpr int kShopOrder = 30;
// The new-skin panel lies over the shop, and the reward panel over both, since it is shown when a
// shop cell unlocks its skin.
constexpr int kNewSkinOrder = 40;
constexpr int kRewardOrder = 50;
// Three columns by two rows, as CellPosition lays them out. A seventh cell would start a third row
// at y -525, outside a page that ends at -370.
constexpr int kCellsPerPage = 6;
const char* kPageDotTemplate = "SkinShopPageDot";

const Color kGold = Color::FromHex(0xffd54f);
const Color kInk = Color::FromHex(0x151826);
const Color kGreen = Color::FromHex(0x43a047);
const Color kBlue = Color::FromHex(0x1e88e5);

namespace Kit = Game::UI::Kit;

SpritePtr SpriteNamed(std::string_view name) { return Kit::Sprite(name); }
void Stretch(SceneObject* o, float inset = 0) { Kit::Stretch(o, inset); }
void Place(SceneObject* o, Vec2 anchor, Vec2 position, Vec2 size) {
  Kit::Place(o, anchor, position, size);
}

// A named picture placed in `parent`.
ui::Image* AddImage(SceneObject* parent, std::string name, std::string_view sprite, Vec2 position,
                    Vec2 size, Color colour = {1, 1, 1, 1}, Vec2 anchor = {0.5f, 0.5f}) {
  return Kit::Picture(Kit::Widget(std::move(name), parent, anchor, position, size), sprite, colour);
}

// A named label centred on `position` in `parent`.
ui::Text* AddLabel(SceneObject* parent, std::string name, std::string text, int size, Vec2 position,
                   Vec2 box, Color colour = {1, 1, 1, 1}) {
  return Kit::Label(Kit::Widget(std::move(name), parent, {0.5f, 0.5f}, position, box),
                    std::move(text), size, colour);
}

// A pressable pill with a label (and an icon left of it when given).
ui::Button* AddButton(SceneObject* parent, std::string name, std::string label, Vec2 position,
                      Vec2 size, Color colour, std::string_view icon = {},
                      Vec2 anchor = {0.5f, 0.5f}) {
  SceneObject* o = Kit::Widget(std::move(name), parent, anchor, position, size);
  auto* b = Kit::Pressable(o, SpriteNamed("button"), colour, true);
  float textX = 0;
  if (!icon.empty()) {
    // The icon's left edge stays 22 inside the button at any size. On a 420 by 110 button the icon
    // is 68.2 wide and centred at x -153.9, and the label moves about 30.7 to the right to make
    // room.
    float s = size.y * 0.62f;
    AddImage(o, "Icon", icon, {-size.x / 2 + s * 0.5f + 22, 2}, {s, s})->SetPreserveAspect(true);
    textX = s * 0.45f;
  }
  // Cell buttons pass no label and add their own count or price text. The font size follows the
  // height: 110 gives 46.
  if (!label.empty())
    AddLabel(o, "Text", std::move(label), static_cast<int>(size.y * 0.42f), {textX, 2},
             {size.x, size.y}, kInk);
  return b;
}

template <class F>
void OnClick(ui::Button* button, F fn) {
  if (button) button->onClick.Add(std::move(fn));
}

SceneObject* AddCanvas(const std::string& name, int order) {
  SceneObject* root = Kit::Canvas(name, order);
  root->GetComponent<Canvas>()->SetPlaneDistance(50);
  // BuildShops fetches this raycaster from the root again to give it to its two pointer handlers.
  root->AddComponent<GraphicRaycaster>();
  return root;
}

// --- the new-skin panel ------------------------------------------------------------------

NewSkinUI* BuildNewSkinPanel() {
  // The component goes on the root while only the panel below it is switched off, so hiding the
  // panel does not deactivate the component.
  SceneObject* root = AddCanvas("NewSkinCanvas", kNewSkinOrder);
  auto* ui = root->AddComponent<NewSkinUI>();
  SceneObject* panel = CreateWidget("NewSkinPanel", root);
  Stretch(panel);
  panel->AddComponent<ui::Image>()->SetColor(Color::FromHex(0x05060c, 0.72f));
  ui->newSkinPanel = panel;

  SceneObject* card = &AddImage(panel, "Card", "panel", {0, 0}, {900, 860})->gameObject();
  ui->headersText.push_back(AddLabel(card, "Header", engine::Strings::Get("skin.new_hero"), 84,
                                     {0, 338}, {800, 110}, kGold));
  AddImage(card, "Glow", "ring", {0, 70}, {470, 470}, kGold.WithAlpha(0.35f));
  ui->skinImages.push_back(AddImage(card, "SkinImage", "", {0, 70}, {400, 400}));
  // Lies exactly over the skin's picture. It fills from the top, so a smaller fill amount uncovers
  // the skin from the bottom up.
  ui::Image* lock = AddImage(card, "LockImage", "", {0, 70}, {400, 400});
  lock->SetType(ImageType::Filled);
  lock->SetFillMethod(FillMethod::Vertical);
  lock->SetFillOrigin(FillOrigin::Top);
  ui->lockSkinImage = lock;

  // The back is 640 by 56 and the fill 628 by 44, which leaves a rim of 6 on each side.
  AddImage(card, "ProgressBack", "white", {0, -190}, {640, 56}, Color::FromHex(0x0d0e18));
  ui::Image* fill =
      AddImage(card, "ProgressFill", "white", {0, -190}, {628, 44}, Color::FromHex(0xff8a3d));
  fill->SetType(ImageType::Filled);
  fill->SetFillMethod(FillMethod::Horizontal);
  fill->SetFillOrigin(FillOrigin::Left);
  ui->progressImages.push_back(fill);
  ui->progressTexts.push_back(AddLabel(card, "ProgressText", "0%", 44, {0, -188}, {640, 56}));

  Ref<NewSkinUI> self = ui;
  // Two sub-panels share the card: this one only lets the player continue, the other offers to
  // keep or lose the skin. Both are stretched over the same area, so the second starts hidden.
  SceneObject* inProgress = CreateWidget("InProgressPanel", card);
  Stretch(inProgress);
  AddLabel(inProgress, "Hint", engine::Strings::Get("skin.progress_hint"), 38, {0, -262}, {800, 60},
           Color::FromHex(0xc8cbe0));
  OnClick(AddButton(inProgress, "ClosePanelButton", engine::Strings::Get("common.continue"),
                    {0, -350}, {360, 104}, kGold),
          [self] {
            if (self) self->SetActive(false);
          });
  ui->inProgressPanel = inProgress;

  SceneObject* available = CreateWidget("SkinAvailablePanel", card);
  Stretch(available);
  OnClick(AddButton(available, "KeepItButton", engine::Strings::Get("skin.keep"), {0, -296},
                    {420, 110}, kGreen, "icon_video"),
          [self] {
            if (self) self->OnClickKeepItButton();
          });
  ui::Button* lose = AddButton(available, "loseItButton", engine::Strings::Get("skin.lose"),
                               {0, -392}, {220, 64}, Color::FromHex(0x8a8fa8));
  OnClick(lose, [self] {
    if (self) self->OnClickLoseItButton();
  });
  ui->loseItButton = lose;
  ui->skinAvailablePanel = available;
  available->SetActive(false);
  panel->SetActive(false);
  return ui;
}

// --- the after-reward panel -------------------------------------------------------------

AfterSkinRewardUI* BuildAfterRewardPanel(Camera* mainCamera) {
  // The shop's hero is built with x 60 instead of 0, so the two previews do not stand in the same
  // place.
  PreviewHero hero = BuildPreviewHero("RewardHero", {0, -400, 0}, 0, 6);
  SceneObject* root = AddCanvas("AfterSkinRewardCanvas", kRewardOrder);
  auto* ui = root->AddComponent<AfterSkinRewardUI>();
  SceneObject* panel = CreateWidget("AfterSkinRewardPanel", root);
  Stretch(panel);
  // Opaque, unlike the new-skin panel's dimming, so the shop below does not show through.
  panel->AddComponent<ui::Image>()->SetColor(Color::FromHex(0x151826));
  AddImage(panel, "Rays", "ring", {0, -20}, {900, 900}, kGold.WithAlpha(0.22f));
  AddImage(panel, "Rays2", "ring", {0, -20}, {620, 620}, kGold.WithAlpha(0.3f));
  ui->headerText = AddLabel(panel, "Header", engine::Strings::Get("skin.hero_unlocked"), 84,
                            {0, 440}, {1400, 120}, kGold);
  Ref<AfterSkinRewardUI> self = ui;
  OnClick(AddButton(panel, "CloseButton", engine::Strings::Get("common.continue"), {0, -440},
                    {380, 110}, kGold),
          [self] {
            if (self) self->HidePanel();
          });
  ui->panel = panel;
  ui->canvas = root->GetComponent<Canvas>();
  ui->hero = hero.hero;
  ui->shadowUnderHero = hero.shadow;
  ui->heroCamera = hero.camera;
  ui->mainCamera = mainCamera;
  ui->heroRender = hero.rig;
  // A material of its own, apart from the one the shop's hero gets, so the two heroes can wear
  // different skins.
  ui->heroMat = std::make_shared<Material>("mat_player_reward");
  ui->heroOutline = 0.015f;
  ui->weaponSlot = hero.weaponSlot;
  panel->SetActive(false);
  // The hero and its shadow are made outside the canvas, so switching off the panel alone would
  // not hide them.
  hero.hero->SetActive(false);
  hero.shadow->SetActive(false);
  return ui;
}

// --- the shops ----------------------------------------------------------------------------

template <class Cell, class SkinT>
Cell* BuildCell(SceneObject* page, SkinT* skin, Vec2 position) {
  SceneObject* o = CreateWidget("Cell " + skin->Name, page);
  Place(o, {0.5f, 0.5f}, position, {280, 310});
  auto* border = o->AddComponent<ui::Image>();
  border->SetSprite(SpriteNamed("panel"));
  border->SetType(ImageType::Sliced);
  auto* cell = o->AddComponent<Cell>();
  // Chosen at compile time: neither cell type has the other's field, so a plain `if` would not
  // compile.
  if constexpr (std::is_same_v<Cell, HeroSkinUI>)
    cell->CharacterSkin = skin;
  else
    cell->WeaponSkin = skin;
  cell->borderImage = border;
  // The unselected colour, the same state that ApplySelection(false) leaves.
  border->SetColor(cell->borderColor);
  cell->Button = o->AddComponent<ui::Button>();
  cell->Button->SetTargetGraphic(border);
  // At 300 by 330 on a 280 by 310 cell, the frame stands out by 10 on each side.
  SceneObject* fx =
      &AddImage(o, "SelectedFX", "panel_frame", {0, 0}, {300, 330}, kGold)->gameObject();
  fx->SetActive(false);
  cell->selectedFX = fx;
  // Only the first picture: UpdateState swaps in the locked sprite while the skin is not
  // available.
  cell->image = AddImage(o, "SkinImage", skin->Sprite, {0, 34}, {220, 220});
  cell->image->SetPreserveAspect(true);

  // Two buttons sit side by side at -66 and 66, each 128 wide, which leaves a gap of 4 and takes
  // 260 of the cell's 280. A single button is centred and 200 wide.
  bool both = skin->ForAds && skin->ForCoins;
  if (skin->ForAds) {
    ui::Button* video = AddButton(o, "SkinForAdsButton", "", {both ? -66.0f : 0.0f, -112},
                                  {both ? 128.0f : 200.0f, 64}, kBlue, "icon_video");
    cell->skinForAdsButton = video;
    cell->adsViewCountText = AddLabel(&video->gameObject(), "Count", "0/0", 32, {24, 2}, {120, 60});
    // Hidden until UpdateState finds the skin locked; it then fills in the view count as well.
    video->gameObject().SetActive(false);
  }
  if (skin->ForCoins) {
    ui::Button* buy = AddButton(o, "BuyButton", "", {both ? 66.0f : 0.0f, -112},
                                {both ? 128.0f : 200.0f, 64}, kGold, "coin");
    cell->buyButton = buy;
    // The label must be added after the icon that AddButton made, because the tint list below
    // takes the button's first child as the coin.
    AddLabel(&buy->gameObject(), "Price", std::to_string(skin->Price), 32, {24, 2}, {140, 60},
             kInk);
    // The button and its coin take the affordability tint; the price stays readable.
    cell->buyButtonGraphics = {buy->targetGraphic(),
                               buy->gameObject().children().front()->GetComponent<ui::Image>()};
    // Replaces the white default, so an affordable button keeps the gold it was made with.
    cell->buyButtonActiveColor = kGold;
    cell->buyButtonInactiveColor = Color::FromHex(0x8a8fa8);
    buy->gameObject().SetActive(false);
  }
  return cell;
}

// The widgets of one shop, heroes or weapons, on their way from BuildShopFrame to the fields of
// SkinShopUI. The pointers own nothing, and `touchArea` stays null until AddTouchArea runs.
struct ShopSide {
  SceneObject* panel = nullptr;
  std::vector<Ref<SceneObject>> pages;
  std::vector<Ref<SceneObject>> left, right;
  SceneObject* dots = nullptr;
  SceneObject* touchArea = nullptr;
  ui::Button* close = nullptr;
  ui::Button* prev = nullptr;
  ui::Button* next = nullptr;
};

// The centre of the right-hand part. Title, pages, arrows, dots and touch area are all placed from
// it, so they move together when it changes.
constexpr float kPagesX = 340;

ShopSide BuildShopFrame(SceneObject* root, const std::string& name, const std::string& title,
                        size_t pageCount) {
  ShopSide side;
  side.panel = CreateWidget(name, root);
  Stretch(side.panel);
  side.panel->AddComponent<ui::Image>()->SetColor(Color::FromHex(0x151826));
  // The hero's stage on the left, the cells on the right.
  AddImage(side.panel, "HeroStage", "ring", {-518, -330}, {520, 150}, kGold.WithAlpha(0.25f));
  AddImage(side.panel, "PagesBack", "panel", {kPagesX, -10}, {1000, 780}, Color{1, 1, 1, 0.9f});
  AddLabel(side.panel, "Title", title, 76, {kPagesX, 455}, {900, 110}, kGold);
  // Anchored to the top right corner, not the centre, so it stays in that corner at any screen
  // width.
  side.close = AddButton(side.panel, "CloseButton", "X", {-90, -80}, {120, 110},
                         Color::FromHex(0xe0e3f0), {}, {1, 1});
  // The pages all take the same place, one over another, with a margin of 20 inside the 1000 by
  // 780 back. Cells are added later by BuildShops.
  for (size_t i = 0; i < pageCount; ++i) {
    SceneObject* page = CreateWidget("Page " + std::to_string(i + 1), side.panel);
    Place(page, {0.5f, 0.5f}, {kPagesX, -10}, {960, 740});
    side.pages.emplace_back(page);
  }
  // The arrows touch the back from outside: 545 less half their width of 90 is 500, half the
  // back's width. They belong to the panel and not to a page, so one pair serves all the pages.
  side.prev = AddButton(side.panel, "LeftArrow", "<", {kPagesX - 545, -10}, {90, 150},
                        Color::FromHex(0xe0e3f0));
  side.next = AddButton(side.panel, "RightArrow", ">", {kPagesX + 545, -10}, {90, 150},
                        Color::FromHex(0xe0e3f0));
  side.left.emplace_back(&side.prev->gameObject());
  side.right.emplace_back(&side.next->gameObject());
  side.dots = CreateWidget("PageDots", side.panel);
  Place(side.dots, {0.5f, 0.5f}, {kPagesX, -440}, {400, 40});
  side.panel->SetActive(false);
  return side;
}

// Over the pages (made after the cells, so it is hit first): it takes every press there and
// hands it on (PointerHandler).
void AddTouchArea(ShopSide& side) {
  // Uses the same place and size as the pages; if those change, this has to follow, or some cells
  // could no longer be pressed through it.
  side.touchArea = CreateWidget("PageTouchArea", side.panel);
  Place(side.touchArea, {0.5f, 0.5f}, {kPagesX, -10}, {960, 740});
  // Alpha 0 keeps the cells visible while the image still takes the presses.
  side.touchArea->AddComponent<ui::Image>()->SetColor({1, 1, 1, 0});
}

// Slots run left to right, then down: slot 0 is at (-310, 175), slot 4 at (0, -175). With cells of
// 280 by 310 this leaves gaps of 30 across and 40 down.
Vec2 CellPosition(size_t slot) {
  float col = static_cast<float>(slot % 3), row = static_cast<float>(slot / 3);
  return {(col - 1) * 310, 175 - row * 350};
}

void RegisterPageDot() {
  // Building the panels again finds the name taken and keeps the first registration.
  if (Templates::Has(kPageDotTemplate)) return;
  Templates::Register(kPageDotTemplate, [](SceneObject& root) {
    EnsureRect(root).SetSizeDelta({30, 30});
    auto* dot = root.AddComponent<ui::Image>();
    dot->SetSprite(SpriteNamed("dot"));
    dot->SetRaycastTarget(false);
  });
}

void LayOutDots(SceneObject* parent) {
  const auto& kids = parent->children();
  // Centres the row with a step of 48: three dots stand at -48, 0 and 48, four at -72, -24, 24 and
  // 72. The count less one cannot wrap below zero, as an empty row never enters the loop.
  for (size_t i = 0; i < kids.size(); ++i)
    EnsureRect(*kids[i]).SetAnchoredPosition(
        {(static_cast<float>(i) - (kids.size() - 1) / 2.0f) * 48, 0});
}

// Lays the dots out once the shop has made them.
class PageDotsLayout : public Component {
 public:
  // The row is empty when this component is added, so it looks again each frame until there are
  // children. It then stops, and dots added later would not be moved.
  void Update() override {
    if (done) return;
    LayOutDots(&gameObject());
    done = !gameObject().children().empty();
  }

 private:
  bool done = false;
};

SkinShopUI* BuildShops(const SkinRepository& repo, Camera* mainCamera, bool showButtons) {
  // The shop is given only the template's name further down, so the template has to exist before
  // the shop makes its dots.
  RegisterPageDot();
  PreviewHero hero = BuildPreviewHero("ShopHero", {60, -400, 0}, -0.27f, 5);
  SceneObject* root = AddCanvas("SkinShopCanvas", kShopOrder);
  auto* canvas = root->GetComponent<Canvas>();
  auto* raycaster = root->GetComponent<GraphicRaycaster>();

  // The start screen's two shop buttons, on the left edge.
  SceneObject* buttons = CreateWidget("SkinShopPanel", root);
  Place(buttons, {0, 0.5f}, {150, 40}, {220, 520});
  auto squareButton = [&](const char* name, std::string label, std::string_view icon, float y) {
    SceneObject* o = CreateWidget(name, buttons);
    Place(o, {0.5f, 0.5f}, {0, y}, {200, 200});
    auto* bg = o->AddComponent<ui::Image>();
    bg->SetSprite(SpriteNamed("panel"));
    bg->SetType(ImageType::Sliced);
    auto* b = o->AddComponent<ui::Button>();
    b->SetTargetGraphic(bg);
    AddImage(o, "Icon", icon, {0, 16}, {150, 150})->SetPreserveAspect(true);
    AddLabel(o, "Label", label, 40, {0, -78}, {200, 50}, kGold);
    return b;
  };
  // The first skin of each kind lends its picture to the shop's button; the test keeps front() off
  // an empty list.
  std::string heroIcon = repo.CharacterSkins().empty() ? "" : repo.CharacterSkins().front()->Sprite;
  std::string weaponIcon = repo.WeaponSkins().empty() ? "" : repo.WeaponSkins().front()->Sprite;
  ui::Button* openHeroes =
      squareButton("HeroesShopButton", engine::Strings::Get("shop.heroes"), heroIcon, 130);
  ui::Button* openWeapons =
      squareButton("WeaponsShopButton", engine::Strings::Get("shop.weapons"), weaponIcon, -130);
  // Hides only the two buttons. The shops behind them are built either way and can still be opened
  // through SkinShopUI.
  buttons->SetActive(showButtons);

  auto* shop = root->AddComponent<SkinShopUI>();
  shop->skinShopPanel = buttons;

  const auto& heroes = repo.CharacterSkins();
  const auto& weapons = repo.WeaponSkins();
  // Rounds up: 6 skins need 1 page, 7 need 2 and 13 need 3. No skins would give 0, so the minimum
  // of 1 keeps an empty page.
  auto pagesFor = [](size_t n) {
    return std::max<size_t>(1, (n + kCellsPerPage - 1) / kCellsPerPage);
  };
  ShopSide heroSide = BuildShopFrame(root, "HeroesSkinShopPanel",
                                     engine::Strings::Get("shop.heroes"), pagesFor(heroes.size()));
  ShopSide weaponSide = BuildShopFrame(
      root, "WeaponsSkinShopPanel", engine::Strings::Get("shop.weapons"), pagesFor(weapons.size()));

  // The page entries come first, because the cell loop below indexes into them.
  for (size_t i = 0; i < heroSide.pages.size(); ++i)
    shop->pagesHeroSkins.push_back({heroSide.pages[i], {}});
  // Skin 8, counted from 0, goes to page 1, slot 2. Each cell is listed twice: in the flat list of
  // all cells and in its page's own list.
  for (size_t i = 0; i < heroes.size(); ++i) {
    HeroSkinUI* cell = BuildCell<HeroSkinUI>(heroSide.pages[i / kCellsPerPage].Get(), heroes[i],
                                             CellPosition(i % kCellsPerPage));
    shop->heroSkinsUI.emplace_back(cell);
    shop->pagesHeroSkins[i / kCellsPerPage].Skins.emplace_back(cell);
  }
  for (size_t i = 0; i < weaponSide.pages.size(); ++i)
    shop->pagesWeaponSkins.push_back({weaponSide.pages[i], {}});
  for (size_t i = 0; i < weapons.size(); ++i) {
    WeaponSkinUI* cell = BuildCell<WeaponSkinUI>(weaponSide.pages[i / kCellsPerPage].Get(),
                                                 weapons[i], CellPosition(i % kCellsPerPage));
    shop->weaponSkinsUI.emplace_back(cell);
    shop->pagesWeaponSkins[i / kCellsPerPage].Skins.emplace_back(cell);
  }
  // Has to stay after both cell loops, so that the touch areas end up over the cells.
  AddTouchArea(heroSide);
  AddTouchArea(weaponSide);
  // Both shops live on one canvas, so the two handlers share its raycaster.
  auto* heroHandler = heroSide.touchArea->AddComponent<HeroPointerHandler>();
  heroHandler->graphicRaycaster = raycaster;
  auto* weaponHandler = weaponSide.touchArea->AddComponent<WeaponPointerHandler>();
  weaponHandler->graphicRaycaster = raycaster;
  heroSide.dots->AddComponent<PageDotsLayout>();
  weaponSide.dots->AddComponent<PageDotsLayout>();

  shop->hero = hero.hero;
  shop->shadowUnderHero = hero.shadow;
  shop->heroesSkinShopPanel = heroSide.panel;
  shop->weaponsSkinShopPanel = weaponSide.panel;
  shop->mainCamera = mainCamera;
  shop->heroesCamera = hero.camera;
  shop->canvas = canvas;
  shop->heroRender = hero.rig;
  shop->heroMaterial = std::make_shared<Material>("mat_player_shop");
  shop->heroMatOutline = 0.015f;
  shop->heroPages = heroSide.pages;
  shop->weaponPages = weaponSide.pages;
  shop->heroPagesIconParent = heroSide.dots;
  shop->weaponPagesIconParent = weaponSide.dots;
  shop->pageIconTemplate = {kPageDotTemplate};
  shop->HeroPointerHandler = heroHandler;
  shop->WeaponPointerHandler = weaponHandler;
  shop->weaponSlot = hero.weaponSlot;
  shop->leftArrowsHeroSkins = heroSide.left;
  shop->rightArrowsHeroSkins = heroSide.right;
  shop->leftArrowsWeaponSkins = weaponSide.left;
  shop->rightArrowsWeaponSkins = weaponSide.right;

  Ref<SkinShopUI> self = shop;
  // Each handler keeps its own copy of the Ref and the method pointer, since this function's
  // locals are gone by the time a button is pressed.
  auto bind = [self](ui::Button* b, void (SkinShopUI::*fn)()) {
    OnClick(b, [self, fn] {
      if (self) (self.Get()->*fn)();
    });
  };
  bind(openHeroes, &SkinShopUI::OpenHeroesSkinShop);
  bind(openWeapons, &SkinShopUI::OpenWeaponsSkinShop);
  bind(heroSide.close, &SkinShopUI::CloseHeroesSkinShop);
  bind(weaponSide.close, &SkinShopUI::CloseWeaponsSkinShop);
  bind(heroSide.prev, &SkinShopUI::PrevHeroPage);
  bind(heroSide.next, &SkinShopUI::NextHeroPage);
  bind(weaponSide.prev, &SkinShopUI::PrevWeaponPage);
  bind(weaponSide.next, &SkinShopUI::NextWeaponPage);
  // As with the reward hero, these are not part of any shop panel and have to be switched off
  // separately.
  hero.hero->SetActive(false);
  hero.shadow->SetActive(false);
  return shop;
}

}  // namespace

SkinPanels BuildSkinPanels(const SkinPanelsOptions& options) {
  SkinPanels out;
  SkinRepository* repo = SkinRepository::Instance.Get();
  // Without a repository there are no skins to build cells from, so the caller gets the default
  // result and no canvas is made.
  if (!repo) return out;
  // Alive through all three builders. They add a component first and fill its fields afterwards,
  // while SkinCellUI::OnCreate binds only the buttons it finds set, so it must not run before
  // BuildCell is done.
  Construction building;
  // The caller's camera wins over the scene's main one; the shop and the reward panel get the
  // same.
  Camera* main = options.mainCamera ? options.mainCamera : Camera::main();
  out.shop = BuildShops(*repo, main, options.showShopButtons);
  out.newSkin = BuildNewSkinPanel();
  out.afterReward = BuildAfterRewardPanel(main);
  return out;
}

}  // namespace Skins
