#pragma once
// Position, rotation and scale of a scene object relative to its parent, with the world
// conversions. Every SceneObject has exactly one, as a member.

#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(owner) {}
  ~Transform();
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return owner_; }
  Transform* parent() const;
  int childCount() const;
  Transform* GetChild(int index) const;
  // Descendant by "a/b/c" path of child names; null when absent.
  Transform* Find(std::string_view path) const;
  void SetParent(Transform* parent, bool worldPositionStays = true);

  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    Touch();
  }
  void SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    Touch();
  }
  void SetLocalScale(const Vec3& s) {
    localScale_ = s;
    Touch();
  }
  Vec3 localEulerAngles() const { return EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& e) { SetLocalRotation(Euler(e)); }

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return EulerAngles(rotation()); }
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetEulerAngles(const Vec3& e) { SetRotation(Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

  const Mat4& localToWorldMatrix() const { return World().matrix; }
  const Mat4& worldToLocalMatrix() const;
  Vec3 TransformPoint(const Vec3& p) const;
  Vec3 InverseTransformPoint(const Vec3& p) const;
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }
  Vec3 TransformVector(const Vec3& v) const;
  Vec3 InverseTransformVector(const Vec3& v) const;

  void Translate(const Vec3& delta) { SetPosition(position() + delta); }
  void Rotate(const Vec3& eulerDegrees) { SetLocalRotation(localRotation_ * Euler(eulerDegrees)); }
  void LookAt(const Vec3& worldPoint, const Vec3& worldUp = Vec3(0, 1, 0));

  // Bumped on every change of this transform (not of its parents); physics uses it to
  // notice code that moved a body.
  uint64_t version() const { return version_; }
  // Bumped on every change of any transform; lets physics skip its pose sync when nothing
  // has moved since the last one.
  static uint64_t globalVersion() { return globalVersion_; }

  // The transforms changed since the last ClearChanges, each once (a destroyed one leaves a
  // null), so physics need look only at what moved. The list has one reader, the physics
  // sync, and a bound: when more change than it holds, it empties and `changesOverflowed`
  // says that anything may have changed.
  static const std::vector<Transform*>& changes() { return Changes(); }
  static bool changesOverflowed() { return changesOverflowed_; }
  static void ClearChanges();
  // Counts the clears; a reader that did not make the last one cannot trust the list.
  static uint64_t changesEpoch() { return changesEpoch_; }
  // Whether this transform is on the list.
  bool InChanges() const { return listedIn_ == changesEpoch_ && !changesOverflowed_; }

 private:
  // The world pose, worked out once and kept until this transform or one of its parents
  // changes: game code asks for world positions far more often than anything moves.
  struct WorldPose {
    Mat4 matrix{1};
    Mat4 inverse{1};
    Quat rotation{1, 0, 0, 0};
    uint64_t stamp = 0;           // unique to each working out; children compare against it
    uint64_t ownVersion = ~0ull;  // version_ it was worked out for
    const Transform* parent = nullptr;
    uint64_t parentStamp = 0;
    bool inverseReady = false;
  };
  const WorldPose& World() const;

  void Touch() {
    ++version_;
    ++globalVersion_;
    if (listedIn_ != changesEpoch_) ListChange();
  }
  void ListChange();
  static std::vector<Transform*>& Changes();
  static constexpr size_t kMaxChanges = 8192;
  static inline uint64_t globalVersion_ = 0;
  static inline uint64_t changesEpoch_ = 1;
  static inline bool changesOverflowed_ = false;
  static inline uint64_t worldStamps_ = 0;

  SceneObject& owner_;
  Vec3 localPosition_{0};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1};
  uint64_t version_ = 0;
  uint64_t listedIn_ = 0;  // the changes epoch it was listed in
  size_t listedAt_ = 0;    // its place on the list then
  mutable WorldPose world_;
};

}  // namespace engine
