/*
 * Calls the static advert and query functions of Sdk and compares what reaches the fake bridge,
 * the log and the callback with fixed expectations. Requests on Android show up in bridge->calls,
 * and native answers go in through the callback object the request carried. Those answers wait in
 * the main-thread queue until tw->Step() runs a frame, so a check before the step and one after it
 * prove different things. An advert refused before it goes native answers its callback with no
 * frame at all.
 */
#include "src/services/qz_sdk.h"

#include <gtest/gtest.h>

#include "engine/platform/input.h"
#include "engine/scene/world.h"

#include "src/services/sdk/main_thread_queue.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;
using QZ::AdState;
using QZ::Sdk;

namespace {

class QzTest : public ServicesFixture {
 protected:
  std::vector<AdState> results;
  // The callback holds this and appends, so results of several requests pile up in one vector
  // until a test clears it.
  QZ::AdStateCallback Record() {
    return [this](AdState s) { results.push_back(s); };
  }
};

TEST_F(QzTest, OffAndroidEveryAdvertAnswersErrorAtOnceWithItsLogLine) {
  bridge->android = false;
  struct Case {
    const char* name;
    std::function<void(QZ::AdStateCallback)> call;
    const char* log;  // nullptr: no line
    bool answers;
  } cases[] = {
      {"showVideo", [](auto cb) { Sdk::showVideo(cb); }, nullptr, true},
      {"showInterVideo", [](auto cb) { Sdk::showInterVideo(cb); }, nullptr, true},
      {"showInter", [](auto cb) { Sdk::showInter(cb); }, "QZ_GAME 展示插屏", true},
      {"showBanner", [](auto cb) { Sdk::showBanner(cb); }, "QZ_GAME 展示Banner", true},
      {"showInner", [](auto cb) { Sdk::showInner(1, 2, 3, 4, cb); }, "QZ_GAME 展示大图", true},
      {"hideInter", [](auto) { Sdk::hideInter(); }, "QZ_GAME 隐藏插屏", false},
      {"hideBanner", [](auto) { Sdk::hideBanner(); }, "QZ_GAME 隐藏Banner", false},
      {"hideInner", [](auto) { Sdk::hideInner(); }, "QZ_GAME 隐藏大图", false},
      {"showPrivacy", [](auto) { Sdk::showPrivacy(); }, nullptr, false},
      {"showMoreGame", [](auto) { Sdk::showMoreGame(); }, nullptr, false},
  };
  for (const Case& c : cases) {
    results.clear();
    LogCapture log;
    c.call(Record());
    // No frame has run since the call, so an ERROR found here was delivered inside the call
    // itself.
    EXPECT_EQ(results, c.answers ? std::vector<AdState>{AdState::ERROR} : std::vector<AdState>{})
        << c.name;
    EXPECT_EQ(log.lines, c.log ? std::vector<std::string>{c.log} : std::vector<std::string>{})
        << c.name;
    c.call(nullptr);  // an absent callback is fine
  }
  EXPECT_TRUE(bridge->calls.empty());
  EXPECT_EQ(Sdk::getChannel(), 0);
  EXPECT_EQ(Sdk::getServiceEmail(), "");
  EXPECT_EQ(Sdk::getRemoteData(QZ::RemoteDataKey::is_shen_he, true), true);
  Screen::SetSize(800, 600);
  EXPECT_EQ(Sdk::getScreenSize().Width, 800);
  EXPECT_EQ(Sdk::getScreenSize().Height, 600);
}

TEST_F(QzTest, OnAndroidAVideoIsAskedWithOneCallbackObjectAndItsResultsArriveOnTheNextFrame) {
  Sdk::showVideo(Record());
  ASSERT_EQ(bridge->calls.size(), 1u);
  EXPECT_EQ(bridge->calls[0].className, "com.qz.mini_game.JSBridge");
  EXPECT_EQ(bridge->calls[0].method, "showVideo");
  ASSERT_EQ(bridge->calls[0].args.size(), 1u);
  auto proxy = bridge->LastProxy();
  ASSERT_TRUE(proxy);
  // Code 2 maps to SHOW, 1 to SUCC and 3 to CLOSE. Of the six codes sent, 7 and -1 are dropped and
  // the second 1 is swallowed, which leaves three results in the order sent.
  proxy->OnNativeResult(2);
  proxy->OnNativeResult(7);  // not a state: ignored
  proxy->OnNativeResult(-1);
  proxy->OnNativeResult(1);
  proxy->OnNativeResult(1);  // repeated: the reward is granted once
  proxy->OnNativeResult(3);
  EXPECT_TRUE(results.empty()) << "results wait for the main thread's frame";
  tw->Step();
  EXPECT_EQ(results, (std::vector<AdState>{AdState::SHOW, AdState::SUCC, AdState::CLOSE}));

  Sdk::showVideo(Record());
  EXPECT_NE(bridge->LastProxy(), proxy) << "a fresh callback object per request";
}

TEST_F(QzTest, AResultForARequesterThatIsGoneDoesNothing) {
  auto* requester = CreateObject("Panel");
  int granted = 0;
  Sdk::showVideo({requester, [&](AdState s) { granted += s == AdState::SUCC; }});
  // The object is destroyed and a frame runs before the native answer, so the requester is gone by
  // the time the result could be delivered.
  Destroy(requester);
  tw->Step();
  bridge->LastProxy()->OnNativeResult(1);
  tw->Step();
  EXPECT_EQ(granted, 0);

  // The same request with a living requester raises granted from 0 to 1, so the zero above is not
  // a result that never travels.
  auto* alive = CreateObject("Panel 2");
  Sdk::showVideo({alive, [&](AdState s) { granted += s == AdState::SUCC; }});
  bridge->LastProxy()->OnNativeResult(1);
  tw->Step();
  EXPECT_EQ(granted, 1);
}

TEST_F(QzTest, NativeCallbackWithoutListenerDoesNothing) {
  auto cb = std::make_shared<QZ::NativeCallback>();
  cb->onResult(1);
  // No frame runs first: the result must not be queued at all, rather than queued and later
  // ignored.
  EXPECT_EQ(Services::MainThreadQueue::Shared().Pending(), 0u);
  EXPECT_STREQ(QZ::NativeCallback::INTERFACE_NAME, "com.qz.Interface.NativeCallback");
}

TEST_F(QzTest, ChannelOutsideOneToThreeIsNone) {
  struct Case {
    int answer, channel;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 0}, {5, 0}, {-1, 0}};
  for (const Case& c : cases) {
    bridge->channel = c.answer;
    EXPECT_EQ(Sdk::getChannel(), c.channel) << c.answer;
  }
}

