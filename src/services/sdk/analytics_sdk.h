#pragma once
// The outside analytics SDK: report an event by name with its parameters, and send the
// buffered events. Called on the main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Services {

// A parameter value: a string or a 32-bit integer.
using AnalyticsValue = std::variant<std::string, int32_t>;

// Parameters in the order they were added; setting a name again replaces its value in place.
class AnalyticsParams {
 public:
  using Entry = std::pair<std::string, AnalyticsValue>;
  AnalyticsParams() = default;
  AnalyticsParams(std::initializer_list<Entry> entries);

  void Set(std::string name, AnalyticsValue value);
  const AnalyticsValue* Find(std::string_view name) const;
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  void Clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  size_t size() const { return entries_.size(); }
  const std::vector<Entry>& entries() const { return entries_; }
  std::vector<std::string> Names() const;

  friend bool operator==(const AnalyticsParams&, const AnalyticsParams&) = default;

 private:
  std::vector<Entry> entries_;
};

class IAnalyticsSdk {
 public:
  virtual ~IAnalyticsSdk() = default;
  virtual void ReportEvent(const std::string& name, const AnalyticsParams& params) = 0;
  virtual void SendBuffer() = 0;
};

class NullAnalyticsSdk : public IAnalyticsSdk {
 public:
  void ReportEvent(const std::string&, const AnalyticsParams&) override {}
  void SendBuffer() override {}
};

// The desktop SDK: reported events are buffered and handed to the trace, when there is one;
// sending appends each as one JSON line, {"event": name, "params": {...}} with integers as
// numbers, to the file (analytics.jsonl in the data folder), through the save queue.
class JsonLinesAnalyticsSdk : public IAnalyticsSdk {
 public:
  using Trace = std::function<void(std::string_view line)>;
  explicit JsonLinesAnalyticsSdk(std::filesystem::path file, Trace trace = {});
  ~JsonLinesAnalyticsSdk() override;

  void ReportEvent(const std::string& name, const AnalyticsParams& params) override;
  void SendBuffer() override;

  const std::filesystem::path& file() const { return file_; }
  // One event as its JSON line (without the newline).
  static std::string ToJsonLine(const std::string& name, const AnalyticsParams& params);

 private:
  std::filesystem::path file_;
  Trace trace_;
  std::vector<std::string> buffered_;
  struct Outbox;
  std::shared_ptr<Outbox> outbox_;
};

}  // namespace Services
