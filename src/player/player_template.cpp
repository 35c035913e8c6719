/*
 * Reads the ninja's tuning values and assembles its object tree, and separately builds the pieces
 * that its aim draws with. The registered template callback loads the settings, which are checked
 * as they are read, and hands them to BuildPlayer. That function creates the physics, model and
 * effect parts first and the Player component last, since Player's fields point at all of them.
 * BuildAimPieces is a call of its own and shares nothing with the player tree; its objects stand
 * at the top of the scene.
 */
#include "src/player/player_template.h"

#include "engine/anim/animator.h"
#include "engine/anim/character_controllers.h"
#include "engine/anim/character_look.h"
#include "engine/anim/rig.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/content.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/player/animation_controll.h"
#include "src/player/animation_material.h"
#include "src/player/contact_physics.h"
#include "src/player/drag_to_aim.h"
#include "src/player/entity_blood.h"
#include "src/player/ground_detect.h"
#include "src/player/jump_explosion.h"
#include "src/player/line_trajectory.h"
#include "src/player/player.h"
#include "src/player/rig_dressing.h"
#include "src/player/take_damag.h"
#include "src/player/time_controll.h"
#include "src/player/weapon_vfx.h"

using namespace engine;

// Each read passes the member's present value as the fallback, so the defaults in the struct are
// the only ones and a content file needs to name just what it changes.
PlayerSettings PlayerSettings::FromContent(const ContentNode& n) {
  PlayerSettings s;
  s.forceJumpMin = n.Float("forceJumpMin", s.forceJumpMin);
  s.forceJumpMax = n.Float("forceJumpMax", s.forceJumpMax);
  // Compared after both reads, so a file that sets only forceJumpMin to 600 fails against the
  // default maximum of 500. Equal values pass.
  if (s.forceJumpMax < s.forceJumpMin) n.Fail("forceJumpMax", "must not be below forceJumpMin");
  s.timeForSlow = n.Float("timeForSlow", s.timeForSlow);
  s.maxHealth = n.Int("maxHealth", s.maxHealth);
  if (s.maxHealth < 1) n.Fail("maxHealth", "must be at least 1");
  s.invulnerabilityDuration = n.Float("invulnerabilityDuration", s.invulnerabilityDuration);
  s.jumpInEnemyVelocityMultiplier =
      n.Float("jumpInEnemyVelocityMultiplier", s.jumpInEnemyVelocityMultiplier);
  if (s.jumpInEnemyVelocityMultiplier <= 0)
    n.Fail("jumpInEnemyVelocityMultiplier", "must be positive");
  s.projectileReflectionRadius =
      n.Float("projectileReflectionRadius", s.projectileReflectionRadius);
  s.minVelDotForReflection = n.Float("minVelDotForReflection", s.minVelDotForReflection);
  // The nested blocks are optional as a whole; without one, its fields keep their defaults.
  if (auto body = n.Optional("body")) {
    s.bodyRadius = body->Float("radius", s.bodyRadius);
    s.bodyHeight = body->Float("height", s.bodyHeight);
    s.mass = body->Float("mass", s.mass);
    s.friction = body->Float("friction", s.friction);
    // A capsule's two round caps take up twice the radius. With the default height of 2, a radius
    // of 0.5 leaves a straight middle of 1, while a radius of 1.2 fails because 2 is below 2.4.
    // The check sits inside the block because the defaults already satisfy it.
    if (s.bodyRadius <= 0 || s.bodyHeight < 2 * s.bodyRadius)
      body->Fail("height", "the capsule needs a radius > 0 and a height of at least twice it");
  }
  if (auto probe = n.Optional("groundProbe")) {
    s.probeOffset = probe->Vector3("offset", s.probeOffset);
    s.probeRadius = probe->Float("radius", s.probeRadius);
  }
  if (auto attack = n.Optional("attackVolume")) {
    s.attackRadius = attack->Float("radius", s.attackRadius);
    s.attackHeight = attack->Float("height", s.attackHeight);
  }
  s.colour = n.Colour("colour", s.colour);
  return s;
}

PlayerSettings PlayerSettings::Load() {
  return FromContent(ContentDocument::Load(Content::File("player.json")).Root());
}

namespace {

// Makes a one-shot particle effect on a new child object, so several effects can share a parent
// and each keeps its own settings. It neither loops nor plays on waking; whoever holds the
// returned pointer has to start it.
ParticleSystem* AddBurst(SceneObject& parent, const char* name, Color colour, int count,
                         float speed) {
  SceneObject* o = CreateObject(name, &parent);
  auto* ps = o->AddComponent<ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.duration = 0.3f;
  ps->main.startLifetime = MinMax(0.25f, 0.5f);
  // The given speed is the upper end of the range: 3 gives particles between 1.5 and 3.
  ps->main.startSpeed = MinMax(speed * 0.5f, speed);
  ps->main.startSize = MinMax(0.1f, 0.25f);
  ps->main.startColor = colour;
  // With no continuous rate, all particles come from the single burst at time 0, so count is the
  // whole amount per play.
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {ParticleBurst{.time = 0, .count = count}};
  ps->shape.shape = ParticleShape::Sphere;
  ps->shape.radius = 0.3f;
  ps->colorOverLifetime.enabled = true;
  return ps;
}

}  // namespace

