#include "engine/scene/transform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/scene_object.h"

namespace engine {

Transform::~Transform() {
  if (!InChanges()) return;
  std::vector<Transform*>& list = Changes();
  if (listedAt_ < list.size() && list[listedAt_] == this) list[listedAt_] = nullptr;
}

std::vector<Transform*>& Transform::Changes() {
  // Never destroyed: transforms that outlive static destruction may still look at it.
  static auto* list = new std::vector<Transform*>();
  return *list;
}

void Transform::ListChange() {
  listedIn_ = changesEpoch_;
  if (changesOverflowed_) return;
  std::vector<Transform*>& list = Changes();
  if (list.size() >= kMaxChanges) {
    changesOverflowed_ = true;
    list.clear();
    return;
  }
  listedAt_ = list.size();
  list.push_back(this);
}

void Transform::ClearChanges() {
  Changes().clear();
  changesOverflowed_ = false;
  ++changesEpoch_;
}

Transform* Transform::parent() const {
  SceneObject* p = owner_.parent();
  return p ? &p->transform() : nullptr;
}

int Transform::childCount() const { return static_cast<int>(owner_.children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& ch = owner_.children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return &ch[static_cast<size_t>(index)]->transform();
}

Transform* Transform::Find(std::string_view path) const {
  SceneObject* o = owner_.Find(path);
  return o ? &o->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_.SetParent(parent ? &parent->gameObject() : nullptr, worldPositionStays);
}

const Transform::WorldPose& Transform::World() const {
  const Transform* p = parent();
  const WorldPose* up = p ? &p->World() : nullptr;
  WorldPose& w = world_;
  if (w.ownVersion == version_ && w.parent == p && (!up || w.parentStamp == up->stamp)) return w;
  Mat4 local = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1), localScale_);
  w.matrix = up ? up->matrix * local : local;
  w.rotation = up ? glm::normalize(up->rotation * localRotation_) : localRotation_;
  w.inverseReady = false;
  w.ownVersion = version_;
  w.parent = p;
  w.parentStamp = up ? up->stamp : 0;
  w.stamp = ++worldStamps_;
  return w;
}

const Mat4& Transform::worldToLocalMatrix() const {
  const WorldPose& w = World();
  if (!w.inverseReady) {
    world_.inverse = glm::inverse(w.matrix);
    world_.inverseReady = true;
  }
  return w.inverse;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  return p ? p->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const { return parent() ? World().rotation : localRotation_; }

Vec3 Transform::lossyScale() const {
  const Transform* p = parent();
  return p ? p->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(const Vec3& p) {
  const Transform* par = parent();
  SetLocalPosition(par ? par->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
  const Transform* par = parent();
  SetLocalRotation(par ? glm::inverse(par->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(const Vec3& p) const {
  return Vec3(localToWorldMatrix() * Vec4(p, 1));
}

Vec3 Transform::InverseTransformPoint(const Vec3& p) const {
  return Vec3(worldToLocalMatrix() * Vec4(p, 1));
}

Vec3 Transform::TransformVector(const Vec3& v) const {
  return Vec3(localToWorldMatrix() * Vec4(v, 0));
}

Vec3 Transform::InverseTransformVector(const Vec3& v) const {
  return Vec3(worldToLocalMatrix() * Vec4(v, 0));
}

void Transform::LookAt(const Vec3& worldPoint, const Vec3& worldUp) {
  Vec3 d = worldPoint - position();
  if (SqrMagnitude(d) < 1e-12f) return;
  SetRotation(LookRotation(d, worldUp));
}

}  // namespace engine
