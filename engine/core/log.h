#pragma once
// The developer log. Lines go to stderr and to any sinks (the error-log panel, tests).

#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  static void SetQuiet(bool quiet);  // stop echoing to stderr (benchmarks)
  static void Write(LogLevel level, std::string_view text);

  template <class... A>
  static void Info(const A&... a) {
    Write(LogLevel::Info, Join(a...));
  }
  template <class... A>
  static void Warn(const A&... a) {
    Write(LogLevel::Warning, Join(a...));
  }
  template <class... A>
  static void Error(const A&... a) {
    Write(LogLevel::Error, Join(a...));
  }

 private:
  template <class... A>
  static std::string Join(const A&... a) {
    std::ostringstream os;
    (os << ... << a);
    return os.str();
  }
};

}  // namespace engine
