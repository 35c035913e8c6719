/*
 * Drives the player's ninja from input to leap, hit, death and respawn. OnCreate builds the parts,
 * and Update then runs the aim and the attack while the game is unpaused, the ninja alive and no
 * scripted control active. A released aim raises OnJumpInEnemy, whose handler sets the flags that
 * decide the launch speed, so the signal must run before the velocity is set. Damage goes through
 * the stored health into either Dead or a spell of invulnerability with a blink, both run as
 * routines. Skins replace renderers while the blink level is carried over.
 */
#include "src/player/player.h"

#include "engine/anim/character_look.h"
#include "engine/anim/rig.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/player/animation_controll.h"
#include "src/player/animation_material.h"
#include "src/player/contact_physics.h"
#include "src/player/entity_blood.h"
#include "src/player/ground_detect.h"
#include "src/player/jump_explosion.h"
#include "src/player/player_context.h"
#include "src/player/ragdoll.h"
#include "src/player/rig_dressing.h"
#include "src/player/take_damag.h"
#include "src/player/time_controll.h"
#include "src/player/weapon_vfx.h"
#include "src/skins/skin.h"
#include "src/skins/skin_service.h"
#include "src/stage/pause.h"
#include "src/stage/stage_context.h"

using namespace engine;

namespace {
// The material property the blink fades.
const int kFade = Material::PropertyToID("_Fade");
const int kIsGrounded = Animator::StringToHash("IsGrounded");
// The blink's two levels, and the dust poof's size under its parent.
constexpr float kBlinkLow = 0.1f;
constexpr float kDustPoofScale = 0.75f;
}  // namespace

Player::Player() : stateController_(std::make_unique<PlayerStateController>()) {}
Player::~Player() = default;

Ragdoll* Player::GetRagdoll() const { return ragdoll.Get(); }

void Player::OnCreate() {
  ragdoll = gameObject().GetComponentInChildren<Ragdoll>(true);
  animator = gameObject().GetComponentInChildren<Animator>(true);
  // Goes in first and is skipped in the loop below, so it is not listed twice.
  if (meshRenderer) fadeRenderers_.push_back(meshRenderer);
  if (AnimationMaterial* am = animationMaterial.Get())
    if (SceneObject* model = am->PlayerSkin.Get())
      for (MeshRenderer* r : model->GetComponentsInChildren<MeshRenderer>(true))
        if (r != meshRenderer.Get()) fadeRenderers_.push_back(r);
  InstantiateDustPoof();
  hoverJump_ = std::make_unique<HoverJump>();
  hoverJump_->SetForce(forceJumpMin, forceJumpMax);
  playerPhysics_ = std::make_unique<::PlayerPhysics>();
  CapsuleCollider* bodyCapsule = nullptr;
  if (AnimationMaterial* am = animationMaterial.Get()) bodyCapsule = am->PlayerCollider.Get();
  // The physics body must be complete before the animation and state controllers receive a raw
  // pointer to it below.
  playerPhysics_->SetRigidbody(rigidbody.Get(), bodyCapsule, contactPhysics.Get(),
                               groundDetect.Get());
  attackEnemy_ = std::make_unique<AttackEnemy>();
  attackEnemy_->Init(EnemyAttackCollider.Get(), this);
  animationControll_ = std::make_unique<AnimationControll>();
  animationControll_->SetParams(this, playerPhysics_.get(), attackEnemy_.get(),
                                animationMaterial.Get());
  if (TakeDamag* td = takeDamag.Get()) td->Take.Add(this, &Player::TakeDamage);
  stateController_->InitElements(this, playerPhysics_.get());
}

void Player::Start() {
  if (Skins::ISkinService* skins = PlayerContext::Of().skins->WornSkins()) {
    ApplySkin(skins->CurrentCharacterSkin());
    ApplyWeaponSkin(skins->CurrentWeaponSkin());
  }
  // UpdateHoverJump relies on this subscription: the handler sets JumpingInEnemy for the leap.
  OnJumpInEnemy.Add(this, &Player::OnJumpInEnemyHandler);
}

