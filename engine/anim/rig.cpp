/*
 * The shared skeleton is laid out as a tree of scene objects under the rig's own object, placed at
 * the rest pose of a character look. Bones are held as handles and resolved on each access, so a
 * destroyed bone reads as null and the pose functions skip it or fall back to the rest pose. Build
 * must come before bone access; SetLook builds when needed and otherwise shifts the existing bones
 * to new proportions.
 */
#include "engine/anim/rig.h"

#include <stdexcept>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

namespace engine {

void Rig::Build(std::shared_ptr<const CharacterLook> look) {
  if (!look) throw std::invalid_argument("Rig::Build on '" + gameObject().name() + "': no look");
  look_ = std::move(look);
  rest_ = look_->RestPose();
  for (int i = 0; i < kBoneCount; ++i) {
    Bone b = static_cast<Bone>(i);
    int p = BoneParent(b);
    SceneObject* parent =
        p < 0 ? &gameObject()
              : static_cast<SceneObject*>(Object::Resolve(bones_[static_cast<size_t>(p)]));
    SceneObject* obj = nullptr;
    // A child that already has the bone's name is reused, so building again does not duplicate the
    // skeleton. If several match, the last one is taken.
    for (const auto& ch : parent->children())
      if (ch->name() == BoneName(b) && !ch->IsDestroyed()) obj = ch.get();
    if (!obj) obj = World::Current().CreateObject(std::string(BoneName(b)), parent);
    obj->SetLayer(gameObject().layer());
    bones_[static_cast<size_t>(i)] = obj->handle();
    obj->transform().SetLocalPosition(rest_.bones[static_cast<size_t>(i)].position);
    obj->transform().SetLocalRotation(rest_.bones[static_cast<size_t>(i)].rotation);
  }
  built_ = true;
}

// Unlike Build, a null look is ignored here and the current one stays.
void Rig::SetLook(std::shared_ptr<const CharacterLook> look) {
  if (!look) return;
  if (!built_) {
    Build(std::move(look));
    LookChanged();
    return;
  }
  look_ = std::move(look);
  Pose old = rest_;
  rest_ = look_->RestPose();
  // Keep what animation or code did to each bone; only the rest offsets change.
  for (int i = 0; i < kBoneCount; ++i) {
    if (Transform* t = bone(static_cast<Bone>(i))) {
      // With an old rest height of 0.40, a bone moved to 0.45 and a new rest of 0.50, the 0.05
      // offset carries over and the bone ends at 0.55. Local rotations are not touched.
      Vec3 delta = t->localPosition() - old.bones[static_cast<size_t>(i)].position;
      t->SetLocalPosition(rest_.bones[static_cast<size_t>(i)].position + delta);
    }
  }
  if (!LookChanged.Empty()) LookChanged();
}

SceneObject* Rig::boneObject(Bone b) const {
  // Before the build the handles refer to nothing, so callers get null instead of a lookup.
  if (!built_) return nullptr;
  auto* o = static_cast<SceneObject*>(Object::Resolve(bones_[static_cast<size_t>(b)]));
  return o && !o->IsDestroyed() ? o : nullptr;
}

Transform* Rig::bone(Bone b) const {
  SceneObject* o = boneObject(b);
  return o ? &o->transform() : nullptr;
}

// Poses are local, so bones can be written in any order, and masked-out or missing bones keep what
// they have.
void Rig::ApplyPose(const Pose& pose, BoneMask mask) {
  for (int i = 0; i < kBoneCount; ++i) {
    if (!(mask & (1u << i))) continue;
    if (Transform* t = bone(static_cast<Bone>(i))) {
      const BonePose& bp = pose.bones[static_cast<size_t>(i)];
      t->SetLocalPosition(bp.position);
      t->SetLocalRotation(bp.rotation);
    }
  }
}

void Rig::ReadPose(Pose& out) const {
  for (int i = 0; i < kBoneCount; ++i) {
    if (Transform* t = bone(static_cast<Bone>(i))) {
      out.bones[static_cast<size_t>(i)] = {t->localPosition(), t->localRotation()};
    } else {
      // A missing bone reports its rest pose, so `out` is filled completely either way.
      out.bones[static_cast<size_t>(i)] = rest_.bones[static_cast<size_t>(i)];
    }
  }
}

// Computes all bones in one pass by multiplying each local matrix onto the parent's entry in
// `out`, which index order guarantees is ready.
void Rig::BoneWorldMatrices(std::array<Mat4, kBoneCount>& out) const {
  Mat4 root = transform().localToWorldMatrix();
  for (int i = 0; i < kBoneCount; ++i) {
    Bone b = static_cast<Bone>(i);
    int p = BoneParent(b);
    const Mat4& parent = p < 0 ? root : out[static_cast<size_t>(p)];
    Mat4 local(1);
    Transform* t = bone(b);
    Transform* expected = p < 0 ? &transform() : bone(static_cast<Bone>(p));
    // The chain holds only while a bone hangs from its usual parent. Its result still goes into
    // `out`, so bones below a moved one follow it.
    if (t && t->parent() != expected) {
      // Code moved the bone elsewhere (a weapon slot re-parented, say): ask it directly.
      out[static_cast<size_t>(i)] = t->localToWorldMatrix();
      continue;
    }
    if (t) {
      local = glm::translate(Mat4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
              glm::scale(Mat4(1), t->localScale());
    } else {
      // A missing bone stands at its rest offset, so its entry still holds a usable matrix.
      local = glm::translate(Mat4(1), rest_.bones[static_cast<size_t>(i)].position);
    }
    out[static_cast<size_t>(i)] = parent * local;
  }
}

}  // namespace engine
