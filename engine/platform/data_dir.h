#pragma once
// The persistent data folder: $XDG_DATA_HOME/duskrover, else ~/.local/share/duskrover,
// unless overridden (--data-dir, tests).

#include <filesystem>

namespace engine {

class DataDir {
 public:
  // The folder, created on first use.
  static const std::filesystem::path& Path();
  static void Override(std::filesystem::path dir);
  static std::filesystem::path Default();
  static std::filesystem::path File(const std::string& name) { return Path() / name; }

 private:
  static inline std::filesystem::path override_;
  static inline std::filesystem::path resolved_;
};

}  // namespace engine
