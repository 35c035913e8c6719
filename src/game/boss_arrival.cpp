// The boss arrival: a talking copy of the level's boss meets the ninja in a short exchange.
// On a level's first stage the boss then walks to the end elevator and rides away, the
// elevator comes back and carries the ninja up, which ends the stage without a fight; on
// later stages the talking boss dissolves and the fight begins.

#include "src/game/boss_arrival.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/particle_system.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/arriving_boss.h"
#include "src/game/base_level.h"
#include "src/game/level_context.h"
#include "src/narrative/dialogue.h"
#include "src/narrative/dialogue_data.h"
#include "src/narrative/dialogue_ui.h"
#include "src/player/drag_to_aim.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/player_state_controller.h"
#include "src/presentation/camera_controll.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {

constexpr float kBossWalkSpeed = 8;  // units per second, both for the boss and the ninja
constexpr float kLiftHeight = 7.5f;
constexpr float kLiftTime = 1;
constexpr float kTurnTime = 0.2f;
const Vec3 kWeaponInHandPos{0.00029f, -0.00103f, 0};
const Vec3 kWeaponInHandEuler{-85.619f, -118.397f, 28.02f};

// Spherical blend of two vectors: the direction turns at an even rate while the length
// blends linearly (how the boss's Euler angles are turned around).
Vec3 SlerpVector(const Vec3& a, const Vec3& b, float t) {
  t = Clamp01(t);
  float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return a + (b - a) * t;
  Vec3 na = a / la, nb = b / lb;
  float dot = std::clamp(glm::dot(na, nb), -1.0f, 1.0f);
  float theta = std::acos(dot) * t;
  Vec3 dir;
  if (dot > 0.9995f) {
    dir = Normalized(na + (nb - na) * t);
  } else {
    Vec3 ortho = nb - na * dot;
    if (glm::length(ortho) < 1e-6f)
      ortho =
          std::fabs(na.x) < 0.9f ? glm::cross(na, Vec3(1, 0, 0)) : glm::cross(na, Vec3(0, 1, 0));
    ortho = glm::normalize(ortho);
    dir = na * std::cos(theta) + ortho * std::sin(theta);
  }
  return dir * (la + (lb - la) * t);
}

SceneObject* FindDescendant(SceneObject& root, std::string_view name) {
  for (const auto& ch : root.children()) {
    if (ch->name() == name) return ch.get();
    if (SceneObject* found = FindDescendant(*ch, name)) return found;
  }
  return nullptr;
}

}  // namespace

int BossArrival::Fade() {
  static const int id = Material::PropertyToID("_Fade");
  return id;
}

Routine BossArrival::BossFade(float time, Ref<SceneObject> boss) {
  std::vector<Material*> faded;
  if (SceneObject* b = boss.Get())
    if (auto* arriving = b->GetComponent<Game::Enemy::IArrivingBoss>())
      for (Material* m : arriving->GetMaterials())
        if (m && m->HasProperty(Fade())) faded.push_back(m);
  for (float t = time; t > 0; t -= Time::deltaTime()) {
    // The materials belong to the boss's renderers: touch them only while it lives.
    if (!boss) co_return;
    for (Material* m : faded) m->SetFloat(Fade(), t / time);
    co_await NextFrame{};
  }
  SceneObject* b = boss.Get();
  if (!b) co_return;
  if (SceneObject* effect = FindDescendant(*b, "FadeEffect")) {
    // The dissolve's particles outlive the boss: they stay with the stage.
    if (Stage* stage = level_ ? level_->CurrentStage.Get() : nullptr)
      effect->SetParent(&stage->gameObject());
    if (auto* ps = effect->GetComponent<ParticleSystem>()) ps->Play();
  }
}

void BossArrival::Begin(BaseLevel& level, int entry) {
  level_ = &level;
  const auto& all = Narrative::DialogueDataController::GetInstance().Data().StagesDialogueData;
  Stage* stage = level.CurrentStage.Get();
  if (entry < 0 || entry >= static_cast<int>(all.size()) || !stage) return;
  auto* dialogue = level.gameObject().AddComponent<Narrative::Dialogue>();
  dialogue->Name =
      "Level " + std::to_string(all[entry].Level) + " stage " + std::to_string(all[entry].Stage);
  dialogue->Replicas = all[static_cast<size_t>(entry)].Replicas;
  dialogue->DelayBetweenReplicas = 0.5f;

  Vec3 at = stage->NarrativeBossPlace ? stage->NarrativeBossPlace->transform().position()
                                      : stage->transform().position();
  Ref<SceneObject> boss = level.SpawnBoss(level.bossTemplate, at, Euler(0, -90, 0));
  if (SceneObject* b = boss.Get()) {
    auto* arriving = b->GetComponent<Game::Enemy::IArrivingBoss>();
    // The talking boss goes with its stage if the stage is taken away mid-sequence.
    b->SetParent(&stage->gameObject());
    if (level.CurrStageNumber == 0) {
      if (arriving) arriving->SetNeedUpdateTarget(false);
      // The bazooka boss shoulders its weapon; every other boss holds it down in its hand.
      if (b->name() != "BossBazooka(Clone)") {
        if (arriving) arriving->SetActiveIKFabrics(false);
        SceneObject* weapon = arriving ? arriving->WeaponObject() : nullptr;
        SceneObject* finger = arriving ? arriving->RightFingerObject() : nullptr;
        if (weapon && finger) {
          weapon->SetParent(finger);
          weapon->transform().SetLocalPosition(kWeaponInHandPos);
          weapon->transform().SetLocalRotation(Euler(kWeaponInHandEuler));
        }
      }
      if (CameraControll* cam = CameraControll::Singleton.Get())
        cam->SetPosition(b->transform().position() + Up() * 1.0f + Right() * 0.8f);
    }
  }
  StartRoutine(ShowDialogueProcess(1.5f, dialogue, boss));
}

