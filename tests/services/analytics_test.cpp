/*
 * Checks analytics from both ends: how the manager turns game calls into named parameters, and how
 * the JSON-lines SDK puts them in a file. The fixture tests read the events from a recorder, while
 * the plain tests give the SDK a temporary folder and read the file back. ReportEvent only buffers
 * and SendBuffer hands the lines over for writing. With a save queue installed the write happens
 * on that queue, so a test has to Flush before it reads.
 */
#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/atomic_file.h"
#include "engine/platform/save_queue.h"
#include "engine/scene/world.h"

#include "src/content/level_bindings.h"
#include "src/game/game_handler.h"
#include "src/game/level_context.h"
#include "src/services/analytics_manager.h"
#include "src/stage/stage_context.h"

#include "tests/services/fakes.h"

using namespace engine;
using namespace services_test;
using Names = std::vector<std::string>;

namespace {

class AnalyticsTest : public ServicesFixture {
 protected:
  void SetUp() override {
    ServicesFixture::SetUp();
    manager = CreateObject("Analytics")->AddComponent<AnalyticsManager>();
  }
  AnalyticsManager* manager = nullptr;
};

TEST_F(AnalyticsTest, LevelFinishNamesItsParametersInOrderAndFormatsTheValues) {
  // The arguments are positional and arrive in another order than they are reported in. The 2 and
  // 1 join into level "2.1", 7 is the location, 4 the config, 3 NonKillEnemy and 1 Balance_hp;
  // 12.5 becomes time 12, and the last 2 and 1 are Lose_count_hp and Pick_hp.
  manager->Event_LevelFinish("lose_skip", 2, 1, 7, 4, 3, 1, 12.5f, 2, 1);
  ASSERT_EQ(analytics->events.size(), 1u);
  const auto& e = analytics->events[0];
  EXPECT_EQ(e.name, "level_finish");
  EXPECT_EQ(e.params, (Services::AnalyticsParams{{"level", "2.1"},
                                                 {"location", 7},
                                                 {"time", 12},
                                                 {"result", "lose_skip"},
                                                 {"config", 4},
                                                 {"NonKillEnemy", 3},
                                                 {"Balance_hp", 1},
                                                 {"Lose_count_hp", 2},
                                                 {"Pick_hp", 1}}));
  EXPECT_EQ(analytics->sends, 1);
}

TEST_F(AnalyticsTest, TimeRoundsHalvesToTheEvenNeighbour) {
  // Exact halves separate this rule from rounding half up, which would turn 12.5 into 13 and 0.5
  // into 1. The values just beside a half, 12.49 and 12.51, go to the nearest integer as usual.
  struct Case {
    float seconds;
    int reported;
  } cases[] = {{12.5f, 12},  {13.5f, 14},  {0.5f, 0}, {1.5f, 2},
               {12.49f, 12}, {12.51f, 13}, {0.f, 0},  {59.9f, 60}};
  for (const Case& c : cases)
    EXPECT_EQ(AnalyticsManager::RoundToInt(c.seconds), c.reported) << c.seconds;
}

TEST(AnalyticsLocation, BothPrefixesGiveTheNumber) {
  // The two-digit rows make sure that the whole number is read, not just one digit.
  struct Case {
    const char* name;
    int location;
  } cases[] = {{"Location 7", 7}, {"Location_p_7", 7}, {"Location 12", 12}, {"Location_p_30", 30}};
  for (const Case& c : cases) EXPECT_EQ(GameHandler::ParseLocation(c.name), c.location) << c.name;
}

TEST_F(AnalyticsTest, TheLevelFlowsStageReportReachesTheCatalogue) {
  content::BindLevelContext();
  LevelContext::Of().services->Event_LevelFinish(LevelFinishReport{
      .result = "win", .numLevel = 3, .numStage = 5, .location = 7, .time = 13.5f});
  ASSERT_EQ(analytics->events.size(), 1u);
  EXPECT_EQ(ParamText(analytics->events[0].params, "level"), "3.5");
  EXPECT_EQ(ParamText(analytics->events[0].params, "time"), "14");
  // The object has to be gone, hence the step, before the second report. The binding must then
  // find no manager and drop the report instead of using a pointer it kept from the first one.
  Destroy(&manager->gameObject());
  tw->Step();
  LevelContext::Of().services->Event_LevelFinish(LevelFinishReport{.result = "win"});
  EXPECT_EQ(analytics->events.size(), 1u) << "no manager, no report";
}

TEST_F(AnalyticsTest, SkinEventAndTheAdEventsConnectionFormats) {
  manager->Event_BPSkin(3, 5, 0, 12);
  manager->Event_VideoAdsAvailable("rewarded", "StageComplete", "success", true);
  manager->Event_VideoAdsStarted("rewarded", "StageComplete", "start", false);
  manager->Event_VideoAdsWatch("rewarded", "StageComplete", "watched", true);
  // A missing placement or connection leaves its name out altogether, so a banner sends two
  // parameters where the other adverts send four.
  manager->Event_VideoAdsWatch("banner", std::nullopt, "watched", std::nullopt);
  ASSERT_EQ(analytics->events.size(), 5u);
  EXPECT_EQ(analytics->events[0].params,
            (Services::AnalyticsParams{{"level", "3.5"}, {"idSkin", 0}, {"idWeapon", 12}}));
  EXPECT_EQ(analytics->events[0].name, "BP_Skin");
  EXPECT_EQ(ParamText(analytics->events[1].params, "connection"), "True");
  EXPECT_EQ(ParamText(analytics->events[2].params, "connection"), "False");
  EXPECT_EQ(ParamText(analytics->events[3].params, "connection"), "1");
  EXPECT_EQ(analytics->events[4].params.Names(), (Names{"ad_type", "result"}));
  EXPECT_EQ(analytics->sends, 5);
}

TEST_F(AnalyticsTest, OneManagerForTheWholeRun) {
  auto* second = CreateObject("Analytics 2")->AddComponent<AnalyticsManager>();
  Ref<SceneObject> secondObject(&second->gameObject());
  tw->Step();
  EXPECT_FALSE(secondObject);
  EXPECT_EQ(AnalyticsManager::Instance.Get(), manager);
}

TEST(JsonLinesAnalytics, AppendsOneTypedLinePerSentEventAndTracesIt) {
  auto dir = MakeTempDir();
  auto file = dir / "analytics.jsonl";
  std::vector<std::string> trace;
  {
    // No save queue is installed in this test, so SendBuffer has to finish the write itself; the
    // file is read with no flush in between.
    Services::JsonLinesAnalyticsSdk sdk(file,
                                        [&](std::string_view line) { trace.emplace_back(line); });
    sdk.ReportEvent("level_finish", {{"level", "2.1"}, {"time", 12}});
    EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is written before the send";
    sdk.SendBuffer();
    // The quote has to be escaped on the way out, or parsing this line below would throw.
    sdk.ReportEvent("video_ads_watch", {{"ad_type", "banner"}, {"result", "wat\"ched"}});
    sdk.SendBuffer();
  }
  // A second instance on the same path has to append, which is why three lines are expected. It
  // gets no trace function, so the trace stays at two.
  Services::JsonLinesAnalyticsSdk reopened(file);
  reopened.ReportEvent("BP_Skin", {{"idSkin", -3}});
  reopened.SendBuffer();

  auto text = ReadWholeFile(file);
  ASSERT_TRUE(text);
  std::vector<nlohmann::json> lines;
  std::istringstream in(*text);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["event"], "level_finish");
  EXPECT_TRUE(lines[0]["params"]["time"].is_number_integer());
  EXPECT_TRUE(lines[0]["params"]["level"].is_string());
  EXPECT_EQ(lines[1]["params"]["result"], "wat\"ched");
  EXPECT_EQ(lines[2]["params"]["idSkin"], -3);
  EXPECT_EQ(trace.size(), 2u);
  EXPECT_EQ(trace[0], R"({"event":"level_finish","params":{"level":"2.1","time":12}})");
  std::filesystem::remove_all(dir);
}

