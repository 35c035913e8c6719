// The skin shop: start-up selection and pages, wearing, unlocking for videos and for coins,
// the after-reward panel round trip, and the page gestures through real pointer input.

#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/fault_injection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

#include "src/skins/skin_repository.h"
#include "src/skins/skin_service.h"
#include "src/ui/skin_cells.h"

#include "tests/skins/panels/panel_fixture.h"

using namespace engine;
using namespace Skins;
using namespace skinpanels;

namespace {

// Matches by skin address, not by name, and steps over empty references. A skin that no cell shows
// gives null, and the tests use the result without checking it, so pass a skin that the shop
// lists.
template <class Cell>
Cell* CellOf(const std::vector<Ref<Cell>>& cells, const Skin* s) {
  for (const auto& c : cells)
    if (c && c->skin() == s) return c.Get();
  return nullptr;
}

// Gives the centre in the screen coordinates that the pointer calls of the test world take, so the
// result can be passed straight to a drag. The rectangle is read at the moment of the call.
Vec2 CentreOf(const Component& c) { return ui::EnsureRect(c.gameObject()).screenRect().center(); }

}  // namespace

TEST_F(SkinPanelsTest, TheShopStartsOnTheWornSkinsAndTurnsPagesWithinBounds) {
  SkinShopUI& shop = *panels.shop;
  // Seven heroes at six to a page need two pages; the two weapons fit on one.
  ASSERT_EQ(shop.heroPages.size(), 2u);
  ASSERT_EQ(shop.weaponPages.size(), 1u);
  EXPECT_EQ(shop.CurrentCharacterSkin(), skin("Shadow"));
  EXPECT_EQ(shop.SelectedHeroCell(), CellOf(shop.heroSkinsUI, skin("Shadow")));
  EXPECT_TRUE(shop.SelectedHeroCell()->selectedFX->activeSelf());
  EXPECT_EQ(shop.SelectedWeaponCell(), CellOf(shop.weaponSkinsUI, skin("Katana")));
  EXPECT_EQ(shop.HeroCurrentPage(), 0);
  EXPECT_EQ(shop.heroPagesIcon.size(), 2u);
  EXPECT_EQ(shop.heroPagesIcon[0]->color(), shop.activePageIconColor);
  EXPECT_EQ(shop.heroPagesIcon[1]->color(), shop.inactivePageIconColor);

  struct Arrows {
    bool left, right;
  };
  // Reads the flags anew on each call, because a page turn changes them. The first arrow of each
  // list stands for its side.
  auto arrows = [&] {
    return Arrows{shop.leftArrowsHeroSkins[0]->activeSelf(),
                  shop.rightArrowsHeroSkins[0]->activeSelf()};
  };
  EXPECT_FALSE(arrows().left);
  EXPECT_TRUE(arrows().right);
  shop.NextHeroPage();
  EXPECT_EQ(shop.HeroCurrentPage(), 1);
  EXPECT_TRUE(arrows().left);
  EXPECT_FALSE(arrows().right);
  EXPECT_TRUE(shop.heroPages[1]->activeSelf());
  EXPECT_FALSE(shop.heroPages[0]->activeSelf());
  // Both ways forward are tried on the last page: the direct call and the swipe. Dir::Right asks
  // for the next page and Dir::Left for the previous one. The click count is still 0 although
  // NextHeroPage did turn a page above, so the sound belongs to a swipe that succeeds and not to
  // the page turn itself.
  shop.NextHeroPage();
  shop.HeroPointerHandlerOnSwipe(Dir::Right);
  EXPECT_EQ(shop.HeroCurrentPage(), 1) << "past the last page nothing happens";
  EXPECT_EQ(clicks, 0) << "a swipe off the end makes no sound";
  shop.HeroPointerHandlerOnSwipe(Dir::Left);
  EXPECT_EQ(shop.HeroCurrentPage(), 0);
  EXPECT_EQ(clicks, 1);
  // A single page shows only the right arrow, as the first page does.
  EXPECT_FALSE(shop.leftArrowsWeaponSkins[0]->activeSelf());
  EXPECT_TRUE(shop.rightArrowsWeaponSkins[0]->activeSelf());

  // The start screen's buttons come and go through the level flow's hook.
  LevelContext::Of().skinShop->SetActiveSkinShopPanel(false);
  EXPECT_FALSE(shop.skinShopPanel->activeSelf());
  LevelContext::Of().skinShop->SetActiveSkinShopPanel(true);
  EXPECT_TRUE(shop.skinShopPanel->activeSelf());

  // An open shop draws through the preview camera, so the hero stands in front of it.
  shop.OpenHeroesSkinShop();
  EXPECT_TRUE(shop.heroesCamera->enabled());
  EXPECT_EQ(shop.canvas->renderMode(), ui::RenderMode::ScreenSpaceCamera);
  EXPECT_TRUE(shop.hero->activeSelf());
  // Closing has to undo all three effects of opening: the camera, the canvas mode and the hero
  // model.
  shop.CloseHeroesSkinShop();
  EXPECT_FALSE(shop.heroesCamera->enabled());
  EXPECT_EQ(shop.canvas->renderMode(), ui::RenderMode::ScreenSpaceOverlay);
  EXPECT_FALSE(shop.hero->activeSelf());
}

