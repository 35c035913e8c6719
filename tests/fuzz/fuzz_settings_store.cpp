// The settings store's file: any bytes in settings.sqlite open (read, moved aside or left
// alone), and the store answers reads and saves without crashing.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"

namespace {
// The static is set up once per process, so all inputs share one folder; mkdtemp fills in the
// XXXXXX in place, which is why the name is a writable string.
std::filesystem::path Folder() {
  static const std::filesystem::path dir = [] {
    std::string t = (std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") +
                    std::string("/dr-fuzz-XXXXXX");
    if (!mkdtemp(t.data())) std::abort();
    return std::filesystem::path(t);
  }();
  return dir;
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::SetQuiet(true);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path dir = Folder();
  // Clears what the last input left, files moved aside included, so a crash depends on this input
  // alone.
  for (auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove(e.path());
  const std::filesystem::path file = dir / "settings.sqlite";
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the store opens it.
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  {
    // The inner scope ends the store before the next input deletes its files.
    engine::SettingsStore s(file);
    (void)s.GetInt("SoftCoins");
    (void)s.GetString("Skins");
    (void)s.GetFloat("sfos");
    s.SetInt("SoftCoins", 7);
    s.Save();
    if (s.GetInt("SoftCoins") != 7) std::abort();
  }
  return 0;
}
