/*
 * Turns the authored difficulty list into checked configurations and keeps the player's place in
 * it. Parsing rejects bad values up front, so later readers need not test them. The repository
 * component survives scene changes and stores only an index, which is clamped both when written
 * and when used to pick a configuration.
 */
#include "src/stage/difficulty.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/platform/content.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

using namespace engine;

std::vector<DifficultyConfig> ParseDifficultyConfigs(const ContentNode& root) {
  std::vector<DifficultyConfig> out;
  std::vector<ContentNode> entries = root.Array("DifficultyConfigs");
  if (entries.empty()) root.Fail("DifficultyConfigs", "at least one configuration is needed");
  for (const ContentNode& e : entries) {
    DifficultyConfig c{.AttackSpeed = e.Float("AttackSpeed"),
                       .StartAttackDelay = e.Vector2("StartAttackDelay"),
                       .AttackCancellationRadius = e.Float("AttackCancellationRadius")};
    if (c.AttackSpeed <= 0) e.Fail("AttackSpeed", "must be above 0");
    if (c.StartAttackDelay.x < 0 || c.StartAttackDelay.x > c.StartAttackDelay.y)
      e.Fail("StartAttackDelay", "must be [min, max] with 0 <= min <= max");
    if (c.AttackCancellationRadius < 0) e.Fail("AttackCancellationRadius", "must not be negative");
    out.push_back(c);
  }
  return out;
}

std::vector<DifficultyConfig> LoadShippedDifficultyConfigs() {
  return ParseDifficultyConfigs(ContentDocument::Load(Content::File("difficulty.json")).Root());
}

void DifficultyRepository::OnCreate() {
  if (!ClaimSingleInstance(this, instance_)) return;
  // Detached from its parent first, so that the object kept across scene loads is a root and does
  // not depend on a parent that goes away.
  gameObject().SetParent(nullptr);
  DontDestroyOnLoad(&gameObject());
}

void DifficultyRepository::OnDestroy() {
  // A rejected duplicate is destroyed too, and must not clear the reference to the real instance.
  if (instance_.Get() == this) instance_ = nullptr;
}

int DifficultyRepository::CurrentDifficultyConfig() const {
  return store_.GetInt(CurrentDifficultyConfigKey, 0);
}

void DifficultyRepository::SetCurrentDifficultyConfig(int value) {
  // With three configurations, 5 is stored as 2 and -1 as 0. The max keeps the upper bound at 0
  // for an empty list, as std::clamp needs low <= high.
  int last = std::max(0, static_cast<int>(DifficultyConfigs.size()) - 1);
  store_.SetInt(CurrentDifficultyConfigKey, std::clamp(value, 0, last));
  store_.Save();
}

const DifficultyConfig& DifficultyRepository::GetCurrentDifficultyConfig() const {
  static const DifficultyConfig fallback;
  if (DifficultyConfigs.empty()) {
    Log::Error("DifficultyRepository has no configurations; using the default one");
    return fallback;
  }
  // Clamped again because the stored index may come from a run with a longer list.
  int i = std::clamp(CurrentDifficultyConfig(), 0, static_cast<int>(DifficultyConfigs.size()) - 1);
  return DifficultyConfigs[static_cast<size_t>(i)];
}