// The skin needs two videos, and the answers come as failure, success, success, so the label goes
// 0/2, 0/2, 1/2 before the unlock. Each press must queue one request, because AnswerVideo takes
// the oldest one and reports a failure when there is none.
TEST_F(SkinPanelsTest, ASkinForVideosUnlocksOnExactlyTheNthSuccessfulVideo) {
  SkinShopUI& shop = *panels.shop;
  shop.OpenHeroesSkinShop();
  tw->Step();
  HeroSkinUI* cell = CellOf(shop.heroSkinsUI, skin("Video"));
  ASSERT_TRUE(cell->skinForAdsButton->gameObject().activeSelf());
  EXPECT_EQ(cell->adsViewCountText->text(), "0/2");

  cell->skinForAdsButton->Press();
  AnswerVideo(false);
  // A few frames run between the answer and the checks, so the cell may take up the result later
  // than the callback itself.
  tw->StepSeconds(0.2);
  EXPECT_EQ(cell->adsViewCountText->text(), "0/2") << "an unsuccessful video counts nothing";

  cell->skinForAdsButton->Press();
  AnswerVideo(true);
  tw->StepSeconds(0.2);
  EXPECT_EQ(cell->adsViewCountText->text(), "1/2");
  EXPECT_FALSE(skin("Video")->Available);
  // Stored at once: a game killed now still knows the video on its next start.
  const SkinsData stored = FromJson(Prefs::GetString(SkinRepository::SkinsDataKey));
  const SkinData* record = nullptr;
  for (const SkinData& d : stored.Skins)
    if (d.Name == "Video") record = &d;
  ASSERT_NE(record, nullptr) << "the watched video is not in the stored skin records";
  EXPECT_EQ(record->AdsViewCount, 1);
  EXPECT_FALSE(record->Available);

  cell->skinForAdsButton->Press();
  AnswerVideo(true);
  tw->StepSeconds(0.2);
  EXPECT_TRUE(skin("Video")->Available);
  EXPECT_TRUE(skin("Video")->Skipped) << "the unlock order passes over it";
  EXPECT_FALSE(service().IsSkinInProfile(skin("Video"))) << "a video unlock is not an owned skin";
  // The unlock also puts the skin on. The service, the shop's own copy of the current skin and the
  // selected cell must all agree.
  EXPECT_EQ(service().CurrentCharacterSkin(), skin("Video"));
  EXPECT_EQ(shop.CurrentCharacterSkin(), skin("Video"));
  EXPECT_EQ(shop.SelectedHeroCell(), cell);
  EXPECT_FALSE(cell->skinForAdsButton->gameObject().activeSelf());

  AfterSkinRewardUI& reward = *panels.afterReward;
  EXPECT_TRUE(reward.panel->activeSelf());
  EXPECT_EQ(reward.headerText->text(), "新的英雄解锁！");
  EXPECT_FALSE(shop.heroesSkinShopPanel->activeSelf());
  reward.HidePanel();
  EXPECT_TRUE(shop.heroesSkinShopPanel->activeSelf())
      << "hiding the panel returns to the same shop";
  EXPECT_TRUE(shop.heroesCamera->enabled());
  // The second round trip starts from the reopened shop with no new unlock, which shows that the
  // return to the shop is not tied to the reward itself.
  reward.ShowPanel();
  reward.HidePanel();
  EXPECT_TRUE(shop.heroesSkinShopPanel->activeSelf());
}

