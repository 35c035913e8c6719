/*
 * Turns game and advert facts into named events with formatted parameters and passes them to the
 * analytics SDK. Each event method fills a parameter set and calls Send, which reports it and
 * flushes the SDK's buffer. The advert events share the member eventParams, so each must clear it
 * after sending, or its values would leak into the next event; the other events use a local set.
 */
#include "src/services/analytics_manager.h"

#include <cmath>
#include <limits>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/services/sdk/sdks.h"

void AnalyticsManager::OnCreate() {
  // A duplicate stops here and isn't kept across scene loads.
  if (!engine::ClaimSingleInstance(this, Instance)) return;
  gameObject().SetParent(nullptr);
  engine::DontDestroyOnLoad(&gameObject());
}

void AnalyticsManager::OnDestroy() {
  // The test keeps a destroyed duplicate from clearing the live manager.
  if (Instance == this) Instance = nullptr;
}

std::string AnalyticsManager::LevelText(int level, int stage) {
  // Text, not a decimal number: level 3, stage 10 gives "3.10", distinct from stage 1's "3.1".
  return std::to_string(level) + "." + std::to_string(stage);
}

int AnalyticsManager::RoundToInt(float seconds) {
  // NaN and infinity become 0, as they have no integer value.
  if (!std::isfinite(seconds)) return 0;
  double r = std::nearbyint(static_cast<double>(seconds));  // the default mode: halves to even
  // Clamped first, because converting an out-of-range double to int is undefined: 3e9 seconds
  // gives 2147483647.
  if (r >= static_cast<double>(std::numeric_limits<int>::max()))
    return std::numeric_limits<int>::max();
  if (r <= static_cast<double>(std::numeric_limits<int>::min()))
    return std::numeric_limits<int>::min();
  return static_cast<int>(r);
}

void AnalyticsManager::Send(const std::string& name, const Services::AnalyticsParams& params) {
  auto& sdk = Services::Sdks::Analytics();
  sdk.ReportEvent(name, params);
  // Sent at once rather than left in the buffer, so a run that ends soon after loses less.
  sdk.SendBuffer();
}

void AnalyticsManager::Event_LevelFinish(const std::string& result, int numLevel, int numStage,
                                         int location, int config, int aliveEnemies, int health,
                                         float time, int loseCountHp, int pickHp) {
  Services::AnalyticsParams params;
  params.Set("level", LevelText(numLevel, numStage));
  params.Set("location", location);
  // Sent as whole seconds: 12.5 is reported as 12 and 13.5 as 14.
  params.Set("time", RoundToInt(time));
  params.Set("result", result);
  params.Set("config", config);
  params.Set("NonKillEnemy", aliveEnemies);
  params.Set("Balance_hp", health);
  params.Set("Lose_count_hp", loseCountHp);
  params.Set("Pick_hp", pickHp);
  Send(LevelFinishEventName, params);
}

void AnalyticsManager::Event_BPSkin(int level, int stage, int idSkin, int idWeapon) {
  Services::AnalyticsParams params;
  params.Set("level", LevelText(level, stage));
  params.Set("idSkin", idSkin);
  params.Set("idWeapon", idWeapon);
  Send("BP_Skin", params);
}

void AnalyticsManager::Event_VideoAdsAvailable(const std::string& ad_type,
                                               const std::string& placement,
                                               const std::string& result, bool connection) {
  eventParams.Set("ad_type", ad_type);
  eventParams.Set("placement", placement);
  eventParams.Set("result", result);
  // Sent as the text "True" or "False", unlike the watch event below, which uses "1" and "0".
  eventParams.Set("connection", connection ? "True" : "False");
  Send("video_ads_available", eventParams);
  eventParams.Clear();
}

void AnalyticsManager::Event_VideoAdsStarted(const std::string& ad_type,
                                             const std::string& placement,
                                             const std::string& result, bool connection) {
  eventParams.Set("ad_type", ad_type);
  eventParams.Set("placement", placement);
  eventParams.Set("result", result);
  eventParams.Set("connection", connection ? "True" : "False");
  Send("video_ads_started", eventParams);
  // Without this, a later watch event that omits its placement would carry this one.
  eventParams.Clear();
}

void AnalyticsManager::Event_VideoAdsWatch(const std::optional<std::string>& ad_type,
                                           const std::optional<std::string>& placement,
                                           const std::optional<std::string>& result,
                                           std::optional<bool> connection) {
  // Absent values aren't set at all, so a banner's event holds only ad_type and result.
  if (ad_type) eventParams.Set("ad_type", *ad_type);
  if (placement) eventParams.Set("placement", *placement);
  if (result) eventParams.Set("result", *result);
  if (connection) eventParams.Set("connection", *connection ? "1" : "0");
  Send("video_ads_watch", eventParams);
  eventParams.Clear();
}
