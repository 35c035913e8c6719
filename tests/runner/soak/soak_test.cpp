// Many autoplayed runs with the game's invariants checked after every frame. In the
// sanitizer build the budget is shorter; any sanitizer report fails the run.

#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/runtime.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/economy/player_profile.h"
#include "src/game/game_handler.h"
#include "src/game/scene_load.h"
#include "src/player/player.h"
#include "src/runner/game_session.h"

#include "tests/runner/run_program.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 2;
constexpr int kFramesPerRun = 2000;
#else
constexpr int kRuns = 6;
constexpr int kFramesPerRun = 15000;
#endif
// Far above what a stage holds; a leak of objects per frame or per stage crosses it.
constexpr size_t kMaxComponents = 20000;

// Where the soak plays: the repeat level when the build list has one, else the first level.
std::string SoakScene() {
  const auto build = nlohmann::json::parse(runtest::ReadText("content/build.json"));
  for (const auto& s : build["scenes"]) {
    const std::string name = std::filesystem::path(s.get<std::string>()).stem().string();
    if (SceneLoad::IsRepeatScene(name)) return name;
  }
  return "";
}

bool FinitePositions(const engine::SceneObject& o, std::string& bad) {
  const engine::Vec3 p = o.transform().position();
  if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
    bad = o.name();
    return false;
  }
  for (const auto& ch : o.children())
    if (!FinitePositions(*ch, bad)) return false;
  return true;
}

}  // namespace

TEST(Soak, AutoplayedRunsKeepEveryInvariantOnEveryFrame) {
  const std::string scene = SoakScene();
  for (int run = 0; run < kRuns; ++run) {
    runtest::TempFolder data("dr-soak-" + std::to_string(run));
    Runner::RunOptions o;
    o.headless = true;
    o.autoplay = true;
    o.seed = 100 + run;
    o.dataDir = data.path.string();
    // Every other run lets the rewarded videos pay, so both failure paths are walked.
    o.simulateAds = run % 2 ? "succeed" : "none";
    o.scene = scene;
    Runner::GameSession session(o);
    engine::World& world = session.runtime().world();
    size_t most = 0;
    for (int f = 0; f < kFramesPerRun; ++f) {
      session.Frame();
      SCOPED_TRACE("run " + std::to_string(run) + ", frame " + std::to_string(f));
      for (engine::Scene* s : {&world.activeScene(), &world.persistentScene()})
        for (const auto& root : s->roots()) {
          std::string bad;
          ASSERT_TRUE(FinitePositions(*root, bad)) << "position of " << bad;
        }
      if (GameHandler* gh = GameHandler::Singleton().Get())
        if (Player* p = gh->Player.Get()) {
          ASSERT_GE(p->Health(), 0);
          ASSERT_LE(p->Health(), p->MaxHealth);
        }
      const int keys = engine::Prefs::GetInt(PlayerProfile::KeysCountKey, 0);
      ASSERT_TRUE(keys >= 0 && keys <= PlayerProfile::MaxKeys) << keys;
      ASSERT_GE(engine::Prefs::GetInt(PlayerProfile::SoftCoinsKey, 0), 0);
      most = std::max(most, world.componentCount());
      ASSERT_LT(world.componentCount(), kMaxComponents);
    }
    EXPECT_GT(session.observer().stagesCompleted(), 0) << "run " << run << " got nowhere";
    std::printf("soak run %d (%s): %d stages, %d deaths, at most %zu components\n", run,
                scene.empty() ? "from the start" : scene.c_str(),
                session.observer().stagesCompleted(), session.observer().deaths(), most);
  }
}