TEST_F(SkinPanelsTest, BuyingTakesThePriceOnceAndTheTintFollowsTheCoins) {
  SkinShopUI& shop = *panels.shop;
  shop.OpenHeroesSkinShop();
  tw->Step();
  HeroSkinUI* cell = CellOf(shop.heroSkinsUI, skin("Coin"));
  ASSERT_TRUE(cell->buyButton->gameObject().activeSelf());
  // The price is 100, so 60 is too little. No frame is stepped before the colour is read: the tint
  // has to change during the call that sets the coins.
  profile().SoftCoins(60);
  EXPECT_EQ(cell->buyButtonGraphics[0]->color(), cell->buyButtonInactiveColor);
  cell->buyButton->Press();
  EXPECT_EQ(profile().SoftCoins(), 60) << "too few coins buy nothing";
  EXPECT_FALSE(skin("Coin")->Available);

  // 150 covers the price and leaves 50, the balance that the remaining checks expect.
  profile().SoftCoins(150);
  EXPECT_EQ(cell->buyButtonGraphics[0]->color(), cell->buyButtonActiveColor);
  cell->buyButton->Press();
  EXPECT_EQ(profile().SoftCoins(), 50);
  EXPECT_TRUE(skin("Coin")->Available);
  EXPECT_TRUE(service().IsSkinInProfile(skin("Coin")));
  EXPECT_EQ(service().CurrentCharacterSkin(), skin("Coin"));
  EXPECT_FALSE(cell->buyButton->gameObject().activeSelf());
  // The handler is called directly because the button is hidden by now and a press would not stand
  // for a real click.
  cell->OnClickBuyButton();
  EXPECT_EQ(profile().SoftCoins(), 50) << "an owned skin is not bought again";
  // The search is on raw text, so it relies on compact JSON with Available written straight after
  // Name.
  EXPECT_NE(
      Prefs::GetString(SkinRepository::SkinsDataKey).find(R"("Name":"Coin","Available":true)"),
      std::string::npos)
      << "the unlock is stored with the coins spent";
}

// The shop's purchase is one commit: with the disk failing after one commit's worth of
// writes, the coins and the skin are both still the old ones on disk, never coins taken
// for a skin not given. The fault layer is in place before the run's store opens.
class PurchaseUnderFaultsTest : public SkinPanelsTest {
 protected:
  void SetUp() override {
    faults = std::make_unique<engine::FaultInjection>();
    SkinPanelsTest::SetUp();
  }
  // The reverse of SetUp: the world and its store go first, while the fault layer they were opened
  // under still exists.
  void TearDown() override {
    SkinPanelsTest::TearDown();
    faults.reset();
  }
  std::unique_ptr<engine::FaultInjection> faults;
};

// Measures how many writes one commit costs, then allows the purchase exactly that many. If coins
// and skin were saved in two commits, the first would reach the disk and the second would fail,
// leaving one without the other.
TEST_F(PurchaseUnderFaultsTest, APurchaseCommitsTheCoinsAndTheSkinTogether) {
  SkinShopUI& shop = *panels.shop;
  shop.OpenHeroesSkinShop();
  tw->Step();
  profile().SoftCoins(150);
  const std::filesystem::path file = Prefs::Store().file();
  // The probe gives the measured save something to write. The flush must come before the count is
  // read, so that the writes have really happened.
  Prefs::SetInt("probe", 1);
  faults->Restart();
  Prefs::Save();
  Prefs::Store().Flush();
  const int oneCommit = faults->writes();
  // Counting starts again from zero, so the writes spent on the measurement do not use up the
  // purchase's allowance.
  faults->Restart();
  faults->Fail(oneCommit, engine::WriteFault::DiskFull);
  HeroSkinUI* cell = CellOf(shop.heroSkinsUI, skin("Coin"));
  cell->buyButton->Press();
  EXPECT_EQ(profile().SoftCoins(), 50) << "play goes on with the purchase";
  Prefs::Store().Flush();
  {
    // A second store on the same file shows what is on disk, whereas the running store would
    // answer with the values of the current game. It closes with this block, before the running
    // store saves again.
    engine::SettingsStore disk(file);
    const bool coinsTaken = disk.GetInt(PlayerProfile::SoftCoinsKey) == 50;
    const bool skinGiven =
        disk.GetString(Skins::PlayerSkinService::SkinsKey).find("Coin,") != std::string::npos;
    // Equality accepts both outcomes that keep the pair whole: neither value stored, or both.
    EXPECT_EQ(coinsTaken, skinGiven)
        << "coins taken: " << coinsTaken << ", skin given: " << skinGiven;
  }
  // The failed save must not drop the purchase. Once writing works again, the next save has to
  // bring both values to disk.
  faults->Heal();
  EXPECT_TRUE(Prefs::Save());
  Prefs::Store().Flush();
  engine::SettingsStore disk(file);
  EXPECT_EQ(disk.GetInt(PlayerProfile::SoftCoinsKey), 50);
  EXPECT_NE(disk.GetString(Skins::PlayerSkinService::SkinsKey).find("Coin,"), std::string::npos);
}