void Player::InstantiateDustPoof() {
  // Removing the old poof first lets this be called again without stacking effects. With no level
  // or no matching scheme, none is left.
  if (currentDustPoof) Destroy(currentDustPoof.Get());
  currentDustPoof = nullptr;
  LevelView* level = StageContext::Of().Level();
  if (!level) return;
  for (const ColorSchemeDustPoof& entry : colorSchemesDustPoof) {
    if (entry.colorScheme != level->StageColorScheme) continue;
    SceneObject* poof = entry.dustPoofTemplate.Instantiate(dustPoofParent.Get());
    if (!poof) return;
    poof->transform().SetLocalRotation(Identity());
    poof->transform().SetLocalPosition(Vec3(0));
    poof->transform().SetLocalScale(Vec3(kDustPoofScale));
    currentDustPoof = poof;
    // The leap effect must point into the new poof, since the one it used before may have just
    // been destroyed.
    if (JumpExplosion* je = jumpExplosion.Get())
      je->JumpEffect = poof->GetComponentInChildren<ParticleSystem>(true);
    return;
  }
}

int Player::Health() const { return Prefs::GetInt(CurrHPKey, MaxHealth); }

void Player::SetHealth(int value) {
  Prefs::SetInt(CurrHPKey, value);
  Prefs::Save();
  if (!OnHealthChanged.Empty()) OnHealthChanged(value);
}

void Player::Update() {
  if (Input::GetKeyDown(Key::C)) Invulnerability(InvulnerabilityDuration);
  if (!Pause::IsPause() && !isDead_ && !stateController_->PlayerControll()) {
    // The frame's pointer, handed to the aim once the interface has taken its presses.
    UpdateHoverJump(Input::Pointer());
    attackEnemy_->UpdateAttack();
    if (Animator* a = animator.Get()) {
      const LayerMask ground = groundDetect ? groundDetect->GetMask() : Layers::Bit(kLayerMap);
      // Either the short ray finds ground, or the body is locked in place with a ground contact,
      // which covers a stance the ray misses.
      const bool grounded = Physics::Raycast(transform().position(), -Up(), kGroundRay, ground) ||
                            (playerPhysics_->CheckGroundContact() && playerPhysics_->IsStop());
      a->SetBool(kIsGrounded, grounded);
    }
  } else if (hoverJump_->Active()) {
    // An aim left open by a pause, death or scripted control is dropped, so it cannot launch a
    // leap later.
    hoverJump_->Disable();
  }
}

void Player::LateUpdate() {
  if (isDead_) return;
  LevelView* level = StageContext::Of().Level();
  // On stage number 0 the camera is not moved from here.
  if (level && level->CurrStageNumber != 0)
    if (IFollowCamera* cc = PlayerContext::Of().camera.Get())
      cc->SetPosition(transform().position());
  if (!stateController_->PlayerControll() && !Pause::IsPause()) playerPhysics_->MoveRunUpdate();
}

