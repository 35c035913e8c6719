#include "src/services/sdk/analytics_sdk.h"

#include <cstdio>
#include <iterator>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/platform/save_queue.h"

namespace Services {

AnalyticsParams::AnalyticsParams(std::initializer_list<Entry> entries) {
  for (const Entry& e : entries) Set(e.first, e.second);
}

void AnalyticsParams::Set(std::string name, AnalyticsValue value) {
  for (Entry& e : entries_)
    if (e.first == name) {
      e.second = std::move(value);
      return;
    }
  entries_.emplace_back(std::move(name), std::move(value));
}

const AnalyticsValue* AnalyticsParams::Find(std::string_view name) const {
  for (const Entry& e : entries_)
    if (e.first == name) return &e.second;
  return nullptr;
}

std::vector<std::string> AnalyticsParams::Names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const Entry& e : entries_) out.push_back(e.first);
  return out;
}

// Lines the file refused, written before the next send's. Shared with the save queue's
// jobs, which may run after the SDK is gone.
struct JsonLinesAnalyticsSdk::Outbox {
  std::mutex mutex;
  std::vector<std::string> refused;
};

JsonLinesAnalyticsSdk::JsonLinesAnalyticsSdk(std::filesystem::path file, Trace trace)
    : file_(std::move(file)), trace_(std::move(trace)), outbox_(std::make_shared<Outbox>()) {}

JsonLinesAnalyticsSdk::~JsonLinesAnalyticsSdk() = default;

std::string JsonLinesAnalyticsSdk::ToJsonLine(const std::string& name,
                                              const AnalyticsParams& params) {
  nlohmann::ordered_json params_json = nlohmann::ordered_json::object();
  for (const auto& [key, value] : params.entries()) {
    if (const auto* s = std::get_if<std::string>(&value))
      params_json[key] = *s;
    else
      params_json[key] = std::get<int32_t>(value);
  }
  nlohmann::ordered_json line = {{"event", name}, {"params", std::move(params_json)}};
  // Invalid UTF-8 in a value must not lose the whole event.
  return line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonLinesAnalyticsSdk::ReportEvent(const std::string& name, const AnalyticsParams& params) {
  buffered_.push_back(ToJsonLine(name, params));
  if (trace_) trace_(buffered_.back());
}

void JsonLinesAnalyticsSdk::SendBuffer() {
  if (buffered_.empty()) return;
  // On the save queue, so that an event about something saved (a stage won, a skin bought)
  // reaches the file only after the save, and the frame does not wait for the file. Each
  // send carries its own lines: an earlier send still waiting must not take them ahead of
  // the saves posted between the two.
  engine::SaveQueue::Current().Post(
      [outbox = outbox_, file = file_, lines = std::move(buffered_)]() mutable {
        std::lock_guard lock(outbox->mutex);
        if (!outbox->refused.empty()) {
          lines.insert(lines.begin(), std::make_move_iterator(outbox->refused.begin()),
                       std::make_move_iterator(outbox->refused.end()));
          outbox->refused.clear();
        }
        std::FILE* f = std::fopen(file.c_str(), "ab");
        if (!f) {
          // Kept: the next send tries again.
          engine::Log::Warn("analytics: cannot open ", file.string(), " for appending");
          outbox->refused = std::move(lines);
          return;
        }
        bool ok = true;
        for (const std::string& line : lines) {
          ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
          ok = ok && std::fputc('\n', f) != EOF;
        }
        ok = (std::fclose(f) == 0) && ok;
        if (!ok) engine::Log::Warn("analytics: writing ", file.string(), " failed");
      });
  buffered_.clear();
}

}  // namespace Services