TEST_F(SkinPanelsTest, DragsLongerThanFourPercentOfTheWidthTurnPagesAndTapsWearSkins) {
  SkinShopUI& shop = *panels.shop;
  shop.OpenHeroesSkinShop();
  tw->Step();
  Vec2 centre = CentreOf(*shop.HeroPointerHandler);
  // The limit is a share of the width even for vertical drags. At a width of 1000 it is 40, so the
  // first drag below moves 38 and counts as a tap, while the second moves 42 and turns the page.
  double limit = 0.04 * Screen::width();
  // A frame runs after each pointer event, so the press, the move and the release are handled one
  // at a time, as with a real finger.
  auto drag = [&](Vec2 from, Vec2 by) {
    tw->PointerDown(from);
    tw->Step();
    tw->PointerMove(from + by);
    tw->Step();
    tw->PointerUp(from + by);
    tw->Step();
  };
  drag(centre, {0, static_cast<float>(limit) - 2});
  EXPECT_EQ(shop.HeroCurrentPage(), 0) << "a short drag is a tap";
  drag(centre, {0, static_cast<float>(limit) + 2});
  EXPECT_EQ(shop.HeroCurrentPage(), 1) << "straight up turns to the next page";
  // The finger's direction is opposite to the page's: dragging right goes back, although
  // Dir::Right in the swipe handler means the next page.
  drag(centre, {static_cast<float>(limit) * 2, 0});
  EXPECT_EQ(shop.HeroCurrentPage(), 0) << "moving right turns back";

  // A tap on an unlocked cell wears its skin; a tap on a locked one does nothing.
  skin("Coin")->Available = true;
  HeroSkinUI* coin = CellOf(shop.heroSkinsUI, skin("Coin"));
  HeroSkinUI* locked = CellOf(shop.heroSkinsUI, skin("H3"));
  drag(CentreOf(*locked->borderImage) + Vec2(0, 40), {3, 0});
  EXPECT_EQ(service().CurrentCharacterSkin(), skin("Shadow"));
  // A swipe that starts on a cell turns the page without wearing the cell's skin.
  drag(CentreOf(*coin->borderImage) + Vec2(0, 40), {-static_cast<float>(limit) * 2, 0});
  EXPECT_EQ(shop.HeroCurrentPage(), 1);
  EXPECT_EQ(service().CurrentCharacterSkin(), skin("Shadow"));
  EXPECT_FALSE(coin->Button->isPointerDown()) << "the cell's button was released";
  // Brings the coin cell's page back, so that the next tap can reach it. That tap starts at the
  // same point as the swipe above and differs in its length and direction.
  shop.PrevHeroPage();
  drag(CentreOf(*coin->borderImage) + Vec2(0, 40), {3, 0});
  EXPECT_EQ(service().CurrentCharacterSkin(), skin("Coin"));
  EXPECT_EQ(shop.SelectedHeroCell(), coin);
  EXPECT_FALSE(CellOf(shop.heroSkinsUI, skin("Shadow"))->selectedFX->activeSelf());
}

TEST_F(SkinPanelsTest, TheIronChestsSkinReachesTheShopAndTheAfterRewardPanel) {
  Skin* won = skin("H5");
  won->Available = true;
  // The cast is valid because the catalogue creates H5 as a hero skin. Wearing it through the
  // service and telling the shop are two separate steps here.
  service().CurrentCharacterSkin(static_cast<CharacterSkin*>(won));
  panels.shop->ApplyShopSkin(won);
  EXPECT_EQ(panels.shop->CurrentCharacterSkin(), won);
  EXPECT_EQ(panels.shop->SelectedHeroCell(), CellOf(panels.shop->heroSkinsUI, won));
  LevelContext::Of().skinReward->ShowAfterSkinReward("新的 角色 解锁!");
  AfterSkinRewardUI& reward = *panels.afterReward;
  EXPECT_TRUE(reward.panel->activeSelf());
  EXPECT_EQ(reward.headerText->text(), "新的 角色 解锁!");
  EXPECT_FALSE(panels.shop->skinShopPanel->activeSelf()) << "the start screen's buttons step aside";
  // No shop was open when the panel appeared, so hiding it brings back the start screen's buttons
  // and not a shop panel, unlike after a video unlock.
  reward.HidePanel();
  EXPECT_TRUE(panels.shop->skinShopPanel->activeSelf());
}
