#pragma once
// A fight in the test room: the ninja at the centre, a difficulty with exact binary
// timings (frames of 1/64 s), soldiers with a shell-firing weapon, shell templates.

#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/settings_store.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/templates.h"
#include "engine/testing/test_world.h"

#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/shell.h"
#include "src/player/player_context.h"
#include "src/stage/difficulty.h"

#include "tests/enemies/enemy_fixture.h"
#include "tests/player/stage_fixture.h"

namespace fight {

inline constexpr float kFrame = 1.0f / 64;

inline DifficultyRepository* UseDifficulty(DifficultyConfig config) {
  engine::Construction c;
  auto* d = engine::CreateObject("DifficultyRepository")
                ->AddComponent<DifficultyRepository>(engine::Prefs::Store());
  d->DifficultyConfigs = {config};
  return d;
}

// A shell template: a body without a shape, flying `speed` units per second.
template <class Kind = ShellPiston>
void RegisterShell(const std::string& name, float speed = 10, float pushForce = 0) {
  engine::Templates::Register(name, [speed, pushForce](engine::SceneObject& root) {
    auto* body = root.AddComponent<engine::Rigidbody>();
    body->SetDetectCollisions(false);
    root.SetLayer(engine::kLayerIgnoreRaycast);
    auto* shell = root.AddComponent<Kind>();
    shell->shellData.Phys = body;
    shell->shellData.Velocity = speed;
    shell->shellData.Mask = engine::Layers::GetMask({"Player", "Map", "Border"});
    shell->PushForce = pushForce;
    if constexpr (std::is_same_v<Kind, Game::Enemy::Shell::LaserShell>) {
      auto* trail = root.AddComponent<engine::TrailRenderer>();
      trail->time = 0.3f;
      shell->trailRenderer = trail;
    }
  });
}

struct Fight {
  engine::TestWorld tw;
  DifficultyRepository* difficulty;
  StageFixture stage;
  enemy_test::EnemyControll* registry;

  explicit Fight(DifficultyConfig config = {.AttackSpeed = 0.5f,
                                            .StartAttackDelay = {0.25f, 0.25f},
                                            .AttackCancellationRadius = 3},
                 engine::Vec3 playerAt = {0, 1, 0})
      : tw({.frameTime = kFrame}), difficulty(UseDifficulty(config)), stage(playerAt) {
    RegisterAttackIconTemplate();
    registry = enemy_test::MakeRegistry();
    registry->target = stage.player;
  }

  Player& player() const { return *stage.player; }
};

}  // namespace fight