TEST_F(QzTest, ChannelBoundAdvertsGoToTheNativeSdkOnlyOnAChannel) {
  bridge->channel = 0;
  {
    LogCapture log;
    Sdk::showInter(Record());
    EXPECT_EQ(log.lines, std::vector<std::string>{"QZ_GAME 展示插屏"});
  }
  EXPECT_EQ(results, std::vector<AdState>{AdState::ERROR});
  EXPECT_EQ(bridge->Methods(), std::vector<std::string>{"getChannel"});

  bridge->channel = 2;
  bridge->calls.clear();
  Sdk::showInner(10, 20, 300, 400, Record());
  Sdk::showInterVideo(Record());
  Sdk::hideInner();
  Sdk::showMoreGame();
  Sdk::showPrivacy();
  // showInner and showInterVideo ask for the channel before they go native, while hiding, more
  // games and privacy go straight through. Native names can differ from the C++ ones: showInner
  // becomes showTempInner and showMoreGame becomes jumpLeisureSubject.
  EXPECT_EQ(bridge->Methods(),
            (std::vector<std::string>{"getChannel", "showTempInner", "getChannel", "showInterVideo",
                                      "hideTempInner", "jumpLeisureSubject", "showPrivacy"}));
  const auto& inner = bridge->calls[1].args;
  ASSERT_EQ(inner.size(), 5u);
  EXPECT_EQ(std::get<int32_t>(inner[0]), 10);
  EXPECT_EQ(std::get<int32_t>(inner[3]), 400);
  EXPECT_TRUE(std::holds_alternative<std::shared_ptr<Services::NativeResultSink>>(inner[4]));
}

