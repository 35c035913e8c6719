/*
 * Converts the advert simulation mode to and from its text. Matching is exact and case-sensitive,
 * and unknown text gives an empty optional, which leaves the fallback to the caller.
 */
#include "src/services/sdk/ad_simulation.h"

namespace Services {

std::optional<AdSimulationMode> ParseAdSimulationMode(std::string_view text) {
  // Both spellings give Off, but ToString writes it back as "off".
  if (text == "off" || text == "none") return AdSimulationMode::Off;
  if (text == "succeed") return AdSimulationMode::Succeed;
  if (text == "close") return AdSimulationMode::Close;
  if (text == "fail") return AdSimulationMode::Fail;
  if (text == "fail-display") return AdSimulationMode::FailDisplay;
  return std::nullopt;
}

std::string_view ToString(AdSimulationMode mode) {
  switch (mode) {
    case AdSimulationMode::Off:
      return "off";
    case AdSimulationMode::Succeed:
      return "succeed";
    case AdSimulationMode::Close:
      return "close";
    case AdSimulationMode::Fail:
      return "fail";
    case AdSimulationMode::FailDisplay:
      return "fail-display";
  }
  return "off";
}

}  // namespace Services