Player* BuildPlayer(SceneObject& root, const PlayerSettings& s) {
  // Lives until the function returns, so the Construction scope covers the tree from its first
  // component to the last field wired below.
  Construction construction;
  root.SetLayer(kLayerPlayer);
  root.SetTag("Player");

  auto* body = root.AddComponent<Rigidbody>();
  body->SetMass(s.mass);
  // The body begins fully locked; it has to be released before the ninja can move.
  body->SetConstraints(kFreezeAll);
  auto* capsule = root.AddComponent<CapsuleCollider>();
  capsule->SetRadius(s.bodyRadius);
  capsule->SetHeight(s.bodyHeight);
  capsule->SetFriction(s.friction);
  auto* relay = root.AddComponent<ContactPhysics>();
  auto* take = root.AddComponent<TakeDamag>();
  auto* burst = root.AddComponent<JumpExplosion>();

  SceneObject* feet = CreateObject("GroundDetect", &root);
  feet->SetLayer(kLayerPlayer);
  // With the defaults the probe reaches 0.9 + 0.2 = 1.1 below the root, 0.1 past the capsule's
  // bottom at 1.0, so it overlaps the floor the ninja stands on.
  feet->transform().SetLocalPosition(s.probeOffset);
  auto* probe = feet->AddComponent<GroundDetect>();
  // Only the map layer counts as ground, which keeps the ninja's own colliders on kLayerPlayer
  // from answering the probe.
  probe->mask = Layers::Bit(kLayerMap);
  probe->radius = s.probeRadius;

  // Only the size of the attack volume is used; it never collides.
  SceneObject* attackObj = CreateObject("EnemyAttackCollider", &root);
  attackObj->SetLayer(kLayerPlayer);
  auto* attack = attackObj->AddComponent<CapsuleCollider>();
  attack->SetRadius(s.attackRadius);
  attack->SetHeight(s.attackHeight);
  attack->SetIsTrigger(true);
  attack->SetEnabled(false);

  // The model: the animated rig, feet at the bottom of the body capsule.
  SceneObject* model = CreateObject("Model", &root);
  model->SetLayer(kLayerPlayer);
  // The rig's origin is at its feet while the root is at the capsule's centre, so the model drops
  // by half the height: 1 for a height of 2.
  model->transform().SetLocalPosition({0, -s.bodyHeight / 2, 0});
  auto* rigComp = model->AddComponent<Rig>();
  rigComp->Build(Looks::HeroNinja());
  std::vector<MeshRenderer*> parts = DressRig(*rigComp, kHeroOutline);
  auto* anim = model->AddComponent<Animator>();
  auto controller = Controllers::Hero();
  controller->AddBehaviour<FlyBehaviour>(0, "Fly");
  controller->AddBehaviour<PlayerAttackBehaviour>(Controllers::kAttackLayer, "Attack");
  anim->SetController(controller);
  // The first part is the body; the list is empty when the rig has no look, and then the player
  // gets a null renderer.
  MeshRenderer* mesh = parts.empty() ? nullptr : parts.front();
  auto* rig = root.AddComponent<AnimationMaterial>();
  rig->AnimatorPlayer = anim;
  rig->PlayerSkin = model;
  rig->PlayerCollider = capsule;
  rig->RigidbodyPlayer = body;

  SceneObject* sword = rigComp->boneObject(Bone::WeaponSlot);
  // A rig without a weapon bone gets a plain slot under the model, so the blade and
  // Player::SwordSlot have an object either way.
  if (!sword) sword = CreateObject("SwordSlot", model);
  SceneObject* blade = CreateObject("Blade", sword);
  // Half of the 0.8 long blade is 0.4, so raising its centre by 0.45 starts it 0.05 above the
  // slot.
  blade->transform().SetLocalPosition({0, 0.45f, 0});
  blade->AddComponent<MeshRenderer>(Mesh::Box({0.04f, 0.8f, 0.08f}),
                                    Material::Create("Blade", Color::FromHex(0xd8dde6)));
  SceneObject* poofParent = CreateObject("DustPoofParent", &root);
  // A constant that matches the capsule's bottom at the default height of 2; it is not derived
  // from bodyHeight, so a change of height needs a look here too.
  poofParent->transform().SetLocalPosition({0, -1.0f, 0});
  burst->JumpEffect = AddBurst(*poofParent, "JumpDust", Color::FromHex(0xd8d0c0), 14, 3);

  SceneObject* vfxObj = CreateObject("WeaponVFX", model);
  auto* vfx = vfxObj->AddComponent<WeaponVFX>();
  vfx->weaponVFXParent = vfxObj;
  vfx->trailPS = AddBurst(*vfxObj, "SlashTrail", Color::FromHex(0xffffff, 0.8f), 10, 1);

  SceneObject* bloodObj = CreateObject("Blood", &root);
  auto* blood = bloodObj->AddComponent<EntityBlood>();
  blood->bloodEffect = AddBurst(*bloodObj, "BloodBurst", Color::FromHex(0xa01010), 40, 5);

  auto* player = root.AddComponent<Player>();
  player->forceJumpMin = s.forceJumpMin;
  player->forceJumpMax = s.forceJumpMax;
  player->timeForSlow = s.timeForSlow;
  player->MaxHealth = s.maxHealth;
  player->InvulnerabilityDuration = s.invulnerabilityDuration;
  player->jumpInEnemyVelocityMultiplier = s.jumpInEnemyVelocityMultiplier;
  player->ProjectileReflectionRadius = s.projectileReflectionRadius;
  player->MinVelDotForReflection = s.minVelDotForReflection;
  player->rigidbody = body;
  player->contactPhysics = relay;
  player->groundDetect = probe;
  player->takeDamag = take;
  player->jumpExplosion = burst;
  player->EnemyAttackCollider = attack;
  player->meshRenderer = mesh;
  player->animationMaterial = rig;
  player->SwordSlot = sword;
  player->dustPoofParent = poofParent;
  player->weaponVfx = vfx;
  player->bloodEffect = blood;
  player->jumpInEnemyTrail = AddBurst(root, "JumpInEnemyTrail", Color::FromHex(0xffe070), 20, 1);
  player->heartUpEffect = AddBurst(root, "HeartBreak", Color::FromHex(0xff3050), 12, 4);
  player->ProjectileReflectionFX = AddBurst(root, "ReflectionFX", Color::FromHex(0x80e0ff), 12, 4);
  // The link back can be set only now, because the effect is created before the player that it
  // points to.
  vfx->player = player;
  return player;
}

