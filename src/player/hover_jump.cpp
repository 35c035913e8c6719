/*
 * Turns a pointer drag into a launch velocity and a predicted path. StartDetectTrajectory fixes
 * the press point; each Update then measures the drag from it, converts it to the world, limits it
 * by the touched surface and stores the result in `force`, from which UpdatePoints rebuilds
 * `pointsP`. CheckDisable reports the release, and Disable ends the aim but leaves `force` and
 * `pointsP` as they were, so both can still be read afterwards.
 */
#include "src/player/hover_jump.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"

#include "src/player/contact_physics.h"
#include "src/player/line_trajectory.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/player/trajectory.h"

using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {
// Equal within one millionth of the larger magnitude (and a millionth absolutely near 0).
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace

HoverJump::HoverJump() { Input::SetMultiTouchEnabled(false); }

// `min` must not exceed `max`: ForceFromWorldDrag passes both to std::clamp, whose result is
// undefined otherwise.
void HoverJump::SetForce(float min, float max) {
  minForce = min;
  maxForce = max;
}

bool HoverJump::CheckMouseClickHover(const engine::PointerFrame& pointer) const {
  // A press that begins on a button or panel belongs to the interface, not to the aim.
  return pointer.Pressed();
}

void HoverJump::StartDetectTrajectory(const engine::PointerFrame& pointer) {
  active = true;
  posMouse = pointer.position;
  if (LineTrajectory* line = LineTrajectory::Singleton.Get()) line->ShowTrajectory();
}

void HoverJump::Update(Player& player, const engine::PointerFrame& pointer) {
  const Vec2 d = ExtendedDrag(pointer.position);
  Vec3 v;
  if (IFollowCamera* cc = PlayerContext::Of().camera.Get())
    v = cc->TransformFromCameraToWorld(d);
  else
    v = -engine::Right() * d.x - engine::Up() * d.y;
  // Stays null when no collision is remembered, which leaves the aim uncut. Otherwise only the
  // first contact of that collision limits it.
  const Vec3* touched = nullptr;
  Vec3 normal(0), contact(0);
  if (ContactPhysics* relay = player.PlayerPhysics().GetContactPhysics()) {
    if (relay->Collision && !relay->Collision->contacts.empty()) {
      normal = relay->Collision->contacts.front().normal;
      contact = relay->Collision->contacts.front().point;
      touched = &normal;
    }
  }
  force = ForceFromWorldDrag(v, touched);
  UpdatePoints(player);
  ShowWhatTheSurfaceTakes(player, v, touched ? std::optional<Vec3>(contact) : std::nullopt, normal);
}

void HoverJump::ShowWhatTheSurfaceTakes(Player& player, const Vec3& v, std::optional<Vec3> contact,
                                        const Vec3& normal) {
  LineTrajectory* line = LineTrajectory::Singleton.Get();
  if (!line) return;
  // Without a contact the two vectors are equal, so the function returns below before `*contact`
  // is read. With one, the uncut aim is computed again for comparison.
  const Vec3 asked = contact ? ForceFromWorldDrag(v, nullptr) : force;
  if (glm::length(asked - force) < 1e-4f) {
    line->HideCut();
    return;
  }
  std::vector<Vec3> path = Trajectory::CreateTrajectory(
      kPathPoints, kPathTimeStep, glm::length(asked), engine::Normalized(asked));
  const Vec3 origin = player.transform().position() + Vec3(0, -kPathDrop, 0);
  for (Vec3& p : path) p += origin;
  line->ShowCut(path, *contact, normal);
}

void HoverJump::UpdatePoints(Player& player) {
  std::vector<Vec3> points = Trajectory::CreateTrajectory(
      kPathPoints, kPathTimeStep, glm::length(force), engine::Normalized(force));
  const Vec3 origin = player.transform().position() + Vec3(0, -kPathDrop, 0);
  for (Vec3& p : points) p += origin;
  // Stored even when there is no line to draw, because GetEnemyInTrajectory reads these points.
  pointsP = std::move(points);
  if (LineTrajectory* line = LineTrajectory::Singleton.Get())
    line->UpdateTrajectory(*pointsP, player);
}

engine::Component* HoverJump::GetEnemyInTrajectory() const {
  if (!pointsP || pointsP->empty()) return nullptr;
  // Map and border are in the mask so that they can stop the line first; an enemy behind them is
  // then not the object hit.
  const engine::LayerMask mask = engine::Layers::Bit(engine::kLayerEnemy) |
                                 engine::Layers::Bit(engine::kLayerMap) |
                                 engine::Layers::Bit(engine::kLayerBorder);
  engine::RaycastHit hit;
  if (!engine::Physics::Linecast(pointsP->front(), pointsP->back(), hit, mask)) return nullptr;
  engine::SceneObject* obj = hit.gameObject();
  return obj ? EnemyOf(*obj) : nullptr;
}

bool HoverJump::CheckDisable(const engine::PointerFrame& pointer) const {
  return active && !pointer.held;
}

void HoverJump::Disable() {
  active = false;
  if (LineTrajectory* line = LineTrajectory::Singleton.Get()) line->HideTrajectory();
}

Vec2 HoverJump::ExtendedDrag(const Vec2& pointer) const {
  Vec2 d = posMouse - pointer;
  // Adding minForce along the drag makes even a short pull exceed the minimum. With minForce 300,
  // a press at (400, 300) and the pointer at (400, 200) give (0, 100), lengthened to (0, 400).
  return d + engine::Normalized(d) * minForce;
}

Vec3 HoverJump::ForceFromWorldDrag(Vec3 v, const Vec3* n) const {
  if (glm::length(v) < kMinWorldDrag) v = engine::Up() * minForce;
  if (n) {
    // Only normals along x or y cut the aim; a sloped surface leaves it whole. The component
    // pointing into the surface is zeroed and the one along it is kept.
    if (Approximately(n->y, 0)) {
      if (Approximately(n->x, -1) && v.x > 0) v.x = 0;
      if (Approximately(n->x, 1) && v.x < 0) v.x = 0;
    }
    if (Approximately(n->x, 0)) {
      if (Approximately(n->y, -1) && v.y > 0) v.y = 0;
      if (Approximately(n->y, 1) && v.y < 0) v.y = 0;
    }
  }
  // The clamp comes after the cut, so a shortened aim is raised to minForce again. On a floor with
  // limits 300 and 500, (200, -300, 0) becomes (200, 0, 0), is stretched to 300 and launches at
  // (15, 0, 0).
  float len = glm::length(v);
  return engine::Normalized(v) * std::clamp(len, minForce, maxForce) * kForceScale;
}
