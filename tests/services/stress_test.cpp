// Native results from four threads at once, repeated and out of order, while the main
// thread drains: every request is rewarded exactly once. Run under the tsan preset too.

#include <atomic>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "src/services/qz_sdk.h"
#include "src/services/sdk/main_thread_queue.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;
using QZ::AdState;

namespace {

class CallbackStress : public ServicesFixture {};

TEST_F(CallbackStress, FourThreadsDuplicatedAndOutOfOrderGrantEveryRewardOnce) {
  constexpr int kRequests = 400;
  std::vector<int> rewards(kRequests, 0);
  std::vector<int> others(kRequests, 0);
  std::vector<std::shared_ptr<Services::NativeResultSink>> proxies;
  for (int i = 0; i < kRequests; ++i) {
    QZ::Sdk::showVideo([&, i](AdState s) { (s == AdState::SUCC ? rewards : others)[i]++; });
    proxies.push_back(bridge->LastProxy());
  }

  std::atomic<int> running{4};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 rng(static_cast<unsigned>(t));
      std::vector<int> order(kRequests);
      for (int i = 0; i < kRequests; ++i) order[i] = i;
      std::shuffle(order.begin(), order.end(), rng);
      for (int i : order) {
        // Every thread reports the whole story of the request, in its own order.
        int story[] = {2, 1, 3, 1, 4, 9};
        std::shuffle(std::begin(story), std::end(story), rng);
        for (int s : story) proxies[i]->OnNativeResult(s);
      }
      running--;
    });
  }
  while (running > 0) tw->Step();
  for (auto& th : threads) th.join();
  tw->Step();

  for (int i = 0; i < kRequests; ++i) {
    ASSERT_EQ(rewards[i], 1) << "request " << i;
    ASSERT_EQ(others[i], 4 * 3) << "request " << i;  // SHOW, CLOSE and CLICK from each thread
  }
  EXPECT_EQ(Services::MainThreadQueue::Shared().Pending(), 0u);
}

TEST_F(CallbackStress, AdSdkNotificationsFromManyThreadsArriveOnTheMainThreadOnly) {
  const auto mainThread = std::this_thread::get_id();
  std::atomic<int> offMain{0};
  int loaded = 0;
  ads->OnRewardedLoaded.Add([&](const std::string&) {
    if (std::this_thread::get_id() != mainThread) offMain++;
    ++loaded;
  });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 250; ++i) ads->Post([](auto& sdk) { sdk.OnRewardedLoaded("unit"); });
    });
  for (int frame = 0; frame < 20; ++frame) tw->Step();
  for (auto& th : threads) th.join();
  tw->Step();
  EXPECT_EQ(loaded, 1000);
  EXPECT_EQ(offMain, 0);

  // A notification queued for an SDK object that is gone is dropped.
  ads->Post([&](auto& sdk) { sdk.OnRewardedLoaded("late"); });
  Services::Sdks::SetAdMediation(nullptr);
  ads.reset();
  tw->Step();
  EXPECT_EQ(loaded, 1000);
}

}  // namespace