// One step of the aim per frame: idle waits for an accepted press, aiming updates the path and
// slows time, and release launches the leap.
void Player::UpdateHoverJump(const PointerFrame& pointer) {
  HoverJump& hj = *hoverJump_;
  if (!hj.Active()) {
    if (!hj.CheckMouseClickHover(pointer)) return;
    hj.StartDetectTrajectory(pointer);
    // The target of the previous leap is let go and that leap's flags are cleared before a new aim
    // begins.
    if (IEnemyTarget* target = AsEnemyTarget(jumpEnemyTarget.Get())) target->StartMove();
    JumpingInEnemy = false;
    InvulnerableToBullets = false;
    SetTrail(false);
    return;
  }
  TimeControll* tc = TimeControll::Singleton.Get();
  if (!hj.CheckDisable(pointer)) {
    hj.Update(*this, pointer);
    if (tc) tc->PauseTimeControl();
    // A frame time of 0.01 takes 0.07 off the scale; the slowing ends once the scale is at or
    // below the floor.
    if (Time::timeScale() > kAimSlowFloor)
      TimeControll::ApplyTimeScale(Time::timeScale() - kAimSlowRate * Time::deltaTime());
    return;
  }
  // Released: the leap.
  if (tc)
    tc->ChangeTimeScaleSmoothly(TimeControll::TimeNormal, TimeControll::SlowTime, timeForSlow);
  // The trajectory and the target are read after this call, so Disable has to leave both in place.
  hj.Disable();
  if (playerPhysics_->GetMove()) playerPhysics_->StopMove();
  const Vec3 force = hj.GetTrajectory();
  // A rejected direction cancels the leap only with ground contact; in the air the leap goes
  // ahead. Time has already been told to recover by then.
  if (!playerPhysics_->CheckJumpInDirection(Normalized(force)) &&
      playerPhysics_->CheckGroundContact())
    return;
  Component* target = hj.GetEnemyInTrajectory();
  // Set before the signal, because the handler works on this field and not only on its argument.
  jumpEnemyTarget = target;
  if (!OnJumpInEnemy.Empty()) OnJumpInEnemy(target, target != nullptr);
  // Read after the handler has run. With a target and the default multiplier a force of 10 becomes
  // 15; without one it stays 10. This also replaces the velocity the handler sets when there is no
  // target.
  const Vec3 velocity = force * (JumpingInEnemy ? jumpInEnemyVelocityMultiplier : 1.0f);
  playerPhysics_->SetVelocityFly(velocity);
  if (JumpExplosion* je = jumpExplosion.Get()) je->Play();
  PlayerContext::Of().sounds->PlayPlayerJumpSound();
}

void Player::OnJumpInEnemyHandler(Component* enemy, bool jump) {
  if (jump) {
    if (enemy) {
      if (IEnemyTarget* t = AsEnemyTarget(jumpEnemyTarget.Get())) {
        t->StartMove();
        // The death subscription is called with false before true, so a second leap at the same
        // enemy does not add another one.
        t->SubscribeDeath(*this, false);
        t->StopMove();
        t->SubscribeDeath(*this, true);
      }
    }
    JumpingInEnemy = true;
    InvulnerableToBullets = true;
    SetTrail(true);
    return;
  }
  if (IEnemyTarget* t = AsEnemyTarget(jumpEnemyTarget.Get())) t->StartMove();
  // Takes the leap's extra speed back out, 15 to 10 at the default, so the multiplier must not be
  // zero.
  playerPhysics_->SetVelocityFly(playerPhysics_->GetVelocity() / jumpInEnemyVelocityMultiplier);
  JumpingInEnemy = false;
  InvulnerableToBullets = false;
  SetTrail(false);
}

void Player::OnJumpEnemyDie() {
  // Goes through the signal, so other listeners learn of the end of the leap as well as the
  // handler that cleans up.
  if (!OnJumpInEnemy.Empty()) OnJumpInEnemy(nullptr, false);
}

void Player::SetTrail(bool on) {
  ParticleSystem* trail = jumpInEnemyTrail.Get();
  if (!trail) return;
  if (on)
    trail->Play();
  else
    trail->Stop();
}

void Player::UpdateVelocity(const Vec3& velocity) { playerPhysics_->SetVelocityFly(velocity); }

void Player::TakeDamage(int damage) {
  // An ignored hit costs nothing: no health, no count, no effect.
  if (isInvulnerable_) return;
  SetHealth(Health() - damage);
  // Counts hits, not the hearts they cost.
  ++LoseCountHP;
  PlayerContext::Of().sounds->Vibrate(200);
  PlayHeartbreakEffect();
  // Health is read again from the store, so a change made by an OnHealthChanged listener counts. A
  // fatal hit returns before invulnerability and blink begin.
  if (Health() <= 0) {
    Dead(damage);
    return;
  }
  Invulnerability(InvulnerabilityDuration);
  BlinkEffect(0.3f, InvulnerabilityDuration);
}

