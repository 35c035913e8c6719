#pragma once
// Small soldiers for the enemy tests: a body box on the "Enemy" layer, a two-bone ragdoll
// under the model root, a held weapon and its loose copy, a renderer and an animator.

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/anim/ik_solvers.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/scene/layers.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/enemy_controll.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"
#include "src/player/ragdoll.h"

namespace enemy_test {

using Game::Enemy::EnemyControll;
using Game::Enemy::EnemySoldier;

inline EnemyControll* MakeRegistry() {
  engine::Construction c;
  return engine::CreateObject("EnemyControll")->AddComponent<EnemyControll>();
}

inline std::shared_ptr<engine::Material> DeadMaterial() {
  static auto m = std::make_shared<engine::Material>();
  return m;
}

template <class Kind = EnemySoldier>
Kind* MakeSoldier(const engine::Vec3& at, int health = 1) {
  engine::Construction c;
  engine::SceneObject* o = engine::CreateObject("Soldier");
  o->SetLayer(engine::kLayerEnemy);
  o->transform().SetPosition(at);
  auto* box = o->AddComponent<engine::BoxCollider>();
  box->SetSize({1, 2, 1});
  box->SetCenter({0, 1, 0});
  box->SetIsTrigger(true);  // the ninja leaps through enemies
  engine::SceneObject* root = engine::CreateObject("Root", o);
  root->AddComponent<engine::Animator>();
  engine::SceneObject* arm = engine::CreateObject("Arm", root);
  arm->AddComponent<engine::FabrikSolver>();
  auto* ragdoll = root->AddComponent<Ragdoll>();
  for (const char* name : {"Hips", "Spine2"}) {
    engine::SceneObject* bone = engine::CreateObject(name, root);
    bone->SetLayer(engine::kLayerEnemyRagdoll);
    bone->transform().SetLocalPosition({0, 1, 0});
    auto* rb = bone->AddComponent<engine::Rigidbody>();
    rb->SetIsKinematic(true);
    auto* bc = bone->AddComponent<engine::BoxCollider>();
    bc->SetSize({0.3f, 0.3f, 0.3f});
    ragdoll->rigidbodies.push_back(rb);
    ragdoll->objects.push_back(bone);
    if (std::string(name) == "Hips") ragdoll->Hips = bone;
  }
  engine::SceneObject* held = engine::CreateObject("Weapon", o);
  held->transform().SetLocalPosition({0, 1.2f, 0});
  engine::SceneObject* muzzle = engine::CreateObject("FirePoint", held);
  muzzle->transform().SetLocalPosition({0, 0, 0.5f});
  auto* gun = held->AddComponent<Game::Enemy::Weapon::Piston>();
  gun->firePoint = muzzle;
  gun->baseWeapon = held;
  held->AddComponent<SinglesShooter>();
  engine::SceneObject* loose = engine::CreateObject("WeaponForRagdoll", o);
  auto* look = o->AddComponent<engine::MeshRenderer>();
  auto* e = o->AddComponent<Kind>();
  e->baseRoot = root;
  e->weapon = gun;
  e->weaponForRagdoll = loose;
  e->renderer = look;
  e->deadMaterial = DeadMaterial();
  e->Health = health;
  return e;
}

}  // namespace enemy_test
