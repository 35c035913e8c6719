#pragma once
// The run's account as JSON lines: one object per line, each with "frame" and "event",
// members in the order they were added.

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

namespace Runner {

// One line being written; it is sent when the builder goes out of scope.
class TraceLine {
 public:
  TraceLine(std::function<void(std::string)> sink, int64_t frame, std::string_view event);
  ~TraceLine();
  TraceLine(const TraceLine&) = delete;
  TraceLine& operator=(const TraceLine&) = delete;

  TraceLine& Int(std::string_view key, int64_t value);
  TraceLine& Number(std::string_view key, double value);
  TraceLine& Bool(std::string_view key, bool value);
  TraceLine& String(std::string_view key, std::string_view value);
  // `encoded` must already be one JSON value (an object, an array...).
  TraceLine& Raw(std::string_view key, std::string_view encoded);

 private:
  void Key(std::string_view key);
  std::function<void(std::string)> sink_;
  std::string text_;
};

// A JSON string literal (with the quotes) for `text`, escaped.
std::string JsonString(std::string_view text);

// Writes lines to a file (or nowhere when it has none). Every line is flushed, so a run
// that dies leaves its account up to that point.
class Trace {
 public:
  Trace() = default;
  // False when the file cannot be created.
  bool Open(const std::string& file);
  bool enabled() const { return out_.is_open(); }

  void SetFrame(int64_t frame) { frame_ = frame; }
  int64_t frame() const { return frame_; }
  TraceLine Event(std::string_view name);
  // Ends the account: lines after it (the teardown's own notifications) are dropped, so
  // the summary stays the last line. False when any line could not be written (a full
  // disk): the account is incomplete.
  bool Close();
  // Every line written, also when there is no file (tests read them here).
  void SetListener(std::function<void(const std::string&)> listener) {
    listener_ = std::move(listener);
  }

 private:
  void Write(std::string line);
  std::ofstream out_;
  int64_t frame_ = 0;
  bool closed_ = false;
  bool failed_ = false;
  std::function<void(const std::string&)> listener_;
};

}  // namespace Runner
