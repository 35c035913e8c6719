/*
 * Checks the displays that follow the player's keys, coins and health. Each test builds its
 * display by hand inside a Construction scope, wires its fields, and steps the world once after
 * the scope closes; from then on changes to the profile or the player reach the display by
 * themselves. Delays are tested by stepping to just before and just after the moment they should
 * end.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/render/renderer.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

#include "src/economy/player_profile.h"
#include "src/player/player.h"
#include "src/ui/hearts_ui.h"
#include "src/ui/keys_coins_ui.h"

using namespace engine;
using namespace Game::UI;

namespace {

// A key slot that logs which way it was set.
struct LoggedKeyUI : KeyUI {
  std::vector<std::string>* log = nullptr;
  int index = 0;
};

TEST(KeysUI, SlotsChangeInOrderAndTheDelayRunsOnTheRealClockOnlyWhileShown) {
  TestWorld tw;
  auto profile = std::make_shared<PlayerProfile>(engine::Prefs::Store());
  auto noKey = std::make_shared<Sprite>();
  auto key = std::make_shared<Sprite>();
  KeysUI* panel;
  {
    Construction c;
    SceneObject* root = CreateObject("Keys");
    panel = root->AddComponent<KeysUI>();
    panel->profile = profile;
    panel->updateStateDelay = 0.5f;
    for (int i = 0; i < 3; ++i) {
      SceneObject* slotObj = CreateObject("Key" + std::to_string(i), root);
      auto* slot = slotObj->AddComponent<KeyUI>();
      slot->image = slotObj->AddComponent<ui::Image>();
      slot->noKeySprite = noKey;
      slot->keySprite = key;
      panel->keysUI.push_back(slot);
    }
  }
  tw.Step();
  auto slotHasKey = [&](int i) { return panel->keysUI[size_t(i)]->image->sprite() == key; };

  Time::SetTimeScale(0.1f);  // slow motion must not stretch the panel's delay
  profile->KeysCount(3);
  // At a scale of 0.1 these 0.6 s would count as 0.06 s on the scaled clock, far short of the 0.5
  // s delay; the slots fill because the real clock is used.
  tw.StepSeconds(0.4);
  EXPECT_FALSE(slotHasKey(0)) << "shown panel waits";
  tw.StepSeconds(0.2);
  EXPECT_TRUE(slotHasKey(0) && slotHasKey(1) && slotHasKey(2));
  EXPECT_FLOAT_EQ(panel->keysUI[2]->image->color().a, 1.0f);
  Time::SetTimeScale(1.0f);

  panel->gameObject().SetActive(false);
  profile->KeysCount(0);  // hidden: at once
  // No step is taken after the change, so a hidden panel must have updated inside the KeysCount
  // call.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(slotHasKey(i)) << i;
    EXPECT_FLOAT_EQ(panel->keysUI[size_t(i)]->image->color().a, 0.3f);
  }

  // 3 -> 0 empties slots 2, 1, 0 in that order; out-of-range counts touch nothing.
  std::vector<int> order;
  // Stands in for a slot's image and logs the slot number on each colour change, which makes the
  // update order visible. order and i have no initial value, so both must be set before the first
  // SetColor.
  struct Order : ui::Image {
    std::vector<int>* order;
    int i;
    void SetColor(const Color& c) override {
      order->push_back(i);
      ui::Image::SetColor(c);
    }
  };
  for (int i = 0; i < 3; ++i) {
    Construction c;
    auto* img = panel->keysUI[size_t(i)]->gameObject().AddComponent<Order>();
    img->order = &order;
    img->i = i;
    panel->keysUI[size_t(i)]->image = img;
  }
  // The first argument is the new count, the second the old one. Filling the slots first gives the
  // next call something to empty, and the log is cleared so it holds that call alone.
  panel->UpdateState(3, 0);
  order.clear();
  panel->UpdateState(0, 3);
  EXPECT_EQ(order, (std::vector<int>{2, 1, 0}));
  order.clear();
  panel->UpdateState(9, 7);
  panel->UpdateState(2, 2);
  EXPECT_TRUE(order.empty());
}

TEST(CoinsUI, ShowsThePlainCountAndFollowsChanges) {
  TestWorld tw;
  auto profile = std::make_shared<PlayerProfile>(engine::Prefs::Store());
  // Set before the display exists, so the first text must come from reading the profile, not from
  // a change.
  profile->SoftCoins(12345);
  CoinsUI* coins;
  {
    Construction c;
    SceneObject* o = CreateObject("Coins");
    coins = o->AddComponent<CoinsUI>();
    coins->profile = profile;
    coins->coinsText = o->AddComponent<ui::Text>();
  }
  tw.Step();
  EXPECT_EQ(coins->coinsText->text(), "12345") << "no grouping";
  // One click adds 500: 12345 becomes 12845.
  coins->OnClickMoney();
  EXPECT_EQ(coins->coinsText->text(), "12845");
}

class HeartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tw = std::make_unique<TestWorld>();
    Templates::Register("Heart", [](SceneObject& root) {
      auto* h = root.AddComponent<HeartUI>();
      h->heartImage = root.AddComponent<ui::Image>();
    });
    Templates::Register("Heartbreak", [](SceneObject& root) {
      auto* h = root.AddComponent<HeartbreakUI>();
      h->heartSprite = root.AddComponent<SpriteRenderer>();
    });
    Construction c;
    player = CreateObject("Player")->AddComponent<::Player>();
    player->MaxHealth = 3;
  }
  void TearDown() override {
    // The world goes first, so no object that may still use a template outlives its registration.
    tw.reset();
    Templates::Unregister("Heart");
    Templates::Unregister("Heartbreak");
  }
  std::unique_ptr<TestWorld> tw;
  ::Player* player = nullptr;
};

TEST_F(HeartsTest, ScreenPanelShowsOneFullHeartOfThree) {
  player->SetHealth(1);
  HealthUI* panel;
  {
    Construction c;
    panel = CreateObject("Health")->AddComponent<HealthUI>();
    panel->player = player;
    panel->heartTemplate = {"Heart"};
  }
  tw->Step();
  ASSERT_EQ(panel->hearts.size(), 3u);
  // MaxHealth fixes the number of hearts at 3; health 1 fills them from the front.
  const bool expected[] = {true, false, false};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(panel->hearts[i]->IsVisible, expected[i]) << i;
    EXPECT_EQ(panel->hearts[i]->heartImage->enabled(), expected[i]) << i;
  }
  player->SetHealth(3);
  EXPECT_TRUE(panel->hearts[2]->heartImage->enabled());
}

TEST_F(HeartsTest, RowFlashesOnChangesAndHides1Point3SecondsAfterTheLast) {
  player->SetHealth(3);
  HeartsUI* row;
  {
    Construction c;
    row = CreateObject("Row")->AddComponent<HeartsUI>();
    row->Player = player;
    row->heartbreakUiTemplate = {"Heartbreak"};
    row->OnHealthChangedHandlerActive = true;
  }
  tw->Step();
  ASSERT_EQ(row->heartbreaks.size(), 3u);
  auto shown = [&] { return row->heartbreaks[0]->gameObject().activeSelf(); };
  EXPECT_FALSE(shown());
  EXPECT_NEAR(row->heartbreaks[0]->transform().localPosition().x, -5, 1e-5f) << "centred, 5 apart";

  // Kept as a pointer, since the row reorders its list when a heart breaks and index 0 then names
  // another heart.
  HeartbreakUI* first = row->heartbreaks[0].Get();
  player->SetHealth(2);
  EXPECT_TRUE(shown());
  EXPECT_FALSE(first->IsVisible()) << "the lost heart breaks";
  EXPECT_EQ(row->heartbreaks.back().Get(), first) << "and moves to the end";
  // The changes come at 0 s and 1.0 s. A timer left running from the first would end at 1.3 s,
  // while one restarted by the second lasts until 2.3 s; the checks at 2.0 s and 2.4 s fall on
  // either side of that.
  tw->StepSeconds(1.0);
  player->SetHealth(1);
  tw->StepSeconds(1.0);
  EXPECT_TRUE(shown()) << "the second change restarted the timer";
  tw->StepSeconds(0.4);
  EXPECT_FALSE(shown());

  player->SetHealth(0);
  EXPECT_TRUE(shown());
  EXPECT_EQ(row->VisibleHeartsCount(), 0) << "no heart at zero health";
}

// A heart gained (a heart chest): the row flashes with one more full heart, the hearts shown
// centred again for the new count, and it hides on the same 1.3 s timer.
TEST_F(HeartsTest, AHeartGainedShowsOneMoreCentredHeartOnTheRow) {
  player->SetHealth(1);
  HeartsUI* row;
  {
    Construction c;
    row = CreateObject("Row")->AddComponent<HeartsUI>();
    row->Player = player;
    row->heartbreakUiTemplate = {"Heartbreak"};
    row->OnHealthChangedHandlerActive = true;
  }
  tw->Step();
  ASSERT_EQ(row->heartbreaks.size(), 3u);
  ASSERT_EQ(row->VisibleHeartsCount(), 1);
  player->SetHealth(2);
  EXPECT_TRUE(row->heartbreaks[0]->gameObject().activeSelf()) << "the row flashes";
  EXPECT_EQ(row->VisibleHeartsCount(), 2);
  EXPECT_TRUE(row->heartbreaks[0]->IsVisible() && row->heartbreaks[1]->IsVisible());
  EXPECT_FALSE(row->heartbreaks[2]->IsVisible());
  // Heart i of n stands at (i - (n - 1) / 2) * 5, so for two hearts at -2.5 and 2.5; the hidden
  // third is left out of the centring.
  EXPECT_NEAR(row->heartbreaks[0]->transform().localPosition().x, -2.5f, 1e-5f)
      << "two hearts, 5 apart, centred";
  EXPECT_NEAR(row->heartbreaks[1]->transform().localPosition().x, 2.5f, 1e-5f);
  tw->StepSeconds(1.4);
  EXPECT_FALSE(row->heartbreaks[0]->gameObject().activeSelf());
}

}  // namespace
