#pragma once
// The two platform calls the services need: whether a network is reachable, and opening
// a web page in the system's browser. Each can be replaced (tests, other platforms).

#include <functional>
#include <string>

namespace Services {

class Reachability {
 public:
  using Probe = std::function<bool()>;
  // False only when the platform reports that no network is reachable.
  static bool IsReachable();
  static void SetProbe(Probe probe);  // empty: the platform's own
  // The desktop probe: some interface other than loopback is up and running.
  static bool DesktopProbe();
};

class UrlOpener {
 public:
  using Opener = std::function<void(const std::string& url)>;
  // Opens `url` when it is a web address; anything else is refused (and logged).
  static void Open(const std::string& url);
  static void SetOpener(Opener opener);  // empty: none (headless runs open nothing)
  // The desktop opener: starts xdg-open with the address as its one argument, without a
  // shell, so nothing in the address can become a command.
  static void DesktopOpener(const std::string& url);
};

}  // namespace Services
