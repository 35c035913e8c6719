/*
 * Answers the game's native calls with a pretend video that runs on a timer. CallStatic takes the
 * callback proxy from the last argument and keeps it in playing_, which also serves as the "video
 * running" flag. Tick counts the time down, and both Tick and the close control end the video
 * through Finish. Results are called directly, so SHOW or ERROR reaches the proxy before
 * CallStatic returns.
 */
#include "src/services/sdk/simulated_publisher_bridge.h"

#include <utility>

namespace Services {
namespace {
// The native SDK's result codes.
constexpr int kError = 0, kSucc = 1, kShow = 2, kClose = 3;

std::shared_ptr<NativeResultSink> LastProxy(const BridgeArgs& args) {
  if (args.empty()) return nullptr;
  if (const auto* p = std::get_if<std::shared_ptr<NativeResultSink>>(&args.back())) return *p;
  return nullptr;
}
}  // namespace

SimulatedPublisherBridge::SimulatedPublisherBridge(AdSimulationMode mode, float videoSeconds,
                                                   std::shared_ptr<IStandInPresenter> presenter)
    : mode_(mode), videoSeconds_(videoSeconds), presenter_(std::move(presenter)) {}

SimulatedPublisherBridge::~SimulatedPublisherBridge() {
  *alive_ = false;
  if (playing_ && presenter_) presenter_->Hide();
}

void SimulatedPublisherBridge::CallStatic(const std::string&, const std::string& method,
                                          const BridgeArgs& args) {
  auto proxy = LastProxy(args);
  if (!proxy) return;  // the hide calls and the pages: nothing to show on the desktop
  // Every call that brings a proxy gets an answer: another method, a failing mode or a second
  // video during the first all give kError, and the running video is left alone.
  if (method != "showVideo" || mode_ == AdSimulationMode::Fail ||
      mode_ == AdSimulationMode::FailDisplay || playing_) {
    proxy->OnNativeResult(kError);
    return;
  }
  playing_ = std::move(proxy);
  timer_ = videoSeconds_;
  if (presenter_) {
    std::weak_ptr<bool> alive = alive_;
    presenter_->Show("video", [this, alive] {
      if (auto a = alive.lock(); a && *a) CloseStandIn();
    });
  }
  playing_->OnNativeResult(kShow);
}

int32_t SimulatedPublisherBridge::CallStaticInt(const std::string&, const std::string&,
                                                const BridgeArgs&) {
  return 0;  // getChannel: no store channel
}

std::string SimulatedPublisherBridge::CallStaticString(const std::string&,
                                                       const std::string& method,
                                                       const BridgeArgs&) {
  if (method == "getRemoteData") return "0";
  return {};  // no service address; the screen keeps its own size
}

void SimulatedPublisherBridge::Finish(int adState) {
  auto proxy = std::exchange(playing_, nullptr);
  if (presenter_) presenter_->Hide();
  if (proxy) proxy->OnNativeResult(adState);
}

void SimulatedPublisherBridge::Tick(float realSeconds) {
  if (!playing_) return;
  timer_ -= realSeconds;
  // With 2 seconds of video and ticks of 0.5, the fourth tick ends it. Close mode also runs the
  // full length, then reports kClose.
  if (timer_ <= 0) Finish(mode_ == AdSimulationMode::Close ? kClose : kSucc);
}

void SimulatedPublisherBridge::CloseStandIn() {
  if (playing_) Finish(kClose);
}

}  // namespace Services
