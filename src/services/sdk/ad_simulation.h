#pragma once
// How the desktop stand-ins for the advert SDKs behave (--simulate-ads), and the seam
// through which they show their full-screen stand-in advert.

#include <functional>
#include <optional>
#include <string_view>

namespace Services {

// Off: the mediation stand-in works and the publisher bridge answers as "not Android".
// Succeed / Close / Fail: a simulated publisher bridge stands in for the Android one; its
// videos end with a reward, are closed before the reward, or fail at once. The mediation
// stand-in follows the same mode (Fail: every load fails). FailDisplay: adverts load but
// fail to display.
enum class AdSimulationMode { Off, Succeed, Close, Fail, FailDisplay };

std::optional<AdSimulationMode> ParseAdSimulationMode(std::string_view text);
std::string_view ToString(AdSimulationMode mode);

// Shows the stand-in advert over the game. `onClose` is the stand-in's close control.
class IStandInPresenter {
 public:
  virtual ~IStandInPresenter() = default;
  virtual void Show(std::string_view kind, std::function<void()> onClose) = 0;
  virtual void Hide() = 0;
};

}  // namespace Services
