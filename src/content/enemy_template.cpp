/*
 * Turns JSON descriptions of enemies into named engine templates, and places copies of those
 * templates in a stage. A folder is read file by file into checked EnemyDef values, and once the
 * whole folder has passed, a builder holding its own copy of each definition is registered under
 * the enemy's name. That builder puts the game component, body collider, animated figure, weapons,
 * effects and kind-specific parts on one object. Placing an enemy instantiates its template by
 * name and then hands over the patrol markers. The weapon templates have to be registered first,
 * because both the parsing and the building look weapons up by name. The ninja's foot offset is
 * shared by the building and the placing, so the two must agree on it.
 */
#include "src/content/enemy_template.h"

#include <algorithm>
#include <array>

#include "engine/anim/character.h"
#include "engine/anim/character_controllers.h"
#include "engine/anim/ragdoll.h"
#include "engine/anim/rig_renderer.h"
#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/content.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/weapon.h"
#include "src/enemies/enemy/weapon_templates.h"
#include "src/enemies/kinds/enemy_ninja.h"
#include "src/enemies/kinds/enemy_robot.h"
#include "src/enemies/kinds/enemy_soldier_fly.h"
#include "src/enemies/kinds/enemy_tank.h"
#include "src/enemies/kinds/shuriken_ik.h"
#include "src/player/animation_controll.h"
#include "src/player/contact_physics.h"
#include "src/player/entity_blood.h"
#include "src/player/ground_detect.h"
#include "src/player/jump_explosion.h"
#include "src/player/ragdoll.h"

