/*
 * Turns catalogue nodes into plain definitions, then registers builders that assemble each shell
 * or weapon when its template is instantiated. Shells are parsed before weapons, because a weapon
 * that is not a ray must name a shell already in the catalogue. BuildWeapon makes the visible
 * barrel and lets Arm add the behaviour, the firing pattern and the optional beam and sight. A
 * weapon keeps only its shell template's name, and PlaceWeapon puts a finished weapon into a hand.
 */
#include "src/enemies/enemy/weapon_templates.h"

#include "engine/core/log.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/content.h"
#include "engine/render/line_renderer.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/particle_system.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/attack_icon.h"
#include "src/enemies/enemy/beam_effect.h"
#include "src/enemies/enemy/laser_sight.h"
#include "src/enemies/enemy/shell.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"

namespace Game::Enemy::Weapon {

using engine::Color;
using engine::ContentNode;
using engine::SceneObject;
using engine::Vec3;

namespace {

// ORs one bit per named layer, so a repeated name changes nothing. An array without entries gives
// 0, which ReadShell rejects.
engine::LayerMask ReadMask(const ContentNode& n) {
  engine::LayerMask mask = 0;
  for (const ContentNode& e : n.Array("mask")) {
    int layer = engine::Layers::NameToLayer(e.AsString());
    // Checked before Bit, which would otherwise be handed a negative layer number.
    if (layer < 0) e.Fail("unknown layer \"" + e.AsString() + "\"");
    mask |= engine::Layers::Bit(layer);
  }
  return mask;
}

float Positive(const ContentNode& n, const char* field, float fallback) {
  float v = n.Float(field, fallback);
  // The negated test also rejects NaN: NaN > 0 is false, while a test for v <= 0 would let it
  // pass. The fallback goes through the same check.
  if (!(v > 0)) n.Fail(field, "must be greater than 0");
  return v;
}

ShellDef ReadShell(const ContentNode& n) {
  ShellDef d;
  std::string kind = n.String("kind", "piston");
  if (kind == "shell")
    d.kind = ShellDef::Kind::Shell;
  else if (kind == "piston")
    d.kind = ShellDef::Kind::Piston;
  else if (kind == "laser")
    d.kind = ShellDef::Kind::Laser;
  else
    n.Fail("kind", "a shell is \"shell\", \"piston\" or \"laser\"");
  d.velocity = Positive(n, "velocity", d.velocity);
  d.pushForce = n.Float("pushForce", 0);
  d.mask = ReadMask(n);
  if (d.mask == 0) n.Fail("mask", "a shell must look at some layer");
  d.size = n.Vector3("size", d.size);
  d.colour = n.Colour("colour", d.colour);
  // The trail falls back to the shell's own colour, so `colour` has to be read first.
  d.trail = n.Colour("trail", d.colour);
  d.trailTime = Positive(n, "trailTime", d.trailTime);
  d.trailWidth = Positive(n, "trailWidth", d.trailWidth);
  return d;
}

// `cat.shells` must be filled before this runs, since the shell name is looked up in it.
WeaponDef ReadWeapon(const ContentNode& n, const WeaponCatalogue& cat) {
  WeaponDef d;
  std::string kind = n.String("kind");
  if (kind == "piston")
    d.kind = WeaponDef::Kind::Piston;
  else if (kind == "raycast")
    d.kind = WeaponDef::Kind::Raycast;
  else if (kind == "laser")
    d.kind = WeaponDef::Kind::Laser;
  else
    n.Fail("kind", "a weapon is \"piston\", \"raycast\" or \"laser\"");
  // A ray weapon makes no shell, so its `shell` field is not even read.
  if (d.kind != WeaponDef::Kind::Raycast) {
    d.shell = n.String("shell");
    if (!cat.shells.count(d.shell))
      n.Fail("shell", "no shell \"" + d.shell + "\" in the catalogue");
  }
  // Without a burst node shotsCount stays 1. A burst of 1 is accepted too, and Arm then adds the
  // single-shot pattern and leaves the delay unused.
  if (auto burst = n.Optional("burst")) {
    d.shotsCount = burst->Int("shotsCount");
    if (d.shotsCount < 1) burst->Fail("shotsCount", "a burst fires at least one shot");
    d.delayBetweenShots = Positive(*burst, "delayBetweenShots", d.delayBetweenShots);
  }
  // Distance, push and beam are read for ray weapons only. The push is a whole number here, while
  // a shell's is a float.
  if (d.kind == WeaponDef::Kind::Raycast) {
    d.distance = Positive(n, "distance", d.distance);
    d.pushForce = n.Int("pushForce", 0);
    if (auto beam = n.Optional("beam")) {
      // A set duration is also the sign that the weapon has a beam: Arm creates the beam effect
      // only when this optional holds a value.
      d.beamDuration = Positive(*beam, "beamDuration", 0.15f);
      d.beamColour = beam->Colour("colour", Color{1, 1, 0.8f, 1});
    }
  }
  if (auto sight = n.Optional("laserSight")) {
    WeaponDef::Sight s;
    s.distance = Positive(*sight, "distance", s.distance);
    s.notShowAfterFireTime = Positive(*sight, "notShowAfterFireTime", s.notShowAfterFireTime);
    s.colour = sight->Colour("colour", Color{1, 0.1f, 0.1f, 0.8f});
    d.laserSight = s;
  }
  d.length = Positive(n, "length", d.length);
  d.colour = n.Colour("colour", Color::FromHex(0x2b2d33));
  return d;
}

// Glowing things: flat colour, drawn with light, so they read in slow motion and dark rooms.
std::shared_ptr<engine::Material> Glow(const std::string& name, Color c) {
  return engine::Material::Create(name, c, engine::ShaderKind::Unlit);
}

// Speed, mask and push are stored in the shell component. The body gets no velocity here, so a
// fresh copy is not yet moving.
void BuildShell(SceneObject& root, const std::string& name, const ShellDef& d) {
  root.SetLayer(engine::kLayerIgnoreRaycast);
  // A body without a shape: shells never touch anything, their ray finds what they hit,
  // and they stay out of every other query.
  auto* body = root.AddComponent<engine::Rigidbody>();
  body->SetDetectCollisions(false);
  body->SetDrag(0);
  SceneObject* model = engine::CreateObject("Model", &root);
  auto* look = model->AddComponent<engine::MeshRenderer>();
  look->mesh = engine::Mesh::Box(d.size);
  look->SetMaterial(Glow(name, d.colour));
  ::Shell* shell = nullptr;
  // Each case adds its own component but leaves it in the common base pointer, so the shared
  // fields are filled once below. A new kind needs a case here, or `shell` would still be null
  // when it is dereferenced.
  switch (d.kind) {
    case ShellDef::Kind::Laser: {
      auto* laser = root.AddComponent<Game::Enemy::Shell::LaserShell>();
      auto* streak = root.AddComponent<engine::TrailRenderer>();
      streak->time = d.trailTime;
      streak->minVertexDistance = 0.05f;
      streak->startWidth = d.trailWidth;
      // The streak tapers and fades towards its end: a trailWidth of 0.1 narrows to 0.05, and
      // alpha drops to 0.2.
      streak->endWidth = d.trailWidth * 0.5f;
      streak->startColor = d.trail;
      streak->endColor = d.trail.WithAlpha(0.2f);
      laser->trailRenderer = streak;
      shell = laser;
      break;
    }
    case ShellDef::Kind::Piston:
      shell = root.AddComponent<ShellPiston>();
      break;
    case ShellDef::Kind::Shell:
      // The leading :: is needed because a plain Shell would find Game::Enemy::Shell, the scope
      // that holds LaserShell.
      shell = root.AddComponent<::Shell>();
      break;
  }
  shell->shellData.Phys = body;
  shell->shellData.Velocity = d.velocity;
  shell->shellData.Mask = d.mask;
  shell->PushForce = d.pushForce;
  if (d.kind != ShellDef::Kind::Laser) {
    // Sparks left behind in the flight: the shell reads even when time crawls.
    auto* sparks = root.AddComponent<engine::ParticleSystem>();
    sparks->main.loop = true;
    // Lifetime and rate together set how dense the sparks look: 0.15 s at 60 per second keeps
    // about 9 alive at once.
    sparks->main.startLifetime = {d.trailTime};
    sparks->main.startSpeed = {0.2f};
    sparks->main.startSize = {d.trailWidth};
    sparks->main.startColor = d.trail;
    sparks->emission.rateOverTime = 60;
    sparks->shape.shape = engine::ParticleShape::Point;
    sparks->sizeOverLifetime.enabled = true;
    sparks->colorOverLifetime.enabled = true;
    shell->trailPS = sparks;
  }
}

// Each line gets a child object of its own, so a beam and a sight can sit on one weapon with
// separate widths and colours.
engine::LineRenderer* Line(SceneObject& parent, const char* name, Color c, float width) {
  SceneObject* o = engine::CreateObject(name, &parent);
  auto* line = o->AddComponent<engine::LineRenderer>();
  line->SetWidth(width);
  line->SetColor(c);
  line->SetMaterial(Glow(name, c));
  return line;
}

// The weapon's behaviour on `root`, whose +z is the barrel, its muzzle `muzzleAt` along it.
Weapon* Arm(SceneObject& root, const WeaponDef& d, float muzzleAt) {
  // The muzzle is a child of the root, so it follows when the weapon turns to aim.
  SceneObject* muzzle = engine::CreateObject("FirePoint", &root);
  muzzle->transform().SetLocalPosition({0, 0, muzzleAt});
  Weapon* weapon = nullptr;
  switch (d.kind) {
    case WeaponDef::Kind::Piston:
      weapon = root.AddComponent<Piston>();
      break;
    case WeaponDef::Kind::Laser:
      weapon = root.AddComponent<Laser>();
      break;
    case WeaponDef::Kind::Raycast: {
      auto* ray = root.AddComponent<RaycastWeapon>();
      ray->Distance = d.distance;
      ray->PushForce = d.pushForce;
      weapon = ray;
      if (d.beamDuration) {
        auto* beam = root.AddComponent<Game::Enemy::BeamEffect>();
        beam->beamDuration = *d.beamDuration;
        beam->raycastWeapon = ray;
        beam->lineRenderer = Line(root, "Beam", d.beamColour, 0.12f);
      }
      break;
    }
  }
  weapon->firePoint = muzzle;
  // Aiming turns the whole root, and with it the model, the muzzle and the lines.
  weapon->baseWeapon = &root;
  weapon->shellTemplate = {d.shell};
  if (d.shotsCount > 1) {
    auto* burst = root.AddComponent<BurstShooter>();
    burst->ShotsCount = d.shotsCount;
    burst->DelayBetweenShots = d.delayBetweenShots;
  } else {
    root.AddComponent<SinglesShooter>();
  }
  if (d.laserSight) {
    // This is the sight, Game::Enemy::Laser. The unqualified Laser above is the weapon class of
    // this namespace, so the qualification must stay.
    auto* sight = root.AddComponent<Game::Enemy::Laser>();
    sight->weapon = weapon;
    sight->distance = d.laserSight->distance;
    sight->notShowAfterFireTime = d.laserSight->notShowAfterFireTime;
    sight->lineRenderer = Line(root, "LaserSight", d.laserSight->colour, 0.04f);
  }
  return weapon;
}

void BuildWeapon(SceneObject& root, const std::string& name, const WeaponDef& d) {
  SceneObject* model = engine::CreateObject("Model", &root);
  // The box is moved forward by half its length so that it runs from the grip to the muzzle: a
  // length of 0.7 puts its centre at 0.35 and FirePoint at 0.7.
  model->transform().SetLocalPosition({0, 0, d.length * 0.5f});
  auto* look = model->AddComponent<engine::MeshRenderer>();
  look->mesh = engine::Mesh::Box({0.12f, 0.16f, d.length});
  look->SetMaterial(engine::Material::Create(name, d.colour));
  Arm(root, d, d.length);
}

}  // namespace

WeaponCatalogue ParseWeaponCatalogue(const ContentNode& root) {
  WeaponCatalogue cat;
  ContentNode shells = root.Child("shells");
  for (const std::string& name : shells.Keys()) cat.shells[name] = ReadShell(shells.Child(name));
  ContentNode weapons = root.Child("weapons");
  for (const std::string& name : weapons.Keys())
    cat.weapons[name] = ReadWeapon(weapons.Child(name), cat);
  return cat;
}

void RegisterWeaponTemplates(const WeaponCatalogue& catalogue) {
  // The init captures give each builder its own copies. The structured bindings refer into the
  // catalogue, which may be a temporary, as in RegisterShippedWeaponTemplates, and be gone when a
  // template is instantiated.
  for (const auto& [name, def] : catalogue.shells)
    engine::Templates::Register(
        name, [name = name, def = def](SceneObject& root) { BuildShell(root, name, def); });
  for (const auto& [name, def] : catalogue.weapons)
    engine::Templates::Register(
        name, [name = name, def = def](SceneObject& root) { BuildWeapon(root, name, def); });
}

void RegisterShippedWeaponTemplates() {
  engine::ContentDocument doc =
      engine::ContentDocument::Load(engine::Content::File("weapons.json"));
  // The whole catalogue is parsed before the first registration, so a content error leaves none of
  // its templates registered.
  RegisterWeaponTemplates(ParseWeaponCatalogue(doc.Root()));
  RegisterAttackIconTemplate();
}

Weapon* PlaceWeapon(std::string_view name, SceneObject* hand) {
  SceneObject* copy = engine::Templates::Instantiate(name, hand);
  if (!copy) return nullptr;
  // Resetting the local pose puts the grip at the hand's origin and the barrel along the hand's
  // +z.
  copy->transform().SetLocalPosition(Vec3(0));
  copy->transform().SetLocalRotation(engine::Identity());
  return copy->GetComponent<Weapon>();
}

}  // namespace Game::Enemy::Weapon
