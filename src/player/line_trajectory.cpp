/*
 * Turns world-space leap points into screen-sized drawing. UpdateTrajectory sweeps a capsule along
 * the path, shortens it at a hit, projects the result onto the camera sphere and hands it to the
 * line, the end marker and PlaceDots. ShowCut does the same for the asked path against a plane
 * instead of physics. Both take their sizes from ScreenHeightInWorld, so camera and field of view
 * are read anew on each call. Updating only refreshes the main preview; ShowTrajectory and
 * HideTrajectory switch it on and off, while ShowCut activates its own parts.
 */
#include "src/player/line_trajectory.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"

#include "src/player/player.h"
#include "src/player/player_context.h"

using engine::Vec3;

void LineTrajectory::OnCreate() { engine::ClaimSingleInstance(this, Singleton); }

void LineTrajectory::OnDestroy() {
  // A second instance being destroyed must not clear the registration of the live one.
  if (Singleton == this) Singleton = nullptr;
}

void LineTrajectory::UpdateTrajectory(const std::vector<Vec3>& worldPoint, Player& player) {
  engine::CapsuleCollider* capsule = player.PlayerPhysics().GetCollider();
  UpdateTrajectory(worldPoint, capsule ? capsule->radius() : 0.5f);
}

void LineTrajectory::UpdateTrajectory(const std::vector<Vec3>& worldPoint, float r) {
  // An empty path leaves the last drawing as it was; front() and drawn[n - 1] below need at least
  // one point.
  if (worldPoint.empty()) return;
  const engine::LayerMask mask =
      engine::Layers::Bit(engine::kLayerMap) | engine::Layers::Bit(engine::kLayerBorder);
  bool hit = false;
  Vec3 hitPoint(0);
  for (size_t i = 0; i + 1 < worldPoint.size() && !hit; ++i) {
    const Vec3& a = worldPoint[i];
    const Vec3 d = worldPoint[i + 1] - a;
    const float len = glm::length(d);
    // Repeated points have no direction, and d / len would divide by zero.
    if (len <= 0) continue;
    engine::RaycastHit h;
    // The cast reaches exactly len, so each sweep covers its own segment. A body radius of 0.5
    // sweeps with 0.45.
    if (engine::Physics::CapsuleCast(a + Vec3(0, kSweepTop, 0), a - Vec3(0, kSweepBottom, 0),
                                     kSweepRadiusFactor * r, d / len, h, len, mask)) {
      hit = true;
      hitPoint = h.point;
    }
  }
  // A hit draws a straight line from the start to the obstacle, not the curve up to it.
  std::vector<Vec3> drawn = hit ? std::vector<Vec3>{worldPoint.front(), hitPoint} : worldPoint;
  // Projection comes after the sweep, because the casts need true world positions and distances.
  for (Vec3& p : drawn) p = OnCameraSphere(p);
  const size_t n = drawn.size();
  // On a hit the line gets its end point twice, three positions in all, while n stays 2, so the
  // marker and the dots ignore the copy.
  if (hit) drawn.push_back(drawn.back());
  const float screen = ScreenHeightInWorld();
  if (engine::LineRenderer* line = baseLine.Get()) {
    line->SetWidth(kLineWidth * screen);
    line->SetPositions(drawn);
  }
  if (engine::SceneObject* marker = point.Get()) {
    marker->transform().SetPosition(drawn[n - 1]);
    marker->transform().SetLocalScale(Vec3(kMarkerSize * screen));
  }
  PlaceDots(drawn, n);
}

namespace {
// The camera the preview is drawn for: the follow camera's, else the main one.
const engine::Camera* PreviewCamera() {
  const engine::Camera* cam = nullptr;
  if (IFollowCamera* cc = PlayerContext::Of().camera.Get()) cam = cc->ViewCamera();
  return cam ? cam : engine::Camera::main();
}
}  // namespace

// Moves p along its ray from the camera, so it keeps its place on the screen and changes only in
// depth. Without a camera p is returned unchanged.
Vec3 LineTrajectory::OnCameraSphere(const Vec3& p) const {
  const engine::Camera* cam = PreviewCamera();
  if (!cam) return p;
  const Vec3 c = cam->transform().position();
  return c + engine::Normalized(p - c) * kCameraDistance;
}

float LineTrajectory::ScreenHeightInWorld() const {
  const engine::Camera* cam = PreviewCamera();
  const float fov = cam ? cam->fieldOfView : 60.0f;
  // The visible height at distance d is 2 * d * tan(fov / 2). At 60 degrees and 14 units that is
  // about 16.2, which makes the line about 0.18 wide.
  return 2.0f * kCameraDistance * std::tan(glm::radians(fov) * 0.5f);
}

