#pragma once
// The catalogue of analytics events: the only place that names them, fixes their
// parameters and formats the values. Each operation reports one event and asks the SDK
// to send it at once. One manager lives for the whole run.

#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/component.h"

#include "src/services/sdk/analytics_sdk.h"

class AnalyticsManager : public engine::Component {
 public:
  static inline engine::Ref<AnalyticsManager> Instance;
  static inline const std::string LevelFinishEventName = "level_finish";

  void OnCreate() override;
  void OnDestroy() override;

  void Event_LevelFinish(const std::string& result, int numLevel, int numStage, int location,
                         int config, int aliveEnemies, int health, float time, int loseCountHp,
                         int pickHp);
  void Event_BPSkin(int level, int stage, int idSkin, int idWeapon);
  void Event_VideoAdsAvailable(const std::string& ad_type, const std::string& placement,
                               const std::string& result, bool connection);
  void Event_VideoAdsStarted(const std::string& ad_type, const std::string& placement,
                             const std::string& result, bool connection);
  // A parameter without a value is left out of the event.
  void Event_VideoAdsWatch(const std::optional<std::string>& ad_type,
                           const std::optional<std::string>& placement,
                           const std::optional<std::string>& result,
                           std::optional<bool> connection);

  // "3.5" for level 3, stage 5.
  static std::string LevelText(int level, int stage);
  // Seconds rounded to the nearest integer, halves to the even neighbour (12.5 gives 12).
  static int RoundToInt(float seconds);

 private:
  void Send(const std::string& name, const Services::AnalyticsParams& params);

  Services::AnalyticsParams eventParams;
};
