#include "src/economy/chests_repository.h"

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"

namespace Game::Chests {

using Json = nlohmann::ordered_json;

std::string ToJson(const WoodChestsLevelsData& data) {
  Json levels = Json::array();
  for (const WoodChestLevelData& level : data.ChestsLevelsData) {
    Json chests = Json::array();
    for (const WoodChestData& c : level.ChestsData)
      chests.push_back(Json{{"Name", c.Name}, {"IsOpened", c.IsOpened}, {"WithKey", c.WithKey}});
    levels.push_back(Json{{"LevelNum", level.LevelNum}, {"StageNum", level.StageNum}, {"ChestsData", chests}});
  }
  Json root;
  root["ChestsLevelsData"] = levels;
  return root.dump();
}

WoodChestsLevelsData FromJson(std::string_view text) {
  WoodChestsLevelsData out;
  try {
    Json root = Json::parse(text);
    for (const Json& level : root.at("ChestsLevelsData")) {
      WoodChestLevelData l;
      l.LevelNum = level.at("LevelNum").get<int32_t>();
      l.StageNum = level.at("StageNum").get<int32_t>();
      for (const Json& c : level.at("ChestsData"))
        l.ChestsData.push_back({c.at("Name").get<std::string>(), c.at("IsOpened").get<bool>(),
                                c.at("WithKey").get<bool>()});
      out.ChestsLevelsData.push_back(std::move(l));
    }
  } catch (const Json::exception& e) {
    engine::Log::Warn(std::string("settings \"") + ChestsRepository::WoodChestsDataKey +
                      "\": unreadable chest records, starting from empty ones (" + e.what() + ")");
    return {};
  }
  return out;
}

void ChestsRepository::OnCreate() {
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  gameObject().SetParent(nullptr);
  engine::World::Current().DontDestroyOnLoad(&gameObject());
  woodChestLevelsData = LoadChestsData();
}

void ChestsRepository::OnDestroy() {
  if (Instance.Get() == this) Instance = {};
}

void ChestsRepository::OnApplicationFocus(bool focus) {
  if (!focus) SaveChestsData();
}

void ChestsRepository::OnApplicationQuit() { SaveChestsData(); }

WoodChestsLevelsData ChestsRepository::LoadChestsData() const {
  if (!store_.HasKey(WoodChestsDataKey)) return {};
  return FromJson(store_.GetString(WoodChestsDataKey));
}

void ChestsRepository::SaveChestsData() const {
  store_.SetString(WoodChestsDataKey, ToJson(woodChestLevelsData));
  store_.Save();
}

WoodChestLevelData* ChestsRepository::FindLevel(int levelNum, int stageNum) {
  for (auto& l : woodChestLevelsData.ChestsLevelsData)
    if (l.LevelNum == levelNum && l.StageNum == stageNum) return &l;
  return nullptr;
}

const WoodChestLevelData* ChestsRepository::FindLevel(int levelNum, int stageNum) const {
  return const_cast<ChestsRepository*>(this)->FindLevel(levelNum, stageNum);
}

void ChestsRepository::AddOrUpdateChestData(int levelNum, int stageNum, const WoodChestData& data) {
  WoodChestLevelData* level = FindLevel(levelNum, stageNum);
  if (!level) {
    woodChestLevelsData.ChestsLevelsData.push_back({levelNum, stageNum, {data}});
    return;
  }
  for (WoodChestData& c : level->ChestsData) {
    if (c.Name == data.Name) {
      c.IsOpened = data.IsOpened;
      c.WithKey = data.WithKey;
      return;
    }
  }
  level->ChestsData.push_back(data);
}

std::optional<WoodChestData> ChestsRepository::GetChestData(int levelNum, int stageNum,
                                                            std::string_view woodChestName) const {
  const WoodChestLevelData* level = FindLevel(levelNum, stageNum);
  if (!level) return std::nullopt;
  for (const WoodChestData& c : level->ChestsData)
    if (c.Name == woodChestName) return c;
  return std::nullopt;
}

}  // namespace Game::Chests
