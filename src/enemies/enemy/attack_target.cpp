/*
 * Keeps an enemy's weapon or spine pointed at the ninja and decides when it fires. Init binds the
 * weapon, enemy and firing pattern, then hooks the manner of shooting to OnAttack: a direct Fire,
 * or a throw whose end fires. UpdateTarget steps one cycle per frame, and its stages return early
 * until their own timers have run out, so their order in the code is the order of the attack.
 * StartAttack and StopAttack switch the cycle on and off, while aiming goes on either way.
 */
#include "src/enemies/enemy/attack_target.h"

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/ragdoll.h"
#include "src/stage/difficulty.h"

namespace Game::Enemy {

using engine::Vec3;

namespace {

// The configuration enemies are set up with; the defaults without a difficulty store.
const DifficultyConfig& CurrentConfig() {
  static const DifficultyConfig fallback{};
  // Looked up at each call: Init copies the attack speed and start delay once, while UpdateTarget
  // reads the cancellation radius afresh, so a later change of difficulty reaches an existing
  // enemy only through the radius.
  DifficultyRepository* repo = DifficultyRepository::Instance().Get();
  if (!repo || repo->DifficultyConfigs.empty()) return fallback;
  return repo->GetCurrentDifficultyConfig();
}

IThrowingEnemy* Thrower(Enemy* e) { return dynamic_cast<IThrowingEnemy*>(e); }

}  // namespace

AttackTarget::AttackTarget() = default;
AttackTarget::~AttackTarget() = default;

IShooter* AttackTarget::Shooter() const { return shooter ? shooterPtr : nullptr; }
void AttackTarget::SetShooter(IShooter* s) {
  // A pattern that is not a component counts as none, because there would be no handle to tell
  // whether it still lives.
  shooter = dynamic_cast<engine::Component*>(s);
  shooterPtr = shooter ? s : nullptr;
}
Weapon::Weapon* AttackTarget::GetWeapon() const { return weapon.Get(); }
Enemy* AttackTarget::GetEnemy() const { return enemy.Get(); }

void AttackTarget::Init(Weapon::Weapon* w, Enemy* e, IShooter* s) {
  weapon = w;
  enemy = e;
  SetShooter(s);
  const DifficultyConfig& config = CurrentConfig();
  speedAttack = config.AttackSpeed;
  CurrentBeforeAttackDelay = BeforeAttackDelay;
  CurrentAfterAttackDelay = AfterAttackDelay;
  IThrowingEnemy* thrower = Thrower(e);
  throws = thrower != nullptr;
  if (thrower) {
    // The star leaves when the throw ends, at the target the throw was aimed at.
    if (auto* ended = thrower->ThrowEnded()) {
      // The handler keeps the pattern's handle, so a throw that ends after the pattern is gone
      // fires nothing.
      engine::Ref<engine::Component> pattern = shooter;
      ended->Add([pattern](engine::Transform* target) {
        if (auto* p = dynamic_cast<IShooter*>(pattern.Get())) p->Fire(target);
      });
    }
    engine::Ref<Enemy> self = e;
    OnAttack.Add([self](Enemy*, engine::Transform* target) {
      if (auto* t = Thrower(self.Get())) t->StartThrow(target);
    });
  } else {
    // The pattern is looked up at each shot, so one set later through SetShooter is the one that
    // fires.
    OnAttack.Add([this](Enemy*, engine::Transform* target) {
      if (IShooter* p = Shooter()) p->Fire(target);
    });
  }
  StartAttackDelay = engine::Random::Range(config.StartAttackDelay.x, config.StartAttackDelay.y);
}

void AttackTarget::UpdateTarget(Player& target, float duration) {
  Weapon::Weapon* w = weapon.Get();
  Enemy* e = enemy.Get();
  if (!w || !e) return;
  // 1. Aim, in the play plane.
  Vec3 toTarget = target.transform().position() - w->transform().position();
  toTarget.z = 0;
  toTarget = engine::Normalized(toTarget);
  // The spine goes on following the ninja through the wind-up, while a held weapon stops turning
  // once needSetWeaponDir is cleared.
  if (e->SpineDirToEnemy) {
    ::Ragdoll* rd = e->Ragdoll.Get();
    if (engine::SceneObject* spine = rd ? rd->Spine2IK.Get() : nullptr)
      if (toTarget != Vec3(0)) spine->transform().SetRotation(engine::LookRotation(toTarget));
  } else if (!throws && needSetWeaponDir) {
    w->SetDirection(toTarget);
  }
  // 2. The cycle runs only in a fight, and stands still while a burst is firing.
  IShooter* pattern = Shooter();
  if (!IsAttack || !pattern || pattern->IsFiring()) return;
  // 3. The start delay, waited again before every charge.
  if (CurrentStartAttackDelay < StartAttackDelay) {
    // The step that completes the delay returns too, so the charge starts growing one frame later.
    CurrentStartAttackDelay += duration;
    return;
  }
  // 4. The charge grows whether or not the ninja is in sight.
  CurrentAttackDelay += duration;
  // 5.
  if (!CheckPlayerShot(target)) return;
  // 6. The warning at half charge.
  if (!halfAttack && CurrentAttackDelay >= 0.5f * speedAttack) {
    halfAttack = true;
    PlayerContext::Of().sounds->PlayEnemyPreAttackSound();
  }
  // 7.
  if (CurrentAttackDelay < speedAttack) return;
  // 8. The shot (tested before the wind-up counts down, so a wind-up delays it a step).
  float d = engine::Distance(e->transform().position(), target.transform().position());
  // At or inside the radius the shot is withheld, but the cycle still runs through wind-up and
  // recovery and then starts over.
  if (AttackPlayerIfNear || d > CurrentConfig().AttackCancellationRadius) {
    if (!attacked && CurrentBeforeAttackDelay <= 0) {
      OnAttack(e, &target.transform());
      attacked = true;
    }
    needSetWeaponDir = false;
  }
  // 9. Wind-up.
  if (CurrentBeforeAttackDelay > 0) {
    // With a wind-up of 0.03 s and steps of 0.02 s, the shot test sees 0.03, then 0.01, then
    // -0.01, and fires on the third step.
    CurrentBeforeAttackDelay -= duration;
    return;
  }
  // 10. Recovery.
  if (CurrentAfterAttackDelay > 0) {
    CurrentAfterAttackDelay -= duration;
    return;
  }
  // 11. The next cycle.
  CurrentStartAttackDelay = 0;
  halfAttack = false;
  needSetWeaponDir = true;
  CurrentBeforeAttackDelay = BeforeAttackDelay;
  CurrentAttackDelay = 0;
  CurrentAfterAttackDelay = AfterAttackDelay;
  attacked = false;
}

void AttackTarget::StartAttack() {
  IsAttack = true;
  OnStartAttack();
}

void AttackTarget::StopAttack() {
  IsAttack = false;
  CurrentAttackDelay = 0;
  StartAttackDelay = 0;
  OnStopAttack();
}

// The first thing the ray meets must be on the player layer; other enemies are not in the mask and
// do not block it. While this is false UpdateTarget stops after the charge, so wind-up and
// recovery wait as well.
bool AttackTarget::CheckPlayerShot(Player& target) const {
  Weapon::Weapon* w = weapon.Get();
  if (!w) return false;
  Vec3 origin = w->GetPosFire();
  Vec3 direction = engine::Normalized(target.transform().position() - origin);
  static const engine::LayerMask mask = engine::Layers::GetMask({"Player", "Map", "Border"});
  engine::RaycastHit hit;
  if (!engine::Physics::Raycast(origin, direction, hit, engine::kInfinity, mask)) return false;
  engine::Collider* c = hit.collider.Get();
  return c && c->layer() == engine::kLayerPlayer;
}

}  // namespace Game::Enemy
