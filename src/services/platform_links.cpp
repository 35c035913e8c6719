/*
 * Tells whether a network is up and hands web addresses to a browser, each through a replaceable
 * function kept in a static. With no probe set, the scan of network interfaces answers; with no
 * opener set, even an accepted address goes nowhere.
 */
#include "src/services/platform_links.h"

#include <thread>
#include <utility>

#include <ifaddrs.h>
#include <net/if.h>
#include <spawn.h>
#include <sys/wait.h>

#include "engine/core/log.h"

#include "src/services/services_config.h"

extern char** environ;

namespace Services {
namespace {
Reachability::Probe& probe() {
  // Built on first use, so a setter called during another file's static initialisation still finds
  // it.
  static Reachability::Probe p;
  return p;
}
UrlOpener::Opener& opener() {
  static UrlOpener::Opener o;
  return o;
}
}  // namespace

bool Reachability::IsReachable() { return probe() ? probe()() : DesktopProbe(); }
void Reachability::SetProbe(Probe p) { probe() = std::move(p); }

bool Reachability::DesktopProbe() {
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) != 0) return true;  // unknown is not "unreachable"
  bool up = false;
  for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
    unsigned flags = a->ifa_flags;
    // A port without a cable can be up but not running, so both flags count; loopback is excluded
    // because it works offline.
    up = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
  }
  ::freeifaddrs(list);
  return up;
}

void UrlOpener::Open(const std::string& url) {
  if (!IsWebAddress(url)) {
    engine::Log::Warn("refusing to open \"", url, "\": not a web address");
    return;
  }
  if (opener()) opener()(url);
}

void UrlOpener::SetOpener(Opener o) { opener() = std::move(o); }

void UrlOpener::DesktopOpener(const std::string& url) {
  std::string program = "xdg-open";
  std::string arg = url;
  // The spawn call takes mutable char pointers, hence the local string copies; the null ends the
  // list.
  char* argv[] = {program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  if (::posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    engine::Log::Warn("cannot start xdg-open for the privacy page");
    return;
  }
  // xdg-open hands the page to the browser and exits; reap it without holding the frame.
  std::thread([pid] {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }).detach();
}

}  // namespace Services
