#pragma once
// A stand-in for the publisher's Android SDK (--simulate-ads succeed|close|fail), so that
// every rewarded path of the game can be played and tested on the desktop. A requested
// video plays as a full-screen stand-in for a few seconds of the frame clock and answers
// SHOW and then SUCC (succeed), SHOW and then CLOSE (close, or its close control), or
// ERROR at once (fail). The store channel is "none", so the channel-bound advert kinds
// keep their off-channel behaviour.

#include <memory>
#include <string>
#include <vector>

#include "src/services/sdk/ad_simulation.h"
#include "src/services/sdk/publisher_bridge.h"

namespace Services {

class SimulatedPublisherBridge : public IPublisherBridge {
 public:
  explicit SimulatedPublisherBridge(AdSimulationMode mode, float videoSeconds = 2.0f,
                                    std::shared_ptr<IStandInPresenter> presenter = {});
  ~SimulatedPublisherBridge() override;

  bool IsAndroid() const override { return true; }
  void CallStatic(const std::string& className, const std::string& method,
                  const BridgeArgs& args) override;
  int32_t CallStaticInt(const std::string& className, const std::string& method,
                        const BridgeArgs& args) override;
  std::string CallStaticString(const std::string& className, const std::string& method,
                               const BridgeArgs& args) override;

  // Advances a playing video (main thread, once a frame).
  void Tick(float realSeconds);
  // The stand-in's close control.
  void CloseStandIn();
  bool isPlaying() const { return static_cast<bool>(playing_); }

 private:
  void Finish(int adState);

  AdSimulationMode mode_;
  float videoSeconds_;
  std::shared_ptr<IStandInPresenter> presenter_;
  std::shared_ptr<NativeResultSink> playing_;
  float timer_ = 0;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Services
