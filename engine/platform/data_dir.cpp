/*
 * Resolves the persistent data folder once, creates it and hands back the same cached path until
 * an override clears it.
 */
#include "engine/platform/data_dir.h"

#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

std::filesystem::path DataDir::Default() {
  // An empty variable counts as unset, otherwise the folder would become relative to the working
  // directory.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return std::filesystem::path(xdg) / "duskrover";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "duskrover";
  return std::filesystem::current_path() / "duskrover-data";
}

void DataDir::Override(std::filesystem::path dir) {
  override_ = std::move(dir);
  // Forces the next Path() to resolve and create again.
  resolved_.clear();
}

const std::filesystem::path& DataDir::Path() {
  if (resolved_.empty()) {
    resolved_ = override_.empty() ? Default() : override_;
    std::error_code ec;
    std::filesystem::create_directories(resolved_, ec);
    if (ec) Log::Error("cannot create data folder ", resolved_.string(), ": ", ec.message());
  }
  return resolved_;
}

}  // namespace engine
