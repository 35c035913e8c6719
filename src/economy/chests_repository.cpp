/*
 * Keeps the opened wooden chests in memory and moves them to and from the settings store as JSON.
 * OnCreate loads the records once, AddOrUpdateChestData changes only the copy in memory, and
 * losing focus or quitting writes that copy back whole. Reading tolerates damage: what can be read
 * is kept, and the damaged text is set aside before a later save can replace it.
 */
#include "src/economy/chests_repository.h"

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/stored_json.h"
#include "engine/scene/scene_object.h"

namespace Game::Chests {

using Json = engine::stored::Json;

std::string ToJson(const WoodChestsLevelsData& data) {
  Json levels = Json::array();
  // Both lists start as explicit arrays, because a default Json is null: a level without chests
  // must be written as [] or FromJson would reject it as not a list.
  for (const WoodChestLevelData& level : data.ChestsLevelsData) {
    Json chests = Json::array();
    for (const WoodChestData& c : level.ChestsData)
      chests.push_back(Json{{"Name", c.Name}, {"IsOpened", c.IsOpened}, {"WithKey", c.WithKey}});
    levels.push_back(
        Json{{"LevelNum", level.LevelNum}, {"StageNum", level.StageNum}, {"ChestsData", chests}});
  }
  Json root;
  root["ChestsLevelsData"] = levels;
  return root.dump();
}

WoodChestsLevelsData FromJson(std::string_view text, bool* damaged) {
  namespace st = engine::stored;
  WoodChestsLevelsData out;
  int skipped = 0;
  // With exceptions turned off, malformed text yields a discarded value. That is not an object, so
  // it counts as one skipped part and gives an empty result.
  st::Json root = st::Json::parse(text, nullptr, false);
  const st::Json* levels = nullptr;
  if (root.is_object() && root.contains("ChestsLevelsData") && root["ChestsLevelsData"].is_array())
    levels = &root["ChestsLevelsData"];
  else
    ++skipped;
  // One unreadable record costs that record, not the others.
  for (const st::Json& level : levels ? *levels : st::Json::array()) {
    // A bad level number, stage number or list costs the whole level, while a bad chest costs only
    // itself. With three chests of which one has an unreadable Name, the level keeps two and
    // skipped rises by 1.
    try {
      WoodChestLevelData l;
      l.LevelNum = st::Int32(st::Field(level, "LevelNum"));
      l.StageNum = st::Int32(st::Field(level, "StageNum"));
      const st::Json& chests = st::Field(level, "ChestsData");
      if (!chests.is_array()) throw st::BadValue("ChestsData is not a list");
      for (const st::Json& c : chests) {
        try {
          l.ChestsData.push_back({st::String(st::Field(c, "Name")),
                                  st::Bool(st::Field(c, "IsOpened")),
                                  st::Bool(st::Field(c, "WithKey"))});
        } catch (const std::exception&) {
          ++skipped;
        }
      }
      // Reached even when none of the chests could be read, so the level may be kept with an empty
      // list.
      out.ChestsLevelsData.push_back(std::move(l));
    } catch (const std::exception&) {
      ++skipped;
    }
  }
  if (skipped > 0)
    engine::Log::Warn(std::string("settings \"") + ChestsRepository::WoodChestsDataKey +
                      "\": skipped " + std::to_string(skipped) + " unreadable chest record(s)");
  if (damaged) *damaged = skipped > 0;
  return out;
}

// Only the component that wins the claim goes on to load; it leaves its parent first, so that it
// stands as a root object when it is marked to survive scene loads.
void ChestsRepository::OnCreate() {
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  gameObject().SetParent(nullptr);
  engine::World::Current().DontDestroyOnLoad(&gameObject());
  woodChestLevelsData = LoadChestsData();
}

void ChestsRepository::OnDestroy() {
  // The comparison keeps an instance that lost the claim from clearing the reference to the one in
  // use.
  if (Instance.Get() == this) Instance = {};
}

void ChestsRepository::OnApplicationFocus(bool focus) {
  if (!focus) SaveChestsData();
}

void ChestsRepository::OnApplicationQuit() { SaveChestsData(); }

// Leaves the records in memory alone; OnCreate assigns the result. An absent key is a normal first
// run and gives empty records without a damage report.
WoodChestsLevelsData ChestsRepository::LoadChestsData() const {
  if (!store_.HasKey(WoodChestsDataKey)) return {};
  const std::string text = store_.GetString(WoodChestsDataKey);
  bool damaged = false;
  WoodChestsLevelsData data = FromJson(text, &damaged);
  // The records are written back whole when the game leaves: the damaged text is kept first.
  if (damaged) engine::stored::KeepDamagedValue(store_, WoodChestsDataKey, text);
  return data;
}

void ChestsRepository::SaveChestsData() const {
  store_.SetString(WoodChestsDataKey, ToJson(woodChestLevelsData));
  store_.Save();
}

// The pointer goes into the vector and is good only until a level is added.
WoodChestLevelData* ChestsRepository::FindLevel(int levelNum, int stageNum) {
  for (auto& l : woodChestLevelsData.ChestsLevelsData)
    if (l.LevelNum == levelNum && l.StageNum == stageNum) return &l;
  return nullptr;
}

const WoodChestLevelData* ChestsRepository::FindLevel(int levelNum, int stageNum) const {
  // Casting const away is sound here because the other overload only searches.
  return const_cast<ChestsRepository*>(this)->FindLevel(levelNum, stageNum);
}

void ChestsRepository::AddOrUpdateChestData(int levelNum, int stageNum, const WoodChestData& data) {
  WoodChestLevelData* level = FindLevel(levelNum, stageNum);
  if (!level) {
    // The first chest recorded for a level and stage creates their entry, already holding that
    // chest.
    woodChestLevelsData.ChestsLevelsData.push_back({levelNum, stageNum, {data}});
    return;
  }
  for (WoodChestData& c : level->ChestsData) {
    // The name identifies a chest within its level and stage, so recording the same name again
    // overwrites both flags instead of adding a duplicate.
    if (c.Name == data.Name) {
      c.IsOpened = data.IsOpened;
      c.WithKey = data.WithKey;
      return;
    }
  }
  level->ChestsData.push_back(data);
}

// Returns a copy, which later updates do not affect. No value means the chest was never recorded,
// whether its level or only its name is absent.
std::optional<WoodChestData> ChestsRepository::GetChestData(int levelNum, int stageNum,
                                                            std::string_view woodChestName) const {
  const WoodChestLevelData* level = FindLevel(levelNum, stageNum);
  if (!level) return std::nullopt;
  for (const WoodChestData& c : level->ChestsData)
    if (c.Name == woodChestName) return c;
  return std::nullopt;
}

}  // namespace Game::Chests
