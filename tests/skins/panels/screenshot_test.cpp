// The skin panels drawn by the real renderer offscreen, with the shipped catalogue: the
// new-skin panel, the after-reward panel and both shops. The pictures land in
// <build>/screenshots/ (docs/screenshots/ keeps copies for the README).

#include <cstdlib>
#include <filesystem>

#include "engine/render/render_module.h"

#include "src/ui/skin_cells.h"

#include "tests/skins/panels/panel_fixture.h"

using namespace engine;
using namespace Skins;
using namespace skinpanels;

namespace {

class SkinScreenshots : public SkinPanelsTest {
 protected:
  TestWorldOptions Options() const override {
    return {.render = true, .renderWidth = 1280, .renderHeight = 720};
  }
  SkinCatalogue Catalogue() const override { return LoadShippedSkinCatalogue(); }

  // Renders a few frames and writes the last; true when the frame is more than one colour.
  void Shoot(const char* file) {
    auto* rm = tw->runtime().GetModule<RenderModule>();
    ASSERT_TRUE(rm && rm->hasDevice());
    rm->SetDrawFrames(true);
    rm->SetCaptureFrames(true);
    tw->Step(3);
    rm->SetCaptureFrames(false);
    rm->SetDrawFrames(false);  // the panels' animations between pictures are not drawn
    Image frame = rm->CaptureLastFrame();
    ASSERT_FALSE(frame.empty());
    Color first = frame.At(0, 0);
    int differing = 0;
    for (int y = 0; y < frame.height; y += 4)
      for (int x = 0; x < frame.width; x += 4) {
        Color c = frame.At(x, y);
        if (std::abs(c.r - first.r) + std::abs(c.g - first.g) + std::abs(c.b - first.b) > 0.1f)
          ++differing;
      }
    EXPECT_GT(differing, 500) << file << " shows the panel";
    const char* bin = std::getenv("DR_BINARY_DIR");
    std::filesystem::path out = std::filesystem::path(bin ? bin : ".") / "screenshots" / file;
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(frame.WritePng(out));
  }
};

TEST_F(SkinScreenshots, NewSkinPanelAfterRewardPanelAndBothShops) {
  if (!tw) return;
  tw->runtime().GetModule<RenderModule>()->SetDrawFrames(false);  // Shoot draws its frames
  // Halfway to the first skin of the order, then the offer of the next one.
  CompleteStage(1, 2);
  panels.newSkin->SetActive(true);
  tw->StepSeconds(0.7);
  Shoot("skins_new_skin_progress.png");
  panels.newSkin->newSkinPanel->SetActive(false);
  CompleteStage(1, 3);
  panels.newSkin->SetActive(true);
  tw->StepSeconds(2.2);
  Shoot("skins_new_skin_offer.png");
  panels.newSkin->ProgressAnimationShown = true;
  panels.newSkin->newSkinPanel->SetActive(false);
  Pause::OffPause();

  // A kept hero skin with a glowing blade.
  profile().SoftCoins(1200);
  auto* hero = repo->FindCharacterSkin("Crimson");
  auto* blade = repo->FindWeaponSkin("JadeBlade");
  hero->Available = blade->Available = true;
  service().CurrentCharacterSkin(hero);
  service().CurrentWeaponSkin(blade);
  AfterSkinRewardUI& reward = *panels.afterReward;
  reward.ApplyHeroSkin(hero);
  reward.ApplyWeaponSkin(blade);
  reward.SetHeaderText("新的 角色 解锁!");
  reward.ShowPanel();
  Shoot("skins_after_reward.png");
  reward.HidePanel();

  SkinShopUI& shop = *panels.shop;
  shop.ApplyCharacterSkin(hero);
  shop.ApplyWeaponSkin(blade);
  shop.SelectCharacterSkin(hero);
  shop.SelectWeaponSkin(blade);
  shop.SetActiveSkinShopPanel(false);
  shop.OpenHeroesSkinShop();
  Shoot("skins_hero_shop.png");
  shop.CloseHeroesSkinShop();
  shop.OpenWeaponsSkinShop();
  Shoot("skins_weapon_shop.png");
  shop.CloseWeaponsSkinShop();
  shop.SetActiveSkinShopPanel(true);
  Shoot("skins_shop_buttons.png");
}

}  // namespace