void Player::PlayHeartbreakEffect() {
  if (ParticleSystem* fx = heartUpEffect.Get()) fx->Play();
}

void Player::Invulnerability(float duration) {
  // A call during a running spell replaces the time left, whether longer or shorter, and the one
  // routine carries on with it: 0.5 left becomes 2 after a call with 2.
  currentInvulnerabilityTime_ = duration;
  if (!IsRoutineRunning(invulnerabilityProcess_))
    invulnerabilityProcess_ = StartRoutine(InvulnerabilityProcess());
}

void Player::StopInvulnerability() {
  // A stopped routine never reaches its own last lines, so the flag is cleared here.
  isInvulnerable_ = false;
  if (invulnerabilityProcess_) StopRoutine(invulnerabilityProcess_);
  invulnerabilityProcess_ = {};
}

Routine Player::InvulnerabilityProcess() {
  isInvulnerable_ = true;
  while (currentInvulnerabilityTime_ > 0) {
    currentInvulnerabilityTime_ -= Time::deltaTime();
    co_await NextFrame{};
  }
  isInvulnerable_ = false;
  invulnerabilityProcess_ = {};
}

void Player::SetFade(float value) {
  // Remembered so that a fade can start from the current level and ApplySkin can give it to new
  // renderers.
  blinkFade_ = value;
  for (auto& ref : fadeRenderers_)
    if (Renderer* r = ref.Get())
      if (Material* m = r->material()) m->SetFloat(kFade, value);
}

void Player::BlinkEffect(float time, float duration) {
  if (IsRoutineRunning(blinkProcess_)) {
    StopRoutine(blinkProcess_);
    // The stopped blink cannot restore full visibility itself, and the new one starts from this
    // value.
    SetFade(1);
  }
  blinkProcess_ = StartRoutine(BlinkEffectProcess(time, duration));
}

// Even passes fade to 0.1 and odd ones back to 1. The duration is tested only between passes, so a
// fade that has begun is finished.
Routine Player::BlinkEffectProcess(float time, float duration) {
  for (int i = 0; duration > 0; ++i) {
    const float start = blinkFade_;
    const float target = i % 2 == 0 ? kBlinkLow : 1.0f;
    for (float t = time; t > 0;) {
      // Goes linearly from start to target: halfway through a fade from 1 to 0.1 the value is
      // 0.55. A time of zero skips this loop, so t / time is not evaluated.
      SetFade(start + (target - start) * (1 - t / time));
      t -= Time::deltaTime();
      duration -= Time::deltaTime();
      co_await NextFrame{};
    }
    // The pause between passes also uses up the duration, so the outer loop ends even when the
    // fade time is zero.
    duration -= Time::deltaTime();
    co_await NextFrame{};
  }
  // Always ends fully visible.
  SetFade(1);
  blinkProcess_ = {};
}

void Player::Dead(int) {
  playerDeathPosition_ = transform().position();
  // Listeners run while IsDead() is still false and before the ragdoll is set up.
  if (StageContext& context = StageContext::Of(); !context.PlayerDied.Empty()) context.PlayerDied();
  // The animator must stop posing the limbs before the ragdoll moves them.
  if (Animator* a = animator.Get()) a->SetEnabled(false);
  gameObject().SetLayer(kLayerEnemyDeadParts);
  if (Ragdoll* rd = ragdoll.Get()) {
    rd->SetMask(kLayerEnemyDeadParts);
    if (Rigidbody* rb = rigidbody.Get()) rd->SetForceRigidbody(*rb);
  }
  if (EntityBlood* blood = bloodEffect.Get()) blood->ShowBlood();
  isDead_ = true;
}

