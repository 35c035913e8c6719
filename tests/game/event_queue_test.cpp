// The event queue: events start when queued, run once per frame and leave it only through
// their end notification or an explicit removal.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "src/game/game_handler.h"
#include "src/stage/event_game.h"

namespace {

using Queue = GameHandler::GameEventHandler;

struct ScriptedEvent : EventGame {
  std::string id;
  std::vector<std::string>* log;
  std::function<void(ScriptedEvent&)> onUpdate;
  ScriptedEvent(std::string i, std::vector<std::string>* l) : id(std::move(i)), log(l) {}
  void StartEvent() override { log->push_back(id + ":start"); }
  void Update() override {
    log->push_back(id + ":update");
    if (onUpdate) onUpdate(*this);
  }
  void End() override { log->push_back(id + ":end"); }
};

struct QueueTest : ::testing::Test {
  Queue queue;
  std::vector<std::string> log;
  std::shared_ptr<ScriptedEvent> Make(const std::string& id) {
    return std::make_shared<ScriptedEvent>(id, &log);
  }
  // Queued with the queue's removal on its end notification, as completion events are.
  std::shared_ptr<ScriptedEvent> AddEnding(const std::string& id) {
    auto e = Make(id);
    queue.AddEvent(e);
    e->EndEvent.Add(&queue, &Queue::RemoveEvent);
    return e;
  }
};

TEST_F(QueueTest, AddingStartsTheEventAtOnceAndAnEmptyQueueDoesNothing) {
  queue.Update();
  EXPECT_TRUE(log.empty());
  queue.AddEvent(Make("a"));
  EXPECT_EQ(log, (std::vector<std::string>{"a:start"}));
}

TEST_F(QueueTest, EventEndingDuringThePassIsRemovedBeforeItsEndAndTheNextWaitsAFrame) {
  auto a = AddEnding("a");
  a->onUpdate = [this](ScriptedEvent& self) {
    self.CallEndEvent();
    // The removal has happened by the time End runs.
    log.push_back("queued:" + std::to_string(queue.events().size()));
  };
  AddEnding("b");
  AddEnding("c");
  log.clear();
  queue.Update();
  // a was at 0 and ended; b slid into its place and is skipped this pass; c ran.
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "a:end", "queued:2", "c:update"}));
  log.clear();
  queue.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"b:update", "c:update"}));
}

TEST_F(QueueTest, EventWithoutEndSubscriberStaysAndItsEndDoesNotRun) {
  auto a = Make("a");
  a->onUpdate = [](ScriptedEvent& self) { self.CallEndEvent(); };
  queue.AddEvent(a);
  queue.Update();
  queue.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:update", "a:update"}));
  EXPECT_EQ(queue.events().size(), 1u);
}

TEST_F(QueueTest, EventAddedDuringThePassRunsInTheSamePass) {
  auto a = Make("a");
  bool added = false;
  a->onUpdate = [&](ScriptedEvent&) {
    if (!added) queue.AddEvent(Make("late"));
    added = true;
  };
  queue.AddEvent(a);
  log.clear();
  queue.Update();
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "late:start", "late:update"}));
}

TEST_F(QueueTest, EndingEventHeldOnlyByTheQueueSurvivesItsOwnEnd) {
  auto e = AddEnding("only");
  e->onUpdate = [](ScriptedEvent& self) { self.CallEndEvent(); };
  e.reset();  // the queue holds the only reference now
  queue.Update();
  EXPECT_EQ(log.back(), "only:end")
      << "End ran on a live event (the sanitizer run checks the memory)";
  EXPECT_TRUE(queue.events().empty());
}

TEST_F(QueueTest, RemovingTakesTheFirstOccurrenceOnlyAndIgnoresStrangers) {
  auto a = Make("a");
  queue.AddEvent(a);
  queue.AddEvent(a);
  auto stranger = Make("s");
  queue.RemoveEvent(stranger.get());
  EXPECT_EQ(queue.events().size(), 2u);
  queue.RemoveEvent(a.get());
  EXPECT_EQ(queue.events().size(), 1u);
  EXPECT_EQ(log, (std::vector<std::string>{"a:start", "a:start"})) << "removal does not call End";
}

}  // namespace