void BossArrival::InitDialogue(Narrative::Dialogue& dialogue, SceneObject* bossTr) {
  dialogue.IsShowed = false;
  dialogue.Canvas = canvas;
  Narrative::DialogueUI* ui = Narrative::DialogueUI::Singleton.Get();
  dialogue.ReplicasContainer = ui ? ui->ReplicasContainer : nullptr;
  ::Player* p = level_ ? level_->ThePlayer() : nullptr;
  dialogue.AuthorsReplicasUI = {
      {.Author = "Player",
       .ReplicaUi = playerReplicaUiTemplate,
       .AuthorTransform = p ? &p->gameObject() : nullptr,
       .Offset = {-124, 103}},
      {.Author = "Boss",
       .ReplicaUi = bossReplicaUiTemplate,
       .AuthorTransform = bossTr,
       .Offset = {152.84f, 282.35f}},
  };
}

namespace {

// The exit's platform of a stage: the object the boss and then the ninja ride up.
SceneObject* ExitPlatform(Stage& stage) {
  for (const Ref<StageEvent>& e : stage.stageEvents)
    if (StageEvent* ev = e.Get())
      if (SceneObject* platform = ev->ExitPlatform()) return platform;
  return nullptr;
}

}  // namespace

Routine BossArrival::ShowDialogueProcess(float delay, Ref<Narrative::Dialogue> dialogue,
                                         Ref<SceneObject> boss) {
  BaseLevel& level = *level_;
  const Ref<Stage> stage = level.CurrentStage;
  // A stage taken away mid-sequence (a restart) ends it: the next load starts its own. The
  // level lives on this component's object, so it outlives the routine.
  auto gone = [&level, stage] { return !stage || level.CurrentStage != stage; };
  co_await Seconds{delay};
  if (!dialogue || gone()) co_return;
  if (level.CurrStageNumber == 0)
    if (::Player* p = level.ThePlayer()) p->StateController().BeginControll();
  level.CurrentDialogue = dialogue;
  InitDialogue(*dialogue, boss.Get());
  dialogue->ShowDialog();
  if (auto* ui = Narrative::DialogueUI::Singleton.Get()) ui->SetActive(true);
  while (dialogue && !dialogue->IsShowed) {
    if (gone()) {
      // The stage went away mid-exchange: its lines stop with it, and the exchange of the
      // stage loaded since (if it has begun) keeps the panel.
      dialogue->SkipDialogue();
      if (level.CurrentDialogue == dialogue.Get()) {
        level.CurrentDialogue = nullptr;
        if (auto* ui = Narrative::DialogueUI::Singleton.Get()) ui->SetActive(false);
      }
      co_return;
    }
    co_await NextFrame{};
  }
  if (auto* ui = Narrative::DialogueUI::Singleton.Get()) ui->SetActive(false);
  if (gone()) co_return;

  if (level.CurrStageNumber != 0) {
    co_await BossFade(bossFadeTime, boss);
    if (SceneObject* b = boss.Get()) Destroy(b);
    co_await Seconds{0.1f};
    if (gone()) co_return;
    if (::Player* p = level.ThePlayer()) p->StateController().EndControll();
    StageContext::Of().enemies->StartAttackAll();
    if (DragToAim* hint = DragToAim::Singleton.Get()) {
      hint->Show();
      hint->Hide(3);
    }
    level.CurrentDialogue = nullptr;
    co_return;
  }

  co_await Seconds{0.1f};
  level.CurrentDialogue = nullptr;
  if (gone()) co_return;
  SceneObject* platformObj = ExitPlatform(*stage);
  const Ref<SceneObject> platform = platformObj;
  Vec3 P = platformObj
               ? platformObj->transform().position()
               : (stage->endElevator ? stage->endElevator->transform().position() : Vec3(0));
  if (!platformObj)
    Log::Error("stage \"", stage->gameObject().name(), "\" has no end elevator to ride away on");

  auto turnAround = [](Ref<SceneObject> who) -> Routine {
    if (!who) co_return;
    const Vec3 from = who->transform().eulerAngles();
    const Vec3 to = from + Vec3(0, 180, 0);
    for (float remaining = kTurnTime; remaining > 0;) {
      co_await NextFrame{};
      if (!who) co_return;
      remaining -= Time::deltaTime();
      who->transform().SetEulerAngles(
          SlerpVector(from, to, 1 - std::max(remaining, 0.0f) / kTurnTime));
    }
  };
  // Moves objects from where they are by `rise` over the lift time, all by the same blend.
  auto lift = [](std::vector<Ref<SceneObject>> objects, float rise, ::Player* rider) -> Routine {
    std::vector<Vec3> from;
    for (auto& o : objects) from.push_back(o ? o->transform().position() : Vec3(0));
    const Vec3 riderFrom = rider ? rider->transform().position() : Vec3(0);
    // Declared outside the loop on purpose: a position built inside it, as a temporary passed
    // by reference, was miscompiled by the web build's clang, which kept the temporary on the
    // stack of one resumption while hoisting its address out of the loop, across the wait;
    // later frames then set the ninja and the platform from a stale stack slot (y near 0).
    // A variable that lives across the wait lives in the routine's frame, where its address
    // holds. scripts/check_web_routines.py finds the pattern in the web build.
    Vec3 at;
    for (float t = 0; t < kLiftTime;) {
      co_await NextFrame{};
      t += Time::deltaTime();
      float k = Clamp01(t / kLiftTime);
      for (size_t i = 0; i < objects.size(); ++i)
        if (SceneObject* o = objects[i].Get()) {
          at = Lerp(from[i], from[i] + Up() * rise, k);
          o->transform().SetPosition(at);
        }
      if (rider) {
        at = Lerp(riderFrom, riderFrom + Up() * rise, k);
        rider->StateController().SetPosition(at);
      }
    }
  };

  // The boss turns, walks onto the platform, turns to face the room and rides away.
  co_await turnAround(boss);
  if (SceneObject* b = boss.Get())
    if (auto* arriving = b->GetComponent<Game::Enemy::IArrivingBoss>()) arriving->RunAnim();
  while (boss && boss->transform().position().x < P.x && boss->transform().forward().x > 1e-3f) {
    boss->transform().SetPosition(boss->transform().position() +
                                  boss->transform().forward() * kBossWalkSpeed * Time::deltaTime());
    co_await NextFrame{};
  }
  if (gone()) co_return;
  if (SceneObject* b = boss.Get())
    if (auto* arriving = b->GetComponent<Game::Enemy::IArrivingBoss>()) arriving->IdleAnim();
  co_await turnAround(boss);
  std::vector<Ref<SceneObject>> platformAndBoss;
  platformAndBoss.push_back(platform);
  platformAndBoss.push_back(boss);
  std::vector<Ref<SceneObject>> platformOnly;
  platformOnly.push_back(platform);
  co_await lift(platformAndBoss, kLiftHeight, nullptr);
  if (SceneObject* b = boss.Get()) Destroy(b);
  co_await lift(platformOnly, -kLiftHeight, nullptr);
  if (gone()) co_return;

  // The empty platform is back: the ninja walks on and rides up, which ends the stage.
  ::Player* p = level.ThePlayer();
  if (p) {
    PlayerStateController& control = p->StateController();
    control.PlayerRun();
    while (p->transform().position().x < P.x && p->transform().right().x > 1e-3f) {
      float before = p->transform().position().x;
      control.SetPosition(p->transform().position() +
                          p->transform().right() * kBossWalkSpeed * Time::deltaTime());
      // A ninja that cannot be moved ends its walk here rather than hold the sequence forever.
      if (p->transform().position().x <= before && Time::deltaTime() > 0) break;
      co_await NextFrame{};
      if (gone()) co_return;
    }
    // The ninja boards where the end elevator carries its rider: on a room whose exit
    // stands on a ledge, the walk along the floor ends below the cabin, and a ride from
    // there would never reach the stage's end point.
    Vec3 at = p->transform().position();
    Vec3 board{P.x, at.y, at.z};
    for (const Ref<StageEvent>& e : stage->stageEvents)
      if (StageEvent* ev = e.Get(); ev && ev->ExitPlatform() && platform)
        board = platform->transform().TransformPoint(ev->RiderPosition());
    control.SetPosition(board);
    control.PlayerStay();
    co_await lift(platformOnly, kLiftHeight, p);
  }
  if (auto* ui = Narrative::DialogueUI::Singleton.Get()) ui->SetActive(false);
  PlayerContext::Of().slowMotion->UnpauseTimeControl();
  Time::SetTimeScale(1);
  Time::SetFixedDeltaTime(0.02f);
}
