// A game can be killed at any moment (the phone's task switcher, a crash, a flat battery).
// The store must always open afterwards and hold either the last or the previous commit.

#include <random>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/settings_store.h"
#include "engine/testing/kill_test.h"
#include "engine/testing/test_world.h"

using namespace engine;

namespace {
[[noreturn]] void WriterChild(const std::filesystem::path& file, int reportFd, int start) {
  SettingsStore s(file);
  for (int i = start;; ++i) {
    s.SetInt("counter", i);
    s.SetString("echo", std::to_string(i));
    s.SetFloat("half", static_cast<float>(i) * 0.5f);
    if (!s.Save()) _exit(3);
    // Report the commit only after Save returned.
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(4);
  }
}
}  // namespace

TEST(SettingsStoreCrash, KilledWriterAlwaysLeavesLastOrPreviousCommit) {
  auto dir = MakeTempDir();
  auto file = dir / "settings.sqlite";
  std::mt19937 rng(7);
  int committed = 0;  // the value known to be durable
  constexpr int kKills = 300;
  for (int round = 0; round < kKills; ++round) {
    int reported =
        ForkAndKill([&](int fd) { WriterChild(file, fd, committed + 1); }, 4000, rng, committed);

    SettingsStore s(file);
    int got = s.GetInt("counter", committed);
    ASSERT_TRUE(got == reported || got == reported + 1)
        << "round " << round << ": reported " << reported << ", store holds " << got;
    ASSERT_EQ(s.GetString("echo", std::to_string(committed)), std::to_string(got))
        << "keys of one save commit together";
    ASSERT_EQ(s.GetFloat("half", committed * 0.5f), got * 0.5f);
    committed = got;
  }
  for (auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("damaged"), std::string::npos)
        << "the store was never damaged";
  std::filesystem::remove_all(dir);
}
