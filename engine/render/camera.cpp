/*
 * Derives view and projection matrices from a camera's transform and settings, converts points
 * between world, viewport and screen, and tracks the live cameras. OnEnable and OnDisable maintain
 * one shared list, which allCameras filters and sorts by depth and main searches. World points
 * reach the screen through viewport space, and the way back undoes the same steps, so both
 * directions must use the same default matrices and pixelRect.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/input.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

Camera* Camera::main() {
  if (!World::HasCurrent()) return nullptr;
  Camera* first = nullptr;
  // The list comes sorted by depth, so without a tagged camera the fallback is the one of lowest
  // depth, and among equals the one enabled earliest.
  for (Camera* c : allCameras()) {
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

namespace {
// Cameras that are enabled on active objects, in the order they became so: the renderer
// asks for them every frame, and a search of the scene would cost more than the hooks.
std::vector<Ref<Camera>>& LiveCameras() {
  static std::vector<Ref<Camera>> cameras;
  return cameras;
}
}  // namespace

void Camera::OnEnable() {
  auto& live = LiveCameras();
  if (std::find(live.begin(), live.end(), Ref<Camera>(this)) == live.end()) live.emplace_back(this);
}

void Camera::OnDisable() { std::erase(LiveCameras(), Ref<Camera>(this)); }

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  if (!World::HasCurrent()) return out;
  auto& live = LiveCameras();
  // Dead references go first, because the loop below uses Get() without a null check.
  std::erase_if(live, [](const Ref<Camera>& r) { return !r; });
  for (const Ref<Camera>& r : live)
    if (Camera* c = r.Get(); c->isActiveAndEnabled()) out.push_back(c);
  // Stable, so cameras of equal depth keep the order in which they were enabled.
  std::stable_sort(out.begin(), out.end(),
                   [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return out;
}

Vec4 Camera::pixelRect() const {
  float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  // The size lands in z and w: a rect of x 0.5 and width 0.5 on an 800x600 screen gives {400, 0,
  // 400, 600}.
  return {rect.x * w, rect.y * h, rect.width * w, rect.height * h};
}

int Camera::pixelWidth() const { return std::max(1, static_cast<int>(pixelRect().z + 0.5f)); }
int Camera::pixelHeight() const { return std::max(1, static_cast<int>(pixelRect().w + 0.5f)); }

float Camera::aspect() const {
  Vec4 r = pixelRect();
  return r.w > 0 ? r.z / r.w : 1.0f;
}

Mat4 Camera::defaultProjectionMatrix() const {
  return glm::perspective(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Mat4 Camera::defaultWorldToCameraMatrix() const {
  const Transform& t = transform();
  // Only position and rotation enter, so the object's scale does not distort the view.
  Mat4 camToWorld = glm::translate(Mat4(1), t.position()) * glm::mat4_cast(t.rotation());
  // A point 5 units ahead has z = 5 in the camera's own space; the flip makes it the -5 that GL
  // expects.
  return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

Mat4 Camera::projectionMatrix() const {
  return customProjection_ ? projection_ : defaultProjectionMatrix();
}
void Camera::SetProjectionMatrix(const Mat4& m) {
  projection_ = m;
  customProjection_ = true;
}
void Camera::ResetProjectionMatrix() { customProjection_ = false; }

Mat4 Camera::worldToCameraMatrix() const {
  return customView_ ? view_ : defaultWorldToCameraMatrix();
}
void Camera::SetWorldToCameraMatrix(const Mat4& m) {
  view_ = m;
  customView_ = true;
}
void Camera::ResetWorldToCameraMatrix() { customView_ = false; }

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Vec4 v = defaultWorldToCameraMatrix() * Vec4(world, 1);
  Vec4 clip = defaultProjectionMatrix() * v;
  // Keeps the division finite for points level with the camera. Points behind it keep their
  // negative w, so their x and y come out mirrored and callers must check that z is positive.
  float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, -v.z};
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& vp) const {
  Vec4 r = pixelRect();
  return {r.x + vp.x * r.z, r.y + vp.y * r.w, vp.z};
}

Vec3 Camera::ScreenToViewportPoint(const Vec3& s) const {
  Vec4 r = pixelRect();
  return {r.z > 0 ? (s.x - r.x) / r.z : 0, r.w > 0 ? (s.y - r.y) / r.w : 0, s.z};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vec3 Camera::ViewportToWorldPoint(const Vec3& vp) const {
  Mat4 p = defaultProjectionMatrix();
  float z = vp.z;
  // Undoes the projection at distance z: with a 90 degree view and aspect 1, viewport x = 1 at z =
  // 10 gives camera x = 10.
  Vec3 cam((vp.x * 2 - 1) * z / p[0][0], (vp.y * 2 - 1) * z / p[1][1], -z);
  return Vec3(glm::inverse(defaultWorldToCameraMatrix()) * Vec4(cam, 1));
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

namespace {
template <class Fn>
void ForCallbacks(Camera& cam, Fn fn) {
  for (const auto& c : cam.gameObject().components())
    if (!c->IsDestroyed() && c->enabled())
      if (auto* cb = dynamic_cast<CameraCallbacks*>(c.get())) fn(*cb);
}
}  // namespace

void Camera::RaisePreCull() {
  // The object's own components hear of each stage before the signal's listeners do.
  ForCallbacks(*this, [&](CameraCallbacks& cb) { cb.OnPreCull(*this); });
  if (!onPreCull.Empty()) onPreCull(*this);
}

void Camera::RaisePreRender() {
  ForCallbacks(*this, [&](CameraCallbacks& cb) { cb.OnPreRender(*this); });
  if (!onPreRender.Empty()) onPreRender(*this);
}

void Camera::RaisePostRender() {
  ForCallbacks(*this, [&](CameraCallbacks& cb) { cb.OnPostRender(*this); });
  if (!onPostRender.Empty()) onPostRender(*this);
}

}  // namespace engine
