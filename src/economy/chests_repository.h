#pragma once
// The record of which wooden chests were opened, per level and stage, and whether they held
// the key. Lives for the whole run; kept in memory and written to the settings store as
// compact JSON only when the application loses focus or quits.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.h"

namespace engine {
class SettingsStore;
}
#include "engine/scene/world.h"

namespace Game::Chests {

struct WoodChestData {
  std::string Name;
  bool IsOpened = false;
  bool WithKey = false;
  bool operator==(const WoodChestData&) const = default;
};

struct WoodChestLevelData {
  int32_t LevelNum = 0;
  int32_t StageNum = 0;
  std::vector<WoodChestData> ChestsData;
};

struct WoodChestsLevelsData {
  std::vector<WoodChestLevelData> ChestsLevelsData;
};

// The stored text: {"ChestsLevelsData":[{"LevelNum":1,"StageNum":0,"ChestsData":[{"Name":..,
// "IsOpened":..,"WithKey":..}]}]}, members in exactly this order, no whitespace.
std::string ToJson(const WoodChestsLevelsData& data);
// The readable records of the text (a log line names the key when some are not);
// `damaged` tells whether any part could not be read.
WoodChestsLevelsData FromJson(std::string_view text, bool* damaged = nullptr);

class ChestsRepository : public engine::Component {
 public:
  // The store the repository reads and writes; it outlives the repository.
  explicit ChestsRepository(engine::SettingsStore& store) : store_(store) {}

  static inline engine::Ref<ChestsRepository> Instance;
  static constexpr const char* WoodChestsDataKey = "chestsdata";

  void AddOrUpdateChestData(int levelNum, int stageNum, const WoodChestData& data);
  std::optional<WoodChestData> GetChestData(int levelNum, int stageNum,
                                            std::string_view woodChestName) const;
  WoodChestsLevelsData LoadChestsData() const;
  void SaveChestsData() const;

  const WoodChestsLevelsData& records() const { return woodChestLevelsData; }

  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focus) override;
  void OnApplicationQuit() override;

 private:
  WoodChestLevelData* FindLevel(int levelNum, int stageNum);
  const WoodChestLevelData* FindLevel(int levelNum, int stageNum) const;

  WoodChestsLevelsData woodChestLevelsData;
  engine::SettingsStore& store_;
};

}  // namespace Game::Chests
