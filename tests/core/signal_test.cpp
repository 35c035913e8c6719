/*
 * Checks how a Signal stores and calls handlers: in the order they were added, from the chain as
 * it stood when the raise began. Lambdas are removed through the Connection that Add returns,
 * member handlers by the same object and method pair. A handler whose component is gone is skipped
 * but still counted.
 */
#include "engine/core/signal.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/world.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {
struct Listener : Component {
  std::vector<std::string>* log = nullptr;
  std::string id;
  void OnValue(int v) { log->push_back(id + std::to_string(v)); }
};
}  // namespace

TEST(Signal, CallsInSubscriptionOrderAndSkipsWhenEmpty) {
  Signal<int> sig;
  EXPECT_TRUE(sig.Empty());
  std::vector<int> order;
  sig.Add([&](int v) { order.push_back(v * 1); });
  sig.Add([&](int v) { order.push_back(v * 10); });
  sig(2);
  EXPECT_EQ(order, (std::vector<int>{2, 20}));
}

TEST(Signal, RaiseWorksOnTheChainItStartedWith) {
  Signal<> sig;
  std::vector<std::string> log;
  Connection second;
  Signal<>::Fn late = [&] { log.push_back("late"); };
  sig.Add([&] {
    log.push_back("first");
    sig.Remove(second);  // removed during the raise: still called this time
    sig.Add(late);       // added during the raise: not called this time
  });
  // Assigned before the raise; the first handler captured it by reference, so it reads the live
  // connection when it runs.
  second = sig.Add([&] { log.push_back("second"); });
  sig();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  log.clear();
  sig();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "late"}));
  // The chain is now first, late, late: the second raise added late once more.
  EXPECT_EQ(sig.Count(), 3u);
}

TEST(Signal, MemberHandlerRemovedBySamePairAndSkippedOnceDestroyed) {
  TestWorld tw;
  std::vector<std::string> log;
  auto* a = CreateObject("a")->AddComponent<Listener>();
  auto* b = CreateObject("b")->AddComponent<Listener>();
  a->log = b->log = &log;
  a->id = "a";
  b->id = "b";
  Signal<int> sig;
  sig.Add(a, &Listener::OnValue);
  sig.Add(b, &Listener::OnValue);
  sig.Add(a, &Listener::OnValue);
  sig.Remove(a, &Listener::OnValue);  // removes the last (a) subscription only
  sig(1);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "b1"}));
  log.clear();
  Destroy(&b->gameObject());
  tw.Step();  // reaped
  sig(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a2"}));
  // Three added less one removed; b still counts.
  EXPECT_EQ(sig.Count(), 2u) << "a forgotten handler stays but is never called";
}
