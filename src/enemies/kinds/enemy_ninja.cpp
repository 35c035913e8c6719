/*
 * Moves the ninja by physics impulses under the control of two routines. MoveProcess waits,
 * launches the body at the next point, polls until it is near, then starts PointReachedProcess to
 * settle the landing. `isFly` links them to Tick: it is set at launch and cleared after the
 * settle, and attacks wait for it. Contacts come back from NinjaPhysics through NinjaConnect,
 * which can end the flight. OnCreate has to run first, because Start and LateUpdate use
 * ninjaPhysics without a null check.
 */
#include "src/enemies/kinds/enemy_ninja.h"

#include "engine/anim/animator.h"
#include "engine/anim/ik_solvers.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/scene/scene_object.h"

#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/weapon.h"
#include "src/enemies/kinds/shuriken_ik.h"
#include "src/player/contact_physics.h"
#include "src/player/ground_detect.h"
#include "src/player/jump_explosion.h"
#include "src/player/player.h"
#include "src/stage/pause.h"

namespace Game::Enemy {

using engine::SceneObject;
using engine::Vec3;

namespace {
constexpr float kFacingYaw = 90.0f;
const Vec3 kLift(0, EnemyNinja::kAimLift, 0);
}  // namespace

// The order matters: the body is fetched before NinjaPhysics receives it, and the animation
// control receives the finished NinjaPhysics. contactPhysics and groundDetect are not looked up
// here, so they must be assigned beforehand.
void EnemyNinja::OnCreate() {
  Enemy::OnCreate();
  jumpExplosion = GetComponent<JumpExplosion>();
  rigidbody = GetComponent<engine::Rigidbody>();
  // Built-in gravity is off because FixedUpdate adds its own quarter; with both, the ninja would
  // fall at 1.25 times normal.
  if (engine::Rigidbody* rb = rigidbody.Get()) rb->SetUseGravity(false);
  ninjaPhysics = std::make_unique<NinjaPhysics>();
  ninjaPhysics->SetRigidbody(rigidbody.Get(), GetComponent<engine::CapsuleCollider>(),
                             contactPhysics.Get(), groundDetect.Get());
  ninjaPhysics->PlayerConnect.Add(this, &EnemyNinja::NinjaConnect);
  ninjaPhysics->PlayerStartFly.Add(this, &EnemyNinja::OnNinjaStartFly);
  animationControll = std::make_unique<NinjaAnimationControll>();
  animationControll->SetParams(ninjaPhysics.get(), GetComponentInChildren<engine::Animator>(true),
                               this);
}

void EnemyNinja::Start() {
  Enemy::Start();
  StartRoutine(MoveProcess());
  if (engine::FabrikSolver* head = headIK.Get()) {
    EnemyControll* reg = EnemyControll::Singleton();
    if (Player* p = reg ? reg->target.Get() : nullptr) head->SetTarget(&p->transform());
  }
  ninjaPhysics->ResetParams();
  canMove = true;
}

// VelocityChange ignores mass and is not scaled by time, hence the step factor: gravity 9.81 and a
// step of 0.02 s add about 0.05 units per second each step.
void EnemyNinja::FixedUpdate() {
  // A quarter of normal gravity: the ninja hangs in the air long enough to be read.
  if (engine::Rigidbody* rb = rigidbody.Get())
    rb->AddForce(engine::Physics::gravity() * (0.25f * engine::Time::fixedDeltaTime()),
                 engine::ForceMode::VelocityChange);
}

void EnemyNinja::LateUpdate() { ninjaPhysics->MoveRunUpdate(); }

bool EnemyNinja::IsGrounded() const {
  return engine::Physics::Raycast(transform().position(), -engine::Up(), kGroundRay,
                                  groundCheckMask);
}

// Attacking depends on `isFly`, which outlasts the landing by the settle time. Turning depends on
// the ground probe alone, so the two may resume at different moments.
void EnemyNinja::Tick(Player& target) {
  if (!lay && !isFly) attackTarget.UpdateTarget(target, engine::Time::deltaTime());
  if (!lay && IsGrounded()) orientation.UpdateTarget(target.transform().position());
}

engine::Signal<engine::Transform*>* EnemyNinja::ThrowEnded() {
  Anim::ShurikenIK* hand = ShurikenIk.Get();
  return hand ? &hand->OnAttackAnimEnd : nullptr;
}

void EnemyNinja::StartThrow(engine::Transform* target) {
  if (Anim::ShurikenIK* hand = ShurikenIk.Get()) hand->Attack(target);
}

// Contacts are ignored while GetMove is true. The limit of -0.1 admits walls whose normal tips
// slightly downward: a wall at 0 holds, a ceiling at -1 does not.
void EnemyNinja::NinjaConnect(const engine::Collision&) {
  if (ninjaPhysics->GetMove()) return;
  // Floors and walls hold the ninja; a ceiling does not.
  if (ninjaPhysics->GetNormalContact().y >= -0.1f) ninjaPhysics->PlayerStopFly();
}

void EnemyNinja::OnNinjaStartFly() {
  if (JumpExplosion* j = jumpExplosion.Get()) j->Play();
}

void EnemyNinja::CallKill() {
  Enemy::CallKill();
  SetHeldWeapon(false);
  SetActiveIKFabrics(false);
  // A landing still settling would otherwise switch the held weapon and the IK back on after
  // death.
  if (pointReachedSequence) StopRoutine(pointReachedSequence);
}

void EnemyNinja::SetHeldWeapon(bool held) {
  if (Weapon::Weapon* w = weapon.Get()) w->gameObject().SetActive(held);
  if (SceneObject* loose = weaponForRagdoll.Get()) loose->SetActive(!held);
}

// `canMove` is checked only before a launch, so StopMove in mid-leap lets that leap finish.
engine::Routine EnemyNinja::MoveProcess() {
  auto paused = [] { return Pause::IsPause(); };
  for (;;) {
    co_await engine::While{paused};
    const size_t count = movePoints.size();
    for (size_t i = 0; i < count; ++i) {
      co_await engine::Seconds{delayBetweenJumps};
      co_await engine::While{paused};
      co_await engine::While{[this] { return !canMove; }};
      // With 3 points, i = 0, 1, 2 heads for points 1, 2, 0, so the first leap goes to the second
      // point.
      const size_t p = NextPoint(i, count);
      SceneObject* point = movePoints[p].Get();
      if (!point) break;

      engine::Rigidbody* rb = rigidbody.Get();
      const Vec3 d = point->transform().position() - transform().position() + kLift;
      if (rb) {
        // Position locks are released and old motion cleared, so the impulse alone decides the
        // launch.
        rb->SetConstraints(engine::kFreezeRotation);
        rb->SetVelocity(Vec3(0));
        rb->SetAngularVelocity(Vec3(0));
        rb->AddForce(d * kJumpImpulse, engine::ForceMode::Impulse);
      }
      ninjaPhysics->SetStartJump();
      isFly = true;
      SetHeldWeapon(false);
      const float dx = point->transform().position().x - transform().position().x;
      transform().SetRotation(engine::Euler(0, dx >= 0 ? kFacingYaw : -kFacingYaw, 0));
      SetActiveIKFabrics(false);

      bool lost = false;
      for (;;) {
        // Fetched again each frame, since the point may be destroyed during the flight. Losing it
        // ends the round, and the patrol restarts at i = 0.
        point = movePoints[p].Get();
        if (!point) {
          lost = true;
          break;
        }
        if (!Pause::IsPause() && engine::Distance(transform().position() + kLift,
                                                  point->transform().position()) <= kReach)
          break;
        co_await engine::NextFrame{};
      }
      if (lost) break;
      // Runs beside the patrol, so the settle of 0.5 s overlaps the wait before the next leap.
      pointReachedSequence = StartRoutine(PointReachedProcess());
    }
  }
}

engine::Routine EnemyNinja::PointReachedProcess() {
  co_await engine::Seconds{kLandingSettle};
  // Away from the ground, as on a wall, the weapon and IK stay off, yet `isFly` still clears.
  if (IsGrounded()) {
    SetActiveIKFabrics(true);
    SetHeldWeapon(true);
  }
  isFly = false;
}

}  // namespace Game::Enemy
