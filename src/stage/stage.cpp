/*
 * Runs one room from setup to completion. InitStage gathers the chests, places the player,
 * subscribes to the enemies-over signal and loads the stage events; Update then tests for
 * completion and passes each frame on to those events. DisableStage and OnDestroy both drop the
 * subscription, which lives in the world's shared context and not in the stage.
 */
#include "src/stage/stage.h"

#include "engine/scene/world.h"

#include "src/stage/breakable.h"
#include "src/stage/event_game.h"
#include "src/stage/stage_context.h"

using namespace engine;

void StageEvent::LoadStage(Stage* s) {
  stage = s;
  CallLoadStage();
}

namespace {
template <class T>
std::vector<Ref<Component>> AllOfType() {
  std::vector<Ref<Component>> out;
  // The interfaces searched for do not derive from Component, so a cross-cast is needed to hold
  // the result in a Ref.
  for (T* t : FindObjectsOfType<T>())
    if (auto* c = dynamic_cast<Component*>(t)) out.emplace_back(c);
  return out;
}
}  // namespace

void Stage::OnCreate() { Breakables = AllOfType<Game::IBreakable>(); }

void Stage::InitStage(StagePlayer* player) {
  Chests = AllOfType<IStageChest>();
  // Subscribers find Chests already filled, but PlayerStage is not yet set by this call.
  if (!EventManager::OnStageInited.Empty()) EventManager::OnStageInited(this);
  PlayerStage = player;
  if (player) player->gameObject().SetActive(true);
  // Dropping an earlier subscription first keeps a second InitStage from leaving two.
  UnsubscribeEnemiesOver();
  // The callback holds a Ref, not a raw pointer, so it does nothing once the stage is destroyed.
  Ref<Stage> self(this);
  enemiesOver_ = StageContext::Of().EnemiesOver.Add([self] {
    if (Stage* s = self.Get()) s->EnemyKillOnStage();
  });
  if (player) player->PlayerTeleport(GetPlayerSpawnPosition());
  for (auto& e : stageEvents)
    if (StageEvent* ev = e.Get()) ev->LoadStage(this);
}

void Stage::UnsubscribeEnemiesOver() {
  if (enemiesOver_) StageContext::Of().EnemiesOver.Remove(enemiesOver_);
  enemiesOver_ = {};
}

void Stage::DisableStage() {
  UnsubscribeEnemiesOver();
  for (auto& e : stageEvents)
    if (StageEvent* ev = e.Get()) ev->UnLoadStage();
}

void Stage::OnDestroy() { UnsubscribeEnemiesOver(); }

bool Stage::IsBossDead() const {
  const StageContext& context = StageContext::Of();
  LevelView* level = context.Level();
  if (!level) return true;
  SceneObject* boss = level->Boss.Get();
  if (!boss || boss->IsDestroyed()) return true;
  // With no roster bound the answer is false, so a boss still in the scene counts as alive.
  return context.enemies->IsDead(*boss);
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

Vec2 Stage::GetWidth() const {
  float z = transform().position().z;
  // A room at z = 5 with width 10 spans {0, 10}.
  return {z - widthStage / 2, z + widthStage / 2};
}

void Stage::Update() {
  // The player and elevator are tested before the distance, because GetDistToEnd returns 0 when
  // either is missing and 0 would pass as arrival.
  if (IsBossDead() && PlayerStage && endElevator && !stageCompleted &&
      GetDistToEnd() < kCompletionDistance) {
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