// The dots stand at equal distances along the first `count` drawn positions, the last one
// short of the end marker.
void LineTrajectory::PlaceDots(const std::vector<Vec3>& drawn, size_t count) {
  float total = 0;
  for (size_t i = 0; i + 1 < count; ++i) total += glm::length(drawn[i + 1] - drawn[i]);
  const float size = kDotSize * ScreenHeightInWorld();
  for (size_t k = 0; k < dots.size(); ++k) {
    engine::SceneObject* dot = dots[k].Get();
    if (!dot) continue;
    // Dividing by one more than the number of dots keeps the last one off the marker: 4 dots on a
    // length of 10 stand at 2, 4, 6 and 8. An unset dot still uses up its place.
    float want = total * static_cast<float>(k + 1) / static_cast<float>(dots.size() + 1);
    Vec3 at = drawn.front();
    for (size_t i = 0; i + 1 < count; ++i) {
      const float len = glm::length(drawn[i + 1] - drawn[i]);
      // Walks the segments, using up want. With lengths 3 and 7 and want 4, the first leaves 1 and
      // the dot lands 1/7 along the second. The last segment takes whatever rounding leaves,
      // clamped to its end.
      if (want <= len || i + 2 == count) {
        at = len > 0 ? drawn[i] + (drawn[i + 1] - drawn[i]) * std::min(want / len, 1.0f) : drawn[i];
        break;
      }
      want -= len;
    }
    // A point between two points of the sphere lies inside it, so it is projected again.
    dot->transform().SetPosition(OnCameraSphere(at));
    dot->transform().SetLocalScale(Vec3(size));
  }
}

void LineTrajectory::ShowCut(const std::vector<Vec3>& askedPath, const Vec3& surfacePoint,
                             const Vec3& normal) {
  if (askedPath.empty()) return;
  // The asked path up to where it passes the surface's plane.
  std::vector<Vec3> drawn{askedPath.front()};
  // Stays the touched point if the path never reaches the plane; the whole path is then drawn and
  // the bar sits there.
  Vec3 meet = surfacePoint;
  // Signed distance from the plane, positive on the side the normal points to. The normal must
  // have unit length.
  auto side = [&](const Vec3& p) { return glm::dot(normal, p - surfacePoint); };
  if (side(askedPath.front()) <= 0) {
    // The start is already on or behind the plane, so the path is replaced by a straight step to
    // the nearest point on it: at side -0.2 the start moves 0.2 along the normal.
    meet = askedPath.front() - normal * side(askedPath.front());
    drawn.push_back(meet);
  } else {
    bool met = false;
    for (size_t i = 1; i < askedPath.size() && !met; ++i) {
      const float a = side(askedPath[i - 1]), b = side(askedPath[i]);
      if (b > 0) {
        drawn.push_back(askedPath[i]);
        continue;
      }
      // Here a > 0 and b <= 0, so a - b cannot be zero. With a = 3 and b = -1 the crossing lies
      // 3/4 of the way along the segment.
      meet = askedPath[i - 1] + (askedPath[i] - askedPath[i - 1]) * (a / (a - b));
      drawn.push_back(meet);
      met = true;
    }
  }
  for (Vec3& p : drawn) p = OnCameraSphere(p);
  const float screen = ScreenHeightInWorld();
  if (engine::LineRenderer* line = cutLine.Get()) {
    line->SetWidth(kLineWidth * screen);
    line->SetPositions(drawn);
    line->gameObject().SetActive(true);
  }
  if (engine::SceneObject* bar = cutMarker.Get()) {
    bar->transform().SetPosition(OnCameraSphere(meet));
    const float along = kCutBarLength * screen, across = kLineWidth * 2.0f * screen;
    // Lying along the surface: level on a floor or ceiling, upright on a wall.
    const bool level = std::abs(normal.y) >= std::abs(normal.x);
    bar->transform().SetLocalScale(level ? Vec3(along, across, across)
                                         : Vec3(across, along, across));
    bar->SetActive(true);
  }
}

void LineTrajectory::HideCut() {
  if (engine::LineRenderer* line = cutLine.Get()) line->gameObject().SetActive(false);
  if (engine::SceneObject* bar = cutMarker.Get()) bar->SetActive(false);
}

bool LineTrajectory::IsCutShown() const {
  // A line under an inactive parent counts as hidden too.
  const engine::LineRenderer* line = cutLine.Get();
  return line && line->gameObject().activeInHierarchy();
}

void LineTrajectory::ShowTrajectory() {
  if (engine::LineRenderer* line = baseLine.Get()) line->gameObject().SetActive(true);
  if (engine::SceneObject* marker = point.Get()) marker->SetActive(true);
  for (const auto& dot : dots)
    if (engine::SceneObject* d = dot.Get()) d->SetActive(true);
}

void LineTrajectory::HideTrajectory() {
  if (engine::LineRenderer* line = baseLine.Get()) line->gameObject().SetActive(false);
  if (engine::SceneObject* marker = point.Get()) marker->SetActive(false);
  for (const auto& dot : dots)
    if (engine::SceneObject* d = dot.Get()) d->SetActive(false);
  // The cut belongs to the same aim and must not outlast the preview.
  HideCut();
}

bool LineTrajectory::IsShown() const {
  const engine::LineRenderer* line = baseLine.Get();
  return line && line->gameObject().activeInHierarchy();
}
