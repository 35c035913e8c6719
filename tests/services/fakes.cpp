/*
 * Implements the shared fixture and the recorders' longer methods. SetUp builds a world and then
 * puts the fakes in; TearDown undoes both.
 */
#include "tests/services/fakes.h"

#include "engine/core/time.h"

#include "src/game/level_context.h"
#include "src/stage/stage_context.h"

namespace services_test {

void RecordingAdSdk::Record(const std::string& what, const std::string& unit) {
  calls.push_back({what, unit, engine::Time::time()});
}

std::shared_ptr<Services::NativeResultSink> RecordingBridge::LastProxy() const {
  // Searches from the newest call backwards and skips those whose last argument is not a result
  // sink, so later calls without one do not hide it. Gives null when no call carried a sink.
  for (auto it = calls.rbegin(); it != calls.rend(); ++it)
    if (!it->args.empty())
      if (auto* p = std::get_if<std::shared_ptr<Services::NativeResultSink>>(&it->args.back()))
        return *p;
  return nullptr;
}

LogCapture::LogCapture()
    : id_(engine::Log::AddSink(
          [this](engine::LogLevel, std::string_view text) { lines.emplace_back(text); })) {}
LogCapture::~LogCapture() { engine::Log::RemoveSink(id_); }

std::string ContentDir() {
  const char* src = std::getenv("DR_SOURCE_DIR");
  return std::string(src ? src : ".") + "/content";
}

std::string ParamText(const Services::AnalyticsParams& params, const std::string& name) {
  const Services::AnalyticsValue* v = params.Find(name);
  if (!v) return "";
  if (const auto* s = std::get_if<std::string>(v)) return *s;
  return std::to_string(std::get<int32_t>(*v));
}

void ServicesFixture::SetUp() {
  tw = std::make_unique<engine::TestWorld>();
  InstallFakes();
}

void ServicesFixture::InstallFakes() {
  module = Services::InstallServices(tw->runtime(), {.contentDir = ContentDir()});
  ASSERT_EQ(module->configError(), "");
  ads = std::make_shared<RecordingAdSdk>();
  analytics = std::make_shared<RecordingAnalytics>();
  social = std::make_shared<RecordingSocial>();
  bridge = std::make_shared<RecordingBridge>();
  // The recorders go in after InstallServices, which sets up SDKs of its own and would otherwise
  // replace them.
  Services::Sdks::SetAdMediation(ads);
  Services::Sdks::SetAnalytics(analytics);
  Services::Sdks::SetSocial(social);
  Services::Sdks::SetPublisher(bridge);
  Services::Reachability::SetProbe([this] { return online; });
}

void ServicesFixture::TearDown() {
  // The world is destroyed first, while the probe can still read online; the probe captures the
  // fixture and must not outlive it.
  tw.reset();
  Services::Reachability::SetProbe({});
}

}  // namespace services_test