TEST_F(QzTest, ScreenSizeAnswerMustBeTwoNumbersJoinedByX) {
  // The fallback differs from the one good answer in both numbers, so a half-parsed reply would
  // show: "1280x" has to give 1920 by 1080, not 1280 by 1080.
  Screen::SetSize(1920, 1080);
  struct Case {
    const char* answer;
    int w, h;
  } cases[] = {{"1280x720", 1280, 720}, {"", 1920, 1080},      {"1280x", 1920, 1080},
               {"axb", 1920, 1080},     {"1x2x3", 1920, 1080}, {"720*1280", 1920, 1080}};
  for (const Case& c : cases) {
    bridge->strings["getScreenSize"] = c.answer;
    QZ::Size s = Sdk::getScreenSize();
    EXPECT_EQ(s.Width, c.w) << c.answer;
    EXPECT_EQ(s.Height, c.h) << c.answer;
  }
}

TEST_F(QzTest, ServiceEmailAndRemoteData) {
  bridge->strings["getServiceEmail"] = "help@publisher.example";
  EXPECT_EQ(Sdk::getServiceEmail(), "help@publisher.example");

  struct Case {
    const char* answer;
    bool asBool;
    int asInt;
  } cases[] = {
      {"1", true, 1}, {"0", false, 0}, {"true", true, 5}, {"abc", false, 5}, {"-2", true, -2}};
  for (const Case& c : cases) {
    bridge->strings["getRemoteData"] = c.answer;
    // The type of the default picks the conversion. As bool, a number is true unless it is 0, so
    // "-2" is true, and the word "true" is accepted too. As int, text that is no number gives the
    // default, so "true" and "abc" yield 5.
    EXPECT_EQ(Sdk::getRemoteData(QZ::RemoteDataKey::is_shield_area, false), c.asBool) << c.answer;
    EXPECT_EQ(Sdk::getRemoteData(QZ::RemoteDataKey::is_shield_area, 5), c.asInt) << c.answer;
  }
  bridge->strings["getRemoteData"] = "42";
  LogCapture log;
  EXPECT_EQ(Sdk::getRemoteData<std::string>(QZ::RemoteDataKey::is_shen_he, "x"), "42");
  EXPECT_EQ(log.lines, std::vector<std::string>{"QZ_GAME getRemoteData key: is_shen_he, data: 42"});
  EXPECT_EQ(std::get<std::string>(bridge->calls.back().args.at(0)), "is_shen_he");
}

TEST(QzIsNumber, ThirtyTwoBitIntegersAndTheMissingString) {
  // A missing string counts as a number while an empty one does not, so a true answer alone does
  // not mean there are digits to parse.
  EXPECT_TRUE(Sdk::isNumber(std::nullopt));
  for (const char* yes : {"0", "-12", "+7", " 42 ", "2147483647", "-2147483648"})
    EXPECT_TRUE(Sdk::isNumber(yes)) << yes;
  for (const char* no : {"", "2147483648", "1.5", "12a", "x", "-"})
    EXPECT_FALSE(Sdk::isNumber(no)) << no;
}

TEST_F(QzTest, FindChildDescendsOneNamedChildPerPart) {
  auto* root = CreateObject("Menu");
  auto* a = CreateObject("Panel", root);
  auto* b = CreateObject("Button", a);
  CreateObject("Button", root);  // same name, wrong level
  LogCapture log;
  EXPECT_EQ(QZ::Utils::findChild(&root->transform(), "Panel/Button"), &b->transform());
  EXPECT_EQ(log.lines, std::vector<std::string>{">>>>>>>>>>>>>>>>>3"});
  EXPECT_EQ(QZ::Utils::findChild(&root->transform(), "Panel"), &a->transform());
  // An empty path returns the starting transform itself and writes no log line, so the count below
  // stays at the two lookups that found a child.
  EXPECT_EQ(QZ::Utils::findChild(&root->transform(), ""), &root->transform());
  EXPECT_EQ(QZ::Utils::findChild(&root->transform(), "Panel/Missing"), nullptr);
  EXPECT_EQ(QZ::Utils::findChild(&root->transform(), "Missing/Button"), nullptr);
  EXPECT_EQ(QZ::Utils::findChild(nullptr, "Panel"), nullptr);
  EXPECT_EQ(log.lines.size(), 2u) << "only a found child is logged";
}

}  // namespace