// Builds three separate top-level objects: the preview line with its children, the drag hint and
// the slow-motion controller. The drawn pieces are created inactive, so nothing shows until the
// preview turns them on.
void BuildAimPieces() {
  Construction construction;
  SceneObject* lineRoot = CreateObject("LineTrajectory");
  auto* lt = lineRoot->AddComponent<LineTrajectory>();
  SceneObject* lineObj = CreateObject("Line", lineRoot);
  auto* line = lineObj->AddComponent<LineRenderer>();
  line->SetColor(Color::FromHex(0xffffff, 0.85f));
  line->SetSharedMaterial(
      Material::Create("AimLine", Color::FromHex(0xffffff, 0.85f), ShaderKind::Unlit));
  // Unit shapes: the preview scales them to the screen.
  SceneObject* marker = CreateObject("Point", lineRoot);
  // A radius of 0.5 makes the sphere 1 across, so its scale is directly its width.
  marker->AddComponent<MeshRenderer>(
      Mesh::Sphere(0.5f),
      Material::Create("AimPoint", Color::FromHex(0xffe070), ShaderKind::Unlit));
  lt->baseLine = line;
  lt->point = marker;
  lineObj->SetActive(false);
  marker->SetActive(false);
  // The number of preview dots is set only by this loop; they are listed in the order of creation.
  for (int i = 0; i < 6; ++i) {
    SceneObject* dot = CreateObject("Dot", lineRoot);
    dot->AddComponent<MeshRenderer>(
        Mesh::Sphere(0.5f),
        Material::Create("AimDot", Color::FromHex(0xffffff, 0.95f), ShaderKind::Unlit));
    dot->SetActive(false);
    lt->dots.push_back(dot);
  }
  // What a touched surface takes from the aim, in a warning red.
  SceneObject* cutObj = CreateObject("CutLine", lineRoot);
  auto* cut = cutObj->AddComponent<LineRenderer>();
  cut->SetColor(Color::FromHex(0xff5a4a, 0.75f));
  cut->SetSharedMaterial(
      Material::Create("AimCut", Color::FromHex(0xff5a4a, 0.75f), ShaderKind::Unlit));
  SceneObject* bar = CreateObject("CutMarker", lineRoot);
  // One unit along each side, so the scale gives the bar's size directly.
  bar->AddComponent<MeshRenderer>(
      Mesh::Box({1, 1, 1}),
      Material::Create("AimCutBar", Color::FromHex(0xff5a4a), ShaderKind::Unlit));
  lt->cutLine = cut;
  lt->cutMarker = bar;
  cutObj->SetActive(false);
  bar->SetActive(false);

  SceneObject* hintRoot = CreateObject("DragToAim");
  // Its widget belongs to the interface, which hands it over when it builds the screen.
  hintRoot->AddComponent<DragToAim>();

  CreateObject("TimeControll")->AddComponent<TimeControll>();
}

void RegisterPlayerTemplate() {
  Templates::Register("Player",
                      [](SceneObject& root) { BuildPlayer(root, PlayerSettings::Load()); });
}