void Player::Respawn() {
  if (Animator* a = animator.Get()) a->SetEnabled(true);
  animationControll_->ResetAnimator();
  playerPhysics_->ResetParams();
  // Invulnerability left from before the death does not carry over into the new life.
  StopInvulnerability();
  gameObject().SetLayer(kLayerPlayer);
  if (Ragdoll* rd = ragdoll.Get()) rd->SetMask(kLayerPlayerRagdoll);
  isDead_ = false;
}

void Player::PlayerTeleport(const Vec3& position) {
  transform().SetPosition(position);
  playerPhysics_->ResetParams();
  animationControll_->ResetAnimator();
  // A drag begun at the old place must not launch a leap from the new one.
  hoverJump_->Disable();
}

// A model with a rig gets a new look and newly built parts; without one, only the body mesh is
// swapped. A null skin changes nothing.
void Player::ApplySkin(const Skins::CharacterSkin* characterSkin) {
  if (!characterSkin) return;
  AnimationMaterial* am = animationMaterial.Get();
  SceneObject* model = am ? am->PlayerSkin.Get() : nullptr;
  if (Rig* rig = model ? model->GetComponent<Rig>() : nullptr) {
    // The ninja is drawn from its rig: the skin is a look for it.
    const Skins::HeroLook& hero = characterSkin->look;
    auto look = Looks::Ninja({.suit = hero.suit,
                              .accent = hero.headband,
                              .skin = hero.skin,
                              .dark = hero.mask,
                              .eyes = Color::FromHex(0xffffff),
                              .metal = Color::FromHex(0xb0b8c0)},
                             characterSkin->Name);
    rig->SetLook(look);
    // The old look's parts go; what the ninja holds stays.
    std::vector<Ref<Renderer>> kept;
    // Runs before DressRig, so the new parts cannot be taken for old ones.
    for (MeshRenderer* r : model->GetComponentsInChildren<MeshRenderer>(true)) {
      if (r->gameObject().name() == kRigPartName)
        Destroy(&r->gameObject());
      else
        kept.push_back(r);
    }
    std::vector<MeshRenderer*> parts = DressRig(*rig, kHeroOutline);
    fadeRenderers_.assign(parts.begin(), parts.end());
    fadeRenderers_.insert(fadeRenderers_.end(), kept.begin(), kept.end());
    // The old reference may point to a part just destroyed, so it moves to the first new one.
    meshRenderer = parts.empty() ? nullptr : parts.front();
    // New parts take the current blink level, so a change of skin in mid-blink does not show.
    SetFade(blinkFade_);
    return;
  }
  if (!characterSkin->SkinTemplate.valid()) return;
  MeshRenderer* target = dynamic_cast<MeshRenderer*>(meshRenderer.Get());
  if (!target) return;
  // The body mesh comes from the first mesh found in the skin's template.
  SceneObject* copy = characterSkin->SkinTemplate.Instantiate();
  if (!copy) return;
  if (MeshRenderer* source = copy->GetComponentInChildren<MeshRenderer>(true))
    target->mesh = source->mesh;
  // The copy served only to supply the mesh and goes even when it had none.
  Destroy(copy);
}

void Player::ApplyWeaponSkin(const Skins::WeaponSkin* weaponSkin) {
  if (!weaponSkin) return;
  // A skin without a blade of its own keeps the blade in the hand.
  if (SceneObject* slot = SwordSlot.Get(); slot && weaponSkin->SkinTemplate.valid()) {
    // The slot's first child is taken to be the current blade; front() needs the check for an
    // empty slot.
    if (!slot->children().empty()) Destroy(slot->children().front().get());
    weaponSkin->SkinTemplate.Instantiate(slot);
  }
  // The effects follow the skin even when the blade was kept.
  if (WeaponVFX* vfx = weaponVfx.Get()) vfx->SetWeapon(weaponSkin);
}