namespace content {

using engine::Color;
using engine::ContentNode;
using engine::SceneObject;
using engine::Vec3;

namespace {

// How far the enemy ninja's origin stands above its feet.
constexpr float kNinjaFeet = 0.1f;

// The first of each pair is the spelling accepted in JSON. A new kind needs an entry here and a
// case in Build's switch, or Build is left with a null enemy to write to.
constexpr std::array<std::pair<const char*, EnemyKind>, 5> kKinds{{{"soldier", EnemyKind::Soldier},
                                                                   {"ninja", EnemyKind::Ninja},
                                                                   {"fly", EnemyKind::Fly},
                                                                   {"tank", EnemyKind::Tank},
                                                                   {"robot", EnemyKind::Robot}}};
// The accepted looks, separate from the kinds, so a tank may be drawn as a robot. LookFor draws
// the soldier for a name it does not test for, so a new entry here needs a branch there too.
constexpr std::array<const char*, 5> kLooks{"soldier", "ninja", "flyingSoldier", "armouredSoldier",
                                            "robot"};
// The accepted weapon models. WeaponModel and DefaultArms both fall back to the rifle for a name
// they do not test for, so a new model has to be added in those two places as well.
constexpr std::array<const char*, 6> kModels{"rifle",   "sniper",   "pistol",
                                             "bazooka", "shuriken", "laser"};
// The colour slots a template may override; the enum value serves as the index into the look's
// colour array.
constexpr std::array<std::pair<const char*, engine::LookColor>, 6> kSlots{
    {{"suit", engine::LookColor::Suit},
     {"accent", engine::LookColor::Accent},
     {"skin", engine::LookColor::Skin},
     {"dark", engine::LookColor::Dark},
     {"eyes", engine::LookColor::Eyes},
     {"metal", engine::LookColor::Metal}}};

// Tells whether a name is in one of the tables above, for both of their shapes: plain strings are
// compared themselves, pairs by their first member. Since v is a std::string, the comparison is by
// text and not by pointer.
template <class List>
bool Listed(const List& list, const std::string& v) {
  return std::any_of(list.begin(), list.end(), [&](const auto& e) {
    if constexpr (std::is_convertible_v<decltype(e), const char*>)
      return v == e;
    else
      return v == e.first;
  });
}

// Lists a table's names for an error message, in table order, as in "soldier, ninja, fly, tank,
// robot".
std::string Joined(const auto& list) {
  std::string out;
  for (const auto& e : list) {
    if (!out.empty()) out += ", ";
    if constexpr (std::is_convertible_v<decltype(e), const char*>)
      out += e;
    else
      out += e.first;
  }
  return out;
}

// Picks the base look by name, then writes the authored colours and the template's name into it.
// "soldier" has no test of its own and is reached through the last branch; ParseEnemy has already
// refused names outside kLooks.
std::shared_ptr<engine::CharacterLook> LookFor(const EnemyDef& d) {
  std::shared_ptr<engine::CharacterLook> look;
  if (d.look == "ninja")
    look = engine::Looks::EnemyNinja();
  else if (d.look == "flyingSoldier")
    look = engine::Looks::FlyingSoldier();
  else if (d.look == "armouredSoldier")
    look = engine::Looks::ArmouredSoldier();
  else if (d.look == "robot")
    look = engine::Looks::Robot();
  else
    look = engine::Looks::Soldier();
  // A slot name that matches nothing in kSlots would be passed over silently here, which is why
  // ParseEnemy rejects unknown slots beforehand. Slots the template leaves out keep the base
  // look's colour.
  for (const auto& [slot, colour] : d.colours)
    for (const auto& [name, id] : kSlots)
      if (slot == name) look->colors[static_cast<size_t>(id)] = colour;
  look->name = d.name;
  return look;
}

// Soldier, tank and robot share the soldier's controller and its get-up handling. The ninja and
// the flying soldier return earlier with controllers of their own, to which nothing is added here.
std::shared_ptr<const engine::AnimatorController> ControllerFor(EnemyKind kind) {
  if (kind == EnemyKind::Ninja) return engine::Controllers::EnemyNinja();
  if (kind == EnemyKind::Fly) return engine::Controllers::FlyingSoldier();
  auto c = engine::Controllers::Soldier();
  // Getting up ends in "Aim"; leaving either get-up state tells the enemy it stands again.
  c->AddBehaviour<GetUpBehaviour>(0, "GetUpBack");
  c->AddBehaviour<GetUpBehaviour>(0, "GetUpFront");
  return c;
}

// Adds one coloured mesh as a child, placed in the parent's own space, with its rotation in
// degrees. The weapon models pass 90 about x to lay their cylinders along the barrel's z axis.
SceneObject* Part(SceneObject& parent, const char* name, std::shared_ptr<engine::Mesh> mesh,
                  Color colour, Vec3 at, Vec3 euler = Vec3(0),
                  engine::ShaderKind shader = engine::ShaderKind::Lit) {
  SceneObject* o = engine::CreateObject(name, &parent);
  o->transform().SetLocalPosition(at);
  o->transform().SetLocalRotation(engine::Euler(euler.x, euler.y, euler.z));
  o->AddComponent<engine::MeshRenderer>(std::move(mesh),
                                        engine::Material::Create(name, colour, shader));
  return o;
}

// The weapon's look, its barrel along the object's +z; returns where the muzzle is.
Vec3 WeaponModel(SceneObject& w, const WeaponPose& p) {
  using engine::Mesh;
  const Color body = p.colour;
  const Color metal = Color::FromHex(0x8d939c);
  if (p.model == "pistol") {
    Part(w, "Slide", Mesh::Box({0.06f, 0.08f, 0.26f}), body, {0, 0.03f, 0.06f});
    Part(w, "Grip", Mesh::Box({0.05f, 0.14f, 0.07f}), body, {0, -0.05f, -0.02f}, {-15, 0, 0});
    return {0, 0.03f, 0.2f};
  }
  if (p.model == "bazooka") {
    Part(w, "Tube", Mesh::Cylinder(0.085f, 1.15f, 12), body, {0, 0.02f, 0.12f}, {90, 0, 0});
    Part(w, "Muzzle", Mesh::Cylinder(0.11f, 0.14f, 12), Color::FromHex(0x1c1d20), {0, 0.02f, 0.7f},
         {90, 0, 0});
    Part(w, "Sight", Mesh::Box({0.04f, 0.08f, 0.12f}), metal, {0.07f, 0.12f, 0.25f});
    Part(w, "Grip", Mesh::Box({0.05f, 0.14f, 0.06f}), Color::FromHex(0x1c1d20), {0, -0.09f, 0.0f});
    return {0, 0.02f, 0.78f};
  }
  if (p.model == "shuriken") {
    // Two bars crossing at 22.5 and 67.5 degrees make the star's four points.
    for (float a : {0.f, 45.f})
      Part(w, "Blade", Mesh::Box({0.26f, 0.06f, 0.015f}), metal, {0, 0, 0.05f}, {0, 0, a + 22.5f});
    return {0, 0, 0.05f};
  }
  if (p.model == "laser") {
    Part(w, "Body", Mesh::Box({0.09f, 0.12f, 0.5f}), Color::FromHex(0xe8e8ee), {0, 0.02f, 0.12f});
    Part(w, "Lens", Mesh::Sphere(0.045f), Color::FromHex(0xff2a2a), {0, 0.03f, 0.39f}, Vec3(0),
         engine::ShaderKind::Unlit);
    Part(w, "Grip", Mesh::Box({0.05f, 0.13f, 0.06f}), body, {0, -0.08f, 0.0f});
    return {0, 0.03f, 0.42f};
  }
  // Rifle and sniper share this shape. The barrel starts at z 0.35 and its centre lies half its
  // length further on, so its tip, returned as the muzzle, is at 0.65 for the rifle and 0.95 for
  // the sniper. The body reaches to 0.375, which hides the joint.
  const bool sniper = p.model == "sniper";
  const float barrel = sniper ? 0.6f : 0.3f;
  Part(w, "Body", Mesh::Box({0.07f, 0.11f, 0.55f}), body, {0, 0.02f, 0.1f});
  Part(w, "Barrel", Mesh::Cylinder(0.02f, barrel, 8), metal, {0, 0.04f, 0.35f + barrel / 2},
       {90, 0, 0});
  Part(w, "Grip", Mesh::Box({0.05f, 0.12f, 0.06f}), body, {0, -0.07f, -0.06f}, {-15, 0, 0});
  if (sniper)
    Part(w, "Scope", Mesh::Cylinder(0.03f, 0.22f, 8), Color::FromHex(0x15161a), {0, 0.1f, 0.1f},
         {90, 0, 0});
  else
    Part(w, "Magazine", Mesh::Box({0.05f, 0.14f, 0.07f}), body, {0, -0.08f, 0.12f}, {12, 0, 0});
  return {0, 0.04f, 0.35f + barrel};
}

// Each model's weapon of the arsenal, unless the template names another.
std::string DefaultArms(const std::string& model) {
  if (model == "pistol") return "Pistol";
  if (model == "bazooka") return "Bazooka";
  if (model == "shuriken") return "ShurikenHand";
  if (model == "laser") return "LaserGun";
  if (model == "sniper") return "Sniper";
  return "Rifle";
}

// Gives a weapon its authored place in the hand. The firing weapon and the loose copy both go
// through here, so that they coincide in the same slot.
void Hold(SceneObject& w, const WeaponPose& p) {
  w.transform().SetLocalPosition(p.position);
  w.transform().SetLocalRotation(engine::Euler(p.euler.x, p.euler.y, p.euler.z));
}

// The weapon that fires, drawn with its authored look and muzzle.
Game::Enemy::Weapon::Weapon* HeldWeapon(SceneObject& slot, const WeaponPose& p) {
  Game::Enemy::Weapon::Weapon* w = Game::Enemy::Weapon::PlaceWeapon(p.name, &slot);
  if (!w) return nullptr;
  SceneObject& root = w->gameObject();
  root.SetName("Weapon");
  Hold(root, p);
  if (SceneObject* plain = root.Find("Model")) plain->SetActive(false);
  const Vec3 muzzle = WeaponModel(root, p);
  // The muzzle is measured in the weapon root's space but set as a local position, so this relies
  // on the fire point being a direct child of that root. Without the move, shots would start where
  // the template's own model had its muzzle.
  if (SceneObject* fire = w->firePoint.Get()) fire->transform().SetLocalPosition(muzzle);
  return w;
}

// The loose copy shown while the figure lies: the look alone.
SceneObject* LooseWeapon(SceneObject& slot, const WeaponPose& p) {
  SceneObject* w = engine::CreateObject("WeaponForRagdoll", &slot);
  Hold(*w, p);
  WeaponModel(*w, p);
  return w;
}

// Makes a one-shot effect that waits to be played: it does not start by itself or loop, and its
// steady rate is zero, so the whole count comes out at time 0. Particles leave at between half and
// full speed, for example 2.5 to 5 for a speed of 5.
engine::ParticleSystem* Burst(SceneObject& parent, const char* name, Color colour, int count,
                              float speed) {
  SceneObject* o = engine::CreateObject(name, &parent);
  auto* ps = o->AddComponent<engine::ParticleSystem>();
  ps->main.playOnAwake = false;
  ps->main.loop = false;
  ps->main.duration = 0.3f;
  ps->main.startLifetime = engine::MinMax(0.3f, 0.6f);
  ps->main.startSpeed = engine::MinMax(speed * 0.5f, speed);
  ps->main.startSize = engine::MinMax(0.1f, 0.25f);
  ps->main.startColor = colour;
  ps->emission.rateOverTime = 0;
  ps->emission.bursts = {engine::ParticleBurst{.time = 0, .count = count}};
  ps->shape.shape = engine::ParticleShape::Sphere;
  ps->shape.radius = 0.3f;
  ps->colorOverLifetime.enabled = true;
  return ps;
}

// The game's view of the bone bodies the engine's ragdoll made.
::Ragdoll* GameRagdoll(SceneObject& model, engine::Ragdoll& bones) {
  auto* rd = model.AddComponent<::Ragdoll>();
  rd->rigidbodies = bones.rigidbodies();
  rd->objects = bones.objects();
  if (engine::Transform* t = bones.Spine2()) rd->Spine2 = &t->gameObject();
  if (engine::Transform* t = bones.Spine2IK()) rd->Spine2IK = &t->gameObject();
  if (engine::Transform* t = bones.Hips()) rd->Hips = &t->gameObject();
  return rd;
}

// A helmet that is its own body, riding on the head until a hit knocks it off.
SceneObject* Hat(SceneObject& head, const EnemyDef& d, bool robot) {
  SceneObject* hat = engine::CreateObject("Hat", &head);
  hat->SetLayer(engine::kLayerEnemyRagdoll);
  // An authored "metal" colour tints the helmet as well as the figure, so the two match; otherwise
  // the default depends on the kind.
  const Color colour = d.colours.count("metal") ? d.colours.at("metal")
                                                : Color::FromHex(robot ? 0xc8ccd4 : 0x6f7680);
  const Vec3 size = robot ? Vec3(0.3f, 0.12f, 0.3f) : Vec3(0.34f, 0.2f, 0.36f);
  hat->transform().SetLocalPosition({0, robot ? 0.27f : 0.22f, -0.005f});
  hat->AddComponent<engine::MeshRenderer>(
      robot ? engine::Mesh::Box(size) : engine::Mesh::Sphere(0.5f, 14),
      engine::Material::Create("Hat", colour));
  // The round helmet is a sphere of diameter 1 squeezed by scale to 0.34 by 0.2 by 0.36, and its
  // unit collider below shrinks with it. The robot's box is already built at full size and stays
  // unscaled, so its collider takes that size directly; scaling it too would apply the size twice.
  if (!robot) hat->transform().SetLocalScale(size);
  if (robot)
    Part(*hat, "Antenna", engine::Mesh::Cylinder(0.015f, 0.22f, 6), Color::FromHex(0xe0a030),
         {0.08f, 0.15f, 0});
  auto* rb = hat->AddComponent<engine::Rigidbody>();
  rb->SetMass(5);
  // Kinematic, so gravity and contacts do not pull it off while it is a child of the head bone.
  rb->SetIsKinematic(true);
  auto* box = hat->AddComponent<engine::BoxCollider>();
  box->SetSize(robot ? size : Vec3(1));
  return hat;
}

// Assembles the enemy on the given root. The game component is added first because the later steps
// fill in its fields.
void Build(SceneObject& root, const EnemyDef& d) {
  root.SetLayer(engine::kLayerEnemy);
  // Children and colliders inherit this scale, so the sizes and positions below are those of an
  // enemy at scale 1.
  root.transform().SetLocalScale(Vec3(d.scale));

  Game::Enemy::Enemy* enemy = nullptr;
  switch (d.kind) {
    case EnemyKind::Ninja:
      enemy = root.AddComponent<Game::Enemy::EnemyNinja>();
      break;
    case EnemyKind::Fly:
      enemy = root.AddComponent<Game::Enemy::EnemySoldierFly>();
      break;
    case EnemyKind::Tank:
      enemy = root.AddComponent<Game::Enemy::EnemyTank>();
      break;
    case EnemyKind::Robot:
      enemy = root.AddComponent<Game::Enemy::EnemyRobot>();
      break;
    case EnemyKind::Soldier:
      enemy = root.AddComponent<Game::Enemy::EnemySoldier>();
      break;
  }
  // The body volume the ninja's leap and aim find; it never blocks anything.
  if (d.kind == EnemyKind::Ninja) {
    // The ninja's origin stands a little above the bottom of its body, so the short ground
    // ray from it starts clear of the floor it stands on.
    auto* capsule = root.AddComponent<engine::CapsuleCollider>();
    // Half of 1.8 below a centre at 0.8 puts the capsule's bottom at -0.1, which is kNinjaFeet
    // under the origin.
    capsule->SetRadius(0.35f);
    capsule->SetHeight(1.8f);
    capsule->SetCenter({0, 0.9f - kNinjaFeet, 0});
    capsule->SetFriction(1);
  } else {
    auto* box = root.AddComponent<engine::BoxCollider>();
    // Spans 0 to 1.8 in height, so for these kinds the origin lies at the feet. As a trigger it
    // reports overlaps without pushing, unlike the ninja's solid capsule.
    box->SetSize({0.8f, 1.8f, 0.8f});
    box->SetCenter({0, 0.9f, 0});
    box->SetIsTrigger(true);
  }

  engine::Character fig =
      engine::BuildCharacter(root, {.look = LookFor(d),
                                    .controller = ControllerFor(d.kind),
                                    .headLook = true,
                                    .ragdollLayer = engine::kLayerEnemyRagdoll});
  SceneObject* model = fig.model;
  // Lowers the drawn figure by the same offset as the capsule; without it the ninja would appear
  // to hover above the floor.
  if (d.kind == EnemyKind::Ninja) model->transform().SetLocalPosition({0, -kNinjaFeet, 0});
  if (fig.ragdoll) GameRagdoll(*model, *fig.ragdoll);
  if (fig.renderer)
    fig.renderer->SetMaterial(engine::Material::Create(d.name, Color::FromHex(0xffffff)));

  // Both copies of the weapon hang from this bone, so they follow the hand through the animation.
  SceneObject* slot = fig.rig->boneObject(engine::Bone::WeaponSlot);
  enemy->weapon = HeldWeapon(*slot, d.weapon);
  enemy->weaponForRagdoll = LooseWeapon(*slot, d.weapon);
  enemy->attackIconTemplate = {"AttackIcon"};
  enemy->posAttackIcon = d.posAttackIcon;
  enemy->attackTarget.BeforeAttackDelay = d.BeforeAttackDelay;
  enemy->attackTarget.AfterAttackDelay = d.AfterAttackDelay;
  enemy->attackTarget.AttackPlayerIfNear = d.AttackPlayerIfNear;
  enemy->baseRoot = model;
  enemy->renderer = fig.renderer;
  // Made once here and kept with the enemy, apart from the white material the figure wears while
  // alive.
  enemy->deadMaterial = engine::Material::Create(d.name + "Dead", d.deadColour);
  enemy->RightFinger = fig.rig->boneObject(engine::Bone::RightFinger);
  enemy->Health = d.health;
  enemy->layDuration = d.layDuration;
  enemy->SpineDirToEnemy = d.SpineDirToEnemy;
  enemy->attackIconTemplate = {"AttackIcon"};
  enemy->posAttackIcon = d.posAttackIcon;
  enemy->attackTarget.BeforeAttackDelay = d.BeforeAttackDelay;
  enemy->attackTarget.AfterAttackDelay = d.AfterAttackDelay;
  enemy->attackTarget.AttackPlayerIfNear = d.AttackPlayerIfNear;

  SceneObject* bloodObj = engine::CreateObject("Blood", &root);
  bloodObj->transform().SetLocalPosition({0, 1.2f, 0});
  auto* blood = bloodObj->AddComponent<EntityBlood>();
  // The robot gives off amber sparks in place of red blood, through the same component.
  blood->bloodEffect = Burst(
      *bloodObj, "BloodBurst",
      d.kind == EnemyKind::Robot ? Color::FromHex(0xffb030) : Color::FromHex(0xa01010), 40, 5);
  enemy->blood = blood;
  // The dissolve of a talking boss leaves this behind.
  SceneObject* fade = engine::CreateObject("FadeEffect", &root);
  fade->transform().SetLocalPosition({0, 1, 0});
  Burst(*fade, "FadeBurst", Color::FromHex(0xb48cff, 0.8f), 60, 2);

  // The remaining parts go by the component's class and not by d.kind, so a class derived from one
  // of these would receive that setup too.
  if (auto* tank = dynamic_cast<Game::Enemy::EnemyTank*>(enemy))
    tank->hat = Hat(*fig.rig->boneObject(engine::Bone::Head), d, false);
  if (auto* robot = dynamic_cast<Game::Enemy::EnemyRobot*>(enemy))
    robot->hat = Hat(*fig.rig->boneObject(engine::Bone::Head), d, true);
  if (auto* fly = dynamic_cast<Game::Enemy::EnemySoldierFly*>(enemy))
    fly->moveTrajectory.speedMove = d.speedMove;
  if (auto* ninja = dynamic_cast<Game::Enemy::EnemyNinja*>(enemy)) {
    auto* rb = root.AddComponent<engine::Rigidbody>();
    rb->SetMass(d.mass);
    // The body starts with its movement and rotation frozen, so physics does not shift a ninja
    // until these constraints are changed.
    rb->SetConstraints(engine::kFreezeAll);
    ninja->contactPhysics = root.AddComponent<ContactPhysics>();
    auto* burst = root.AddComponent<JumpExplosion>();
    burst->JumpEffect = Burst(root, "JumpDust", Color::FromHex(0xd8d0c0), 14, 3);
    SceneObject* feet = engine::CreateObject("GroundDetect", &root);
    // Centred 0.1 above the origin with a radius of 0.2, the probe comes down to -0.1, level with
    // the bottom of the capsule. Its mask holds just the map layer, so other enemies or the player
    // do not count as ground.
    feet->transform().SetLocalPosition({0, 0.1f, 0});
    auto* probe = feet->AddComponent<GroundDetect>();
    probe->mask = engine::Layers::Bit(engine::kLayerMap);
    probe->radius = 0.2f;
    ninja->groundDetect = probe;
    ninja->delayBetweenJumps = d.delayBetweenJumps;
    ninja->headIK = fig.headIK;
    // The hand's rest point hangs from the model and not the root, so it shares the model's
    // lowered position and stays in place relative to the figure.
    SceneObject* rest = engine::CreateObject("RightHandAttackPos1", model);
    rest->transform().SetLocalPosition({0.22f, 1.05f, 0.3f});
    auto* throwing = model->AddComponent<Game::Enemy::Anim::ShurikenIK>();
    throwing->rightHandAttackPos1 = rest;
    ninja->ShurikenIk = throwing;
  }
}

}  // namespace

// Reads one enemy from JSON; a missing optional value keeps the default already in EnemyDef. The
// checks rely on Fail not returning: the kind, for one, is read from the search result straight
// after the test that it was found.
EnemyDef ParseEnemy(const ContentNode& root) {
  EnemyDef d;
  d.name = root.String("name");
  if (d.name.empty()) root.Fail("name", "an enemy template needs a name");
  const std::string kind = root.String("kind");
  auto k =
      std::find_if(kKinds.begin(), kKinds.end(), [&](const auto& e) { return kind == e.first; });
  if (k == kKinds.end())
    root.Fail("kind", "unknown kind \"" + kind + "\" (one of " + Joined(kKinds) + ")");
  d.kind = k->second;
  // The look follows from the kind unless the file names one, so the kind has to be settled first.
  // For example, "tank" without a look is drawn as "armouredSoldier".
  const char* defaultLook = d.kind == EnemyKind::Ninja   ? "ninja"
                            : d.kind == EnemyKind::Fly   ? "flyingSoldier"
                            : d.kind == EnemyKind::Tank  ? "armouredSoldier"
                            : d.kind == EnemyKind::Robot ? "robot"
                                                         : "soldier";
  d.look = root.String("look", defaultLook);
  if (!Listed(kLooks, d.look))
    root.Fail("look", "unknown look \"" + d.look + "\" (one of " + Joined(kLooks) + ")");
  // Walks the keys the file really has, so that a misspelt slot is reported at its own place in
  // the JSON instead of being ignored.
  if (auto colours = root.Optional("colours"))
    for (const std::string& slot : colours->Keys()) {
      if (!Listed(kSlots, slot))
        colours->Fail(slot, "unknown colour slot (one of " + Joined(kSlots) + ")");
      d.colours[slot] = colours->Colour(slot);
    }
  d.scale = root.Float("scale", d.scale);
  // Both limits are allowed: 0.5 and 3 themselves pass.
  if (d.scale < 0.5f || d.scale > 3)
    root.Fail("scale", "an enemy is drawn at 0.5 to 3 times its size");
  d.health = root.Int("health", d.health);
  if (d.health < 1) root.Fail("health", "an enemy needs at least 1 health");
  d.layDuration = root.Float("layDuration", d.layDuration);
  if (d.layDuration < 0) root.Fail("layDuration", "must not be negative");
  d.posAttackIcon = root.Vector3("posAttackIcon", d.posAttackIcon);
  d.SpineDirToEnemy = root.Bool("SpineDirToEnemy", d.SpineDirToEnemy);
  d.deadColour = root.Colour("deadColour", d.deadColour);
  // Without this block the defaults of the weapon pose stand, and the weapon's name is not looked
  // up here.
  if (auto w = root.Optional("weapon")) {
    d.weapon.model = w->String("model", d.weapon.model);
    if (!Listed(kModels, d.weapon.model))
      w->Fail("model",
              "unknown weapon model \"" + d.weapon.model + "\" (one of " + Joined(kModels) + ")");
    // Depends on the model read just above: "laser" alone gives "LaserGun", while an explicit
    // template lets a weapon look like one thing and fire like another.
    d.weapon.name = w->String("template", DefaultArms(d.weapon.model));
    // This asks the live registry, so a caller that parses an enemy directly must have registered
    // the weapon templates beforehand, or a valid name is refused.
    if (!engine::Templates::Has(d.weapon.name))
      w->Fail("template",
              "unknown weapon template \"" + d.weapon.name + "\" (content/weapons.json)");
    d.weapon.position = w->Vector3("position", d.weapon.position);
    d.weapon.euler = w->Vector3("euler", d.weapon.euler);
    d.weapon.colour = w->Colour("colour", d.weapon.colour);
  }
  if (auto a = root.Optional("attack")) {
    d.BeforeAttackDelay = a->Float("BeforeAttackDelay", d.BeforeAttackDelay);
    d.AfterAttackDelay = a->Float("AfterAttackDelay", d.AfterAttackDelay);
    if (d.BeforeAttackDelay < 0) a->Fail("BeforeAttackDelay", "must not be negative");
    if (d.AfterAttackDelay < 0) a->Fail("AfterAttackDelay", "must not be negative");
    d.AttackPlayerIfNear = a->Bool("AttackPlayerIfNear", d.AttackPlayerIfNear);
  }
  // The jump delay and mass are used by Build for the ninja, and speedMove for the flying soldier,
  // but they are checked for every kind, so a bad value fails even where it would have no effect.
  d.delayBetweenJumps = root.Float("delayBetweenJumps", d.delayBetweenJumps);
  if (d.delayBetweenJumps < 0) root.Fail("delayBetweenJumps", "must not be negative");
  d.mass = root.Float("mass", d.mass);
  if (d.mass <= 0) root.Fail("mass", "must be positive");
  d.speedMove = root.Float("speedMove", d.speedMove);
  if (d.speedMove <= 0) root.Fail("speedMove", "must be positive");
  return d;
}

// The builder captures the definition by value, so it stays valid after the caller's own copy is
// gone.
void RegisterEnemyTemplate(const EnemyDef& def) {
  engine::Templates::Register(def.name, [def](SceneObject& root) { Build(root, def); });
}

// Works in two passes: every file is parsed before the first enemy is registered, so a failure in
// a later file does not leave half the folder's enemies in the registry. Returns the names in the
// order of the sorted paths.
std::vector<std::string> RegisterEnemyTemplates(const std::filesystem::path& dirIn) {
  // Enemies hold weapons of the arsenal: it comes first.
  if (!engine::Templates::Has("Rifle")) Game::Enemy::Weapon::RegisterShippedWeaponTemplates();
  // An empty path selects the game's own enemies folder. The listing does not enter subfolders,
  // and it throws if the folder cannot be opened.
  std::filesystem::path dir = dirIn.empty() ? engine::Content::File("enemies") : dirIn;
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".json") files.push_back(e.path());
  // A directory is listed in no fixed order; sorting makes the result and the choice of error
  // repeatable. Of two files with the same enemy name, it is the later path that gets reported.
  std::sort(files.begin(), files.end());
  std::vector<EnemyDef> defs;
  for (const auto& f : files) {
    engine::ContentDocument doc = engine::ContentDocument::Load(f);
    EnemyDef def = ParseEnemy(doc.Root());
    for (const EnemyDef& other : defs)
      if (other.name == def.name)
        doc.Root().Fail("name", "a second enemy template named \"" + def.name + "\"");
    defs.push_back(std::move(def));
  }
  std::vector<std::string> names;
  for (const EnemyDef& def : defs) {
    RegisterEnemyTemplate(def);
    names.push_back(def.name);
  }
  return names;
}

