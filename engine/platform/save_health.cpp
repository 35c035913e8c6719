#include "engine/platform/save_health.h"

#include "engine/core/log.h"

namespace engine {

void SaveHealth::Report(std::string_view what, bool ok, std::string_view why) {
  auto it = failing_.find(what);
  if (ok) {
    if (it == failing_.end()) return;
    failing_.erase(it);
    Log::Info(what, ": saving works again; the progress kept in memory is on disk");
    return;
  }
  if (it != failing_.end()) return;
  failing_.emplace(std::string(what), std::string(why));
  Log::Error(what, ": cannot save (", why, "); progress is kept in memory and saving is retried");
}

}  // namespace engine
