/*
 * Runs one stage of a level: it brings the player to the start, passes each frame on to the stage
 * events and raises StageComplete once the boss counts as dead and the player is close to the end
 * elevator. InitStage stores the player and subscribes to the enemies-over signal; DisableStage
 * and OnDestroy end that subscription.
 */
#include "src/game/stage.h"

#include "engine/scene/world.h"
#include "src/game/base_level.h"
#include "src/game/event_game.h"
#include "src/game/flow_hooks.h"
#include "src/game/game_handler.h"
#include "src/player/player.h"

using namespace engine;

void StageEvent::LoadStage(Stage* s) {
  stage = s;
  CallLoadStage();
}

void Stage::OnCreate() { Breakables = FlowHooks().enemies.CollectBreakables(); }

void Stage::InitStage(Player* player) {
  Chests = FlowHooks().economy.CollectChests();
  if (!EventManager::OnStageInited.Empty()) EventManager::OnStageInited(this);
  PlayerStage = player;
  if (player) player->gameObject().SetActive(true);
  // Dropping the earlier handle first keeps a repeated InitStage from leaving two subscriptions
  // with only the newer one removable.
  UnsubscribeEnemiesOver();
  // The callback resolves a Ref on each call instead of holding a raw pointer, so it does nothing
  // once the stage is gone.
  Ref<Stage> self(this);
  enemiesOver_ = FlowHooks().enemies.AddEnemiesOver([self] {
    if (Stage* s = self.Get()) s->EnemyKillOnStage();
  });
  if (player) player->PlayerTeleport(GetPlayerSpawnPosition());
  for (auto& e : stageEvents)
    if (StageEvent* ev = e.Get()) ev->LoadStage(this);
}

void Stage::UnsubscribeEnemiesOver() {
  if (enemiesOver_) FlowHooks().enemies.RemoveEnemiesOver(enemiesOver_);
  enemiesOver_ = {};
}

void Stage::DisableStage() {
  UnsubscribeEnemiesOver();
  for (auto& e : stageEvents)
    if (StageEvent* ev = e.Get()) ev->UnLoadStage();
}

void Stage::OnDestroy() { UnsubscribeEnemiesOver(); }

// A missing handler, level or boss counts as dead, so a stage without a boss can still be
// completed.
bool Stage::IsBossDead() const {
  GameHandler* gh = GameHandler::Singleton().Get();
  BaseLevel* level = gh ? gh->Level() : nullptr;
  if (!level) return true;
  SceneObject* boss = level->Boss.Get();
  if (!boss || boss->IsDestroyed()) return true;
  return FlowHooks().enemies.IsDead(*boss);
}

float Stage::GetDistToEnd() const {
  if (!PlayerStage || !endElevator) return 0;
  return Distance(PlayerStage->transform().position(), endElevator->transform().position());
}

float Stage::GetDistToStart() const {
  if (!PlayerStage || !startElevator) return 0;
  return Distance(PlayerStage->transform().position(), startElevator->transform().position());
}

Vec3 Stage::GetPlayerSpawnPosition() const {
  return startElevator ? startElevator->transform().position() : transform().position();
}

// Gives the two z bounds, not a size: a centre of 10 and a width of 4 yield {8, 12}.
Vec2 Stage::GetWidth() const {
  float z = transform().position().z;
  return {z - widthStage / 2, z + widthStage / 2};
}

void Stage::Update() {
  // GetDistToEnd returns 0 when the player or elevator is missing, which would read as having
  // arrived, so both are tested before it.
  if (IsBossDead() && PlayerStage && endElevator && !stageCompleted && GetDistToEnd() < kCompletionDistance) {
    if (!StageComplete.Empty()) StageComplete(false);
    enemyOver = false;
    stageCompleted = true;
  }
  for (auto& e : stageEvents)
    if (StageEvent* ev = e.Get()) ev->UpdateStage();
}

void Stage::LateUpdate() {
  for (auto& e : stageEvents)
    if (StageEvent* ev = e.Get()) ev->LateUpdateStage();
}
