#pragma once
// The difficulty: one index into authored configurations ordered from easiest to hardest.
// A won stage or level moves it up, a lost level down; enemies read the configuration when
// they are set up.

#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/scene/component.h"

namespace engine {
class SettingsStore;
class ContentNode;
}  // namespace engine

struct DifficultyConfig {
  float AttackSpeed = 1;                // seconds an enemy's attack charges: shorter is harder
  engine::Vec2 StartAttackDelay{1, 2};  // (min, max) seconds before an enemy's first attack
  float AttackCancellationRadius = 3;
};

// The configurations of a content document ({"DifficultyConfigs": [...]}), easiest first.
// Throws engine::ContentError naming the file and the path of the first fault.
std::vector<DifficultyConfig> ParseDifficultyConfigs(const engine::ContentNode& root);
// The shipped configurations, content/difficulty.json.
std::vector<DifficultyConfig> LoadShippedDifficultyConfigs();

// Lives for the whole run, across scene changes.
class DifficultyRepository : public engine::Component {
 public:
  // The store the repository reads and writes; it outlives the repository.
  explicit DifficultyRepository(engine::SettingsStore& store) : store_(store) {}

  static constexpr const char* CurrentDifficultyConfigKey = "diffconf";

  static engine::Ref<DifficultyRepository> Instance() { return instance_; }

  // Scene data.
  std::vector<DifficultyConfig> DifficultyConfigs;

  // The stored index (0 when none is stored).
  int CurrentDifficultyConfig() const;
  // Stores the value clamped to the configurations and saves at once.
  void SetCurrentDifficultyConfig(int value);
  const DifficultyConfig& GetCurrentDifficultyConfig() const;

  void OnCreate() override;
  void OnDestroy() override;

 private:
  static inline engine::Ref<DifficultyRepository> instance_;
  engine::SettingsStore& store_;
};
