// The settings store is written on the main thread at every change of a persistent value.

#include <benchmark/benchmark.h>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/testing/test_world.h"

using namespace engine;

// Times one changed value together with its save. The forty keys stored beforehand give the save a
// filled store to work on, and the rising counter makes each value differ from the last.
static void BM_SetIntAndSave(benchmark::State& state) {
  auto dir = MakeTempDir("dr-bench");
  {
    SettingsStore s(dir / "settings.sqlite");
    for (int i = 0; i < 40; ++i) s.SetInt("key" + std::to_string(i), i);
    s.Save();
    int v = 0;
    for (auto _ : state) {
      s.SetInt("SoftCoins", ++v);
      benchmark::DoNotOptimize(s.Save());
    }
  }
  // The store's scope has closed by now, so its folder is deleted only after the store is
  // destroyed.
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SetIntAndSave)->Unit(benchmark::kMicrosecond);

static void BM_GetInt(benchmark::State& state) {
  auto dir = MakeTempDir("dr-bench");
  {
    SettingsStore s(dir / "settings.sqlite");
    for (int i = 0; i < 40; ++i) s.SetInt("key" + std::to_string(i), i);
    s.SetInt("CurrHP", 3);
    s.Save();
    // CurrHP was set above, so the lookup finds a stored value.
    for (auto _ : state) benchmark::DoNotOptimize(s.GetInt("CurrHP"));
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GetInt);
