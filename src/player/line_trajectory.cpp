#include "src/player/line_trajectory.h"

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"

#include "src/player/player.h"
#include "src/player/player_context.h"

using engine::Vec3;

void LineTrajectory::OnCreate() { engine::ClaimSingleInstance(this, Singleton); }

void LineTrajectory::OnDestroy() {
  if (Singleton == this) Singleton = nullptr;
}

void LineTrajectory::UpdateTrajectory(const std::vector<Vec3>& worldPoint, Player& player) {
  engine::CapsuleCollider* capsule = player.PlayerPhysics().GetCollider();
  UpdateTrajectory(worldPoint, capsule ? capsule->radius() : 0.5f);
}

void LineTrajectory::UpdateTrajectory(const std::vector<Vec3>& worldPoint, float r) {
  if (worldPoint.empty()) return;
  const engine::LayerMask mask =
      engine::Layers::Bit(engine::kLayerMap) | engine::Layers::Bit(engine::kLayerBorder);
  bool hit = false;
  Vec3 hitPoint(0);
  for (size_t i = 0; i + 1 < worldPoint.size() && !hit; ++i) {
    const Vec3& a = worldPoint[i];
    const Vec3 d = worldPoint[i + 1] - a;
    const float len = glm::length(d);
    if (len <= 0) continue;
    engine::RaycastHit h;
    if (engine::Physics::CapsuleCast(a + Vec3(0, kSweepTop, 0), a - Vec3(0, kSweepBottom, 0),
                                     kSweepRadiusFactor * r, d / len, h, len, mask)) {
      hit = true;
      hitPoint = h.point;
    }
  }
  // A hit draws a straight line from the start to the obstacle, not the curve up to it.
  std::vector<Vec3> drawn = hit ? std::vector<Vec3>{worldPoint.front(), hitPoint} : worldPoint;
  const engine::Camera* cam = nullptr;
  if (IFollowCamera* cc = PlayerContext::Of().camera.Get()) cam = cc->ViewCamera();
  if (!cam) cam = engine::Camera::main();
  if (cam) {
    const Vec3 c = cam->transform().position();
    for (Vec3& p : drawn) p = c + engine::Normalized(p - c) * kCameraDistance;
  }
  const size_t n = drawn.size();
  if (hit) drawn.push_back(drawn.back());
  if (engine::LineRenderer* line = baseLine.Get()) line->SetPositions(drawn);
  if (engine::SceneObject* marker = point.Get()) marker->transform().SetPosition(drawn[n - 1]);
}

void LineTrajectory::ShowTrajectory() {
  if (engine::LineRenderer* line = baseLine.Get()) line->gameObject().SetActive(true);
  if (engine::SceneObject* marker = point.Get()) marker->SetActive(true);
}

void LineTrajectory::HideTrajectory() {
  if (engine::LineRenderer* line = baseLine.Get()) line->gameObject().SetActive(false);
  if (engine::SceneObject* marker = point.Get()) marker->SetActive(false);
}

bool LineTrajectory::IsShown() const {
  const engine::LineRenderer* line = baseLine.Get();
  return line && line->gameObject().activeInHierarchy();
}
