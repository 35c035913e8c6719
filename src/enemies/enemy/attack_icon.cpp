/*
 * Shows a warning over an attacking enemy: a dark ring with a red one that fills as the attack
 * delay runs. AttackIcon reads its attack target in LateUpdate, switches the icon on or off,
 * places it before the camera and passes the fill to RingFill. RingFill only stores the amount and
 * rebuilds its mesh when it is collected for drawing. The template at the end assembles the
 * objects and links them to the component.
 */
#include "src/enemies/enemy/attack_icon.h"

#include <cmath>
#include <memory>

#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/templates.h"
#include "engine/scene/world.h"

#include "src/enemies/enemy/attack_target.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/shooter.h"

using engine::Vec3;

namespace {

// A band between two radii from the top, clockwise as seen from -z, over `amount` of a
// full turn. Both windings, so no culling can hide it.
void BuildRing(engine::Mesh& mesh, float inner, float outer, int segments, float amount) {
  mesh.vertices.clear();
  mesh.indices.clear();
  // Steps shrink with the arc so that segments keep about the same size: 48 segments at 0.3 give
  // 14.4, rounded up to 15. At least one step avoids a division by zero below.
  int steps = std::max(1, static_cast<int>(std::ceil(static_cast<float>(segments) * amount)));
  if (amount <= 0) {
    mesh.MarkChanged();
    return;
  }
  // The inclusive end gives steps + 1 pairs of inner and outer vertices, the last lying exactly at
  // the end of the arc.
  for (int i = 0; i <= steps; ++i) {
    float a = 2 * engine::kPi * amount * static_cast<float>(i) / static_cast<float>(steps);
    // Seen from -z, +x is to the right: clockwise from the top runs towards +x.
    Vec3 dir{std::sin(a), std::cos(a), 0};
    engine::Vertex vi, vo;
    vi.position = dir * inner;
    vo.position = dir * outer;
    vi.normal = vo.normal = {0, 0, -1};
    mesh.vertices.push_back(vi);
    mesh.vertices.push_back(vo);
  }
  for (int i = 0; i < steps; ++i) {
    uint32_t b = static_cast<uint32_t>(2 * i);
    // Each step joins two neighbouring pairs: b and b + 1 are inner and outer, b + 2 and b + 3 the
    // next two. The first six indices make two triangles, and the last six repeat them in reverse
    // order.
    for (uint32_t t : {b, b + 1, b + 2, b + 1, b + 3, b + 2, b, b + 2, b + 1, b + 1, b + 2, b + 3})
      mesh.indices.push_back(t);
  }
  mesh.MarkChanged();
}

}  // namespace

void RingFill::SetFillAmount(float amount) { fillAmount_ = engine::Clamp01(amount); }

void RingFill::Rebuild() {
  if (!mesh) mesh = std::make_shared<engine::Mesh>();
  BuildRing(*mesh, innerRadius, outerRadius, segments, fillAmount_);
  builtAmount_ = fillAmount_;
}

void RingFill::Collect(const engine::Camera& camera, engine::DrawList& out) {
  // Rebuilt only when the fill has moved by a visible step.
  if (builtAmount_ < 0 ||
      std::fabs(builtAmount_ - fillAmount_) >= 0.5f / static_cast<float>(segments) ||
      (fillAmount_ == 1 && builtAmount_ != 1) || (fillAmount_ == 0 && builtAmount_ != 0))
    Rebuild();
  if (fillAmount_ > 0) MeshRenderer::Collect(camera, out);
}

void AttackIcon::OnCreate() { SetActiveIcon(false); }

// Null clears both the target and the owner, which makes LateUpdate return before it uses either.
void AttackIcon::SetAttackTarget(Game::Enemy::AttackTarget* attackTarget) {
  attackTarget_ = attackTarget;
  owner_ = attackTarget ? attackTarget->GetEnemy() : nullptr;
}

void AttackIcon::SetActiveIcon(bool active) {
  if (engine::SceneObject* icon = baseIcon.Get()) icon->SetActive(active);
}

void AttackIcon::LateUpdate() {
  if (!attackTarget_ || !owner_) return;
  const Game::Enemy::AttackTarget& at = *attackTarget_;
  IShooter* shooter = at.Shooter();
  bool ready = at.IsReadyToAttack();
  // An enemy without a shooter counts as not firing, so only the attack and readiness decide.
  SetActiveIcon(at.IsAttack && !(shooter && shooter->IsFiring()) && ready);
  engine::SceneObject* icon = baseIcon.Get();
  if (ready && icon) {
    if (!camera_) camera_ = engine::Camera::main();
    if (engine::Camera* cam = camera_.Get()) {
      Vec3 from = cam->transform().position();
      // The icon sits on the line from the camera to this object, at a fixed distance from the
      // camera, so its apparent size does not depend on how far away the enemy is.
      Vec3 line = engine::Normalized(transform().position() - from);
      // There is no direction to face when the camera is exactly at this object; the icon then
      // keeps its last place.
      if (line != Vec3(0)) {
        icon->transform().SetPosition(from + line * kCameraDistance);
        // The icon's +z points away from the camera, which therefore sees it from -z, the side
        // from which the ring fills clockwise.
        icon->transform().SetRotation(engine::LookRotation(line, engine::Up()));
      }
    }
  }
  if (RingFill* ring = circleRed.Get())
    ring->SetFillAmount(at.speedAttack > 0 ? at.CurrentAttackDelay / at.speedAttack : 1);
}

void RegisterAttackIconTemplate() {
  engine::Templates::Register("AttackIcon", [](engine::SceneObject& root) {
    auto* icon = root.AddComponent<AttackIcon>();
    // The visible part is a child, so switching it off leaves the component on the root running
    // and able to switch it on again.
    engine::SceneObject* base = engine::CreateObject("Icon", &root);
    // Drawn over the scene so walls in front of the enemy never hide the warning.
    auto back = engine::Material::Create("AttackIconBack", engine::Color::FromHex(0x1b0b0b, 0.75f),
                                         engine::ShaderKind::Particle);
    back->renderQueue = 3100;
    auto red = engine::Material::Create("AttackIconRing", engine::Color::FromHex(0xff2a2a),
                                        engine::ShaderKind::Particle);
    // One step later in the queue than the backing, so the red ring is drawn over it.
    red->renderQueue = 3101;
    auto* ringBack = base->AddComponent<RingFill>();
    ringBack->innerRadius = 0.26f;
    ringBack->outerRadius = 0.5f;
    ringBack->SetMaterial(back);
    engine::SceneObject* fill = engine::CreateObject("CircleRed", base);
    fill->transform().SetLocalPosition({0, 0, -0.01f});
    auto* ring = fill->AddComponent<RingFill>();
    // The red band lies inside the dark one, leaving a rim of 0.04 on both edges.
    ring->innerRadius = 0.3f;
    ring->outerRadius = 0.46f;
    ring->SetMaterial(red);
    ring->SetFillAmount(0);
    icon->circleRed = ring;
    icon->baseIcon = base;
  });
}
