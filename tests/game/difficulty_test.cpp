// The difficulty index: clamped, persisted, and set from the developer field.

#include "src/stage/difficulty.h"

#include <gtest/gtest.h>

#include "engine/platform/content.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/world.h"
#include "engine/testing/test_world.h"
#include "engine/ui/button.h"

#include "src/game/scene_load.h"

using namespace engine;

namespace {

// Builds a repository over the preference store, placed under a parent so that a test can see it
// detach. The configurations keep their default values: with this helper just their number
// matters, as it sets the upper clamp.
DifficultyRepository* MakeRepository(int configs) {
  Construction build;
  SceneObject* parent = CreateObject("Services");
  auto* d = CreateObject("Difficulty", parent)
                ->AddComponent<DifficultyRepository>(engine::Prefs::Store());
  d->DifficultyConfigs.resize(static_cast<size_t>(configs));
  return d;
}

TEST(Difficulty, IndexIsClampedPersistedAndStartsAtZero) {
  TestWorld tw;
  DifficultyRepository* d = MakeRepository(4);
  EXPECT_EQ(d->CurrentDifficultyConfig(), 0);
  d->SetCurrentDifficultyConfig(-1);
  EXPECT_EQ(d->CurrentDifficultyConfig(), 0);
  // Four configurations give indices 0 to 3, so 9 is held at 3, just as -1 was held at 0.
  d->SetCurrentDifficultyConfig(9);
  EXPECT_EQ(d->CurrentDifficultyConfig(), 3);
  EXPECT_EQ(&d->GetCurrentDifficultyConfig(), &d->DifficultyConfigs[3]);
  tw.Relaunch();
  EXPECT_EQ(Prefs::GetInt(DifficultyRepository::CurrentDifficultyConfigKey), 3) << "saved at once";
}

TEST(Difficulty, OneRepositoryLivesAcrossSceneChanges) {
  TestWorld tw;
  tw.world().AddSceneToBuild("A", [](Scene&) { MakeRepository(2); });
  tw.world().AddSceneToBuild("B", [](Scene&) { MakeRepository(5); });
  tw.world().LoadSceneNow(0);
  Ref<DifficultyRepository> first = DifficultyRepository::Instance();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->gameObject().parent(), nullptr) << "detached from its parent";
  // Scene B builds a repository of its own with five configurations. The size tells the two apart:
  // 2 below means the one from scene A is still the instance.
  tw.world().LoadSceneNow(1);
  tw.Step();
  EXPECT_EQ(DifficultyRepository::Instance(), first);
  EXPECT_EQ(first->DifficultyConfigs.size(), 2u);
  EXPECT_EQ(tw.world().FindObjectsOfType<DifficultyRepository>().size(), 1u);
}

TEST(Difficulty, DeveloperFieldTakesTheShownNumber) {
  TestWorld tw;
  DifficultyRepository* d = MakeRepository(5);
  SceneObject* panel = CreateObject("Dev");
  auto* field = panel->AddComponent<ChangeDifficulty>();
  field->set = CreateObject("Set", panel)->AddComponent<ui::Button>();
  tw.Step();
  struct Case {
    const char* typed;
    int index;
  };
  // The cases share one repository and run in order, so a refused text must leave the index of the
  // case before it. "3" gives index 2, which "abc" and the empty text keep; " 5 " gives 4 despite
  // its spaces; "1" gives 0, which "2.5" keeps.
  for (Case c :
       {Case{"3", 2}, Case{"abc", 2}, Case{"", 2}, Case{" 5 ", 4}, Case{"1", 0}, Case{"2.5", 0}}) {
    field->difficultyInputField = c.typed;
    field->set->Press();
    EXPECT_EQ(d->CurrentDifficultyConfig(), c.index) << "typed \"" << c.typed << "\"";
  }
}

TEST(Difficulty, ShippedConfigurationsRunFromEasiestToHardest) {
  std::vector<DifficultyConfig> configs = LoadShippedDifficultyConfigs();
  ASSERT_GE(configs.size(), 2u);
  for (size_t i = 1; i < configs.size(); ++i) {
    // The attack speed is the seconds an attack charges: a harder configuration charges faster.
    EXPECT_LE(configs[i].AttackSpeed, configs[i - 1].AttackSpeed) << i;
    // Equal neighbours pass, and just the first number of the delay is compared; the second may go
    // either way between configurations.
    EXPECT_LE(configs[i].StartAttackDelay.x, configs[i - 1].StartAttackDelay.x) << i;
  }
}

TEST(Difficulty, BadConfigurationsNameTheFileAndTheField) {
  struct Case {
    const char* json;
    const char* path;
  };
  // Three refusals: an empty list, a delay whose first number is above its second (2, then 1), and
  // text where a number belongs. The path must name the list itself or the exact field of entry 0.
  for (Case c : {Case{R"({"DifficultyConfigs": []})", "$.DifficultyConfigs"},
                 Case{R"({"DifficultyConfigs": [{"AttackSpeed": 1, "StartAttackDelay": [2, 1],
                        "AttackCancellationRadius": 1}]})",
                      "$.DifficultyConfigs[0].StartAttackDelay"},
                 Case{R"({"DifficultyConfigs": [{"AttackSpeed": "fast", "StartAttackDelay": [1, 2],
                        "AttackCancellationRadius": 1}]})",
                      "$.DifficultyConfigs[0].AttackSpeed"}}) {
    try {
      ParseDifficultyConfigs(ContentDocument::Parse(c.json, "difficulty.json").Root());
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << c.json;
    } catch (const ContentError& e) {
      EXPECT_EQ(e.file(), "difficulty.json");
      EXPECT_EQ(e.jsonPath(), c.path);
    }
  }
}

}  // namespace