// On the save worker: each send's lines are written by its own job, after whatever was
// posted before it (a save the event reports), and lines the file refused go first next time.
TEST(JsonLinesAnalytics, OnTheSaveQueueEachSendFollowsWhatWasPostedBeforeIt) {
  auto dir = MakeTempDir();
  auto file = dir / "later" / "analytics.jsonl";  // a folder that is not there yet
  SaveQueue queue;
  // The installed pointer refers to a local queue, so it is taken out again before the test ends.
  SaveQueue::Install(&queue);
  Services::JsonLinesAnalyticsSdk sdk(file);
  LogCapture log;
  // Quiet mode covers just the expected failure; the capture still has to receive its one line.
  Log::SetQuiet(true);
  sdk.ReportEvent("refused", {});
  sdk.SendBuffer();
  // Waits until the failed write has really been tried. Creating the folder before that would let
  // the write succeed and leave nothing to retry.
  queue.Flush();
  Log::SetQuiet(false);
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("cannot open"), std::string::npos) << log.lines[0];
  std::filesystem::create_directory(dir / "later");

  auto lines = [&] { return ReadWholeFile(file).value_or(""); };
  std::promise<void> letGo;
  // Holds the worker until both sends and both reads are queued. What each read sees then depends
  // on the order of posting alone and not on how fast the worker is.
  queue.Post([held = letGo.get_future().share()] { held.wait(); });
  std::string seenAfterFirst, seenAfterSecond;
  sdk.ReportEvent("first", {});
  sdk.SendBuffer();
  // The read is itself a job between the two sends, so it must find the first line and not yet the
  // second. Its result is used only after the Flush.
  queue.Post([&] { seenAfterFirst = lines(); });
  sdk.ReportEvent("second", {});
  sdk.SendBuffer();
  queue.Post([&] { seenAfterSecond = lines(); });
  letGo.set_value();
  queue.Flush();
  SaveQueue::Install(nullptr);
  const std::string refused = R"({"event":"refused","params":{}})";
  const std::string first = R"({"event":"first","params":{}})";
  const std::string second = R"({"event":"second","params":{}})";
  EXPECT_EQ(seenAfterFirst, refused + "\n" + first + "\n");
  EXPECT_EQ(seenAfterSecond, refused + "\n" + first + "\n" + second + "\n");
  std::filesystem::remove_all(dir);
}

TEST(JsonLinesAnalytics, TheDesktopRunWritesToTheDataFolder) {
  TestWorld tw;
  auto* module = Services::InstallServices(tw.runtime(), {.contentDir = ContentDir()});
  ASSERT_NE(module, nullptr);
  CreateObject("Analytics")->AddComponent<AnalyticsManager>()->Event_BPSkin(1, 2, 3, 0);
  tw.runtime().saves().Flush();  // the line goes with the saves
  auto text = ReadWholeFile(tw.dataDir() / "analytics.jsonl");
  ASSERT_TRUE(text);
  // The level comes before idSkin, so parameters keep the order they were reported in and are not
  // sorted by name.
  EXPECT_EQ(*text,
            "{\"event\":\"BP_Skin\",\"params\":{\"level\":\"1.2\",\"idSkin\":3,\"idWeapon\":0}}\n");
}

}  // namespace