// Places one enemy by template name, with its patrol points, and returns null if no copy could be
// made; in that case no markers are created either. Both the position and the points are feet
// positions for a ninja.
SceneObject* PlaceEnemy(const std::string& name, SceneObject& parent, engine::Vec2 at,
                        const std::vector<engine::Vec2>& points, SceneObject& pointParent) {
  // The copy's creation step (the flying soldier's move to its first point) sees its points.
  engine::Construction construction;
  SceneObject* copy =
      engine::Templates::Instantiate(name, Vec3(at.x, at.y, 0), engine::Identity(), &parent);
  if (!copy) return nullptr;
  // Set again as a local position, so that the placement counts from the parent wherever the
  // parent itself stands.
  copy->transform().SetLocalPosition({at.x, at.y, 0});
  // A ninja's point is where its feet land; its patrol measures from half a unit above its
  // origin, so the marker stands that much higher.
  auto* isNinja = copy->GetComponent<Game::Enemy::EnemyNinja>();
  // With kAimLift at the half unit described above, a ninja's point at height 2 gets its marker at
  // 2.6: 0.1 from feet to origin, then 0.5 to where the patrol measures. Other kinds use the point
  // as it is.
  const float lift = isNinja ? Game::Enemy::EnemyNinja::kAimLift + kNinjaFeet : 0;
  std::vector<engine::Ref<SceneObject>> markers;
  int i = 0;
  for (engine::Vec2 p : points) {
    // Markers belong to pointParent and not to the enemy; as its children they would travel along
    // with it and could not be reached.
    SceneObject* m =
        engine::CreateObject(copy->name() + " Point" + std::to_string(i++), &pointParent);
    m->transform().SetLocalPosition({p.x, p.y + lift, 0});
    markers.emplace_back(m);
  }
  if (auto* ninja = copy->GetComponent<Game::Enemy::EnemyNinja>()) {
    ninja->movePoints = markers;
    // Raises the origin by the foot offset, so the bottom of an unscaled ninja's capsule rests
    // exactly at at.y.
    copy->transform().SetLocalPosition({at.x, at.y + kNinjaFeet, 0});
  }
  if (auto* fly = copy->GetComponent<Game::Enemy::EnemySoldierFly>()) fly->points = markers;
  return copy;
}

}  // namespace content
