/*
 * World-space bone poses are recorded after animation while the ragdoll is physical, then used as
 * the start of a timed blend. Starting a blend freezes the bodies, optionally plays a state and
 * puts the recorded pose back at once. From then on PostAnimate mixes that pose with whatever the
 * animator has just written to the bones, so it must run after the animator, until the blend time
 * is up and BlendComplete fires.
 */
#include "engine/anim/ragdoll_blender.h"

#include "engine/anim/animator.h"
#include "engine/anim/ragdoll.h"
#include "engine/anim/rig.h"
#include "engine/core/time.h"
#include "engine/scene/scene_object.h"

namespace engine {

Rig* RagdollBlender::rig() const {
  if (Rig* r = GetComponent<Rig>()) return r;
  return GetComponentInChildren<Rig>(true);
}

Ragdoll* RagdollBlender::ragdoll() const {
  if (Ragdoll* r = GetComponent<Ragdoll>()) return r;
  return GetComponentInChildren<Ragdoll>(true);
}

Animator* RagdollBlender::animator() const {
  if (Animator* a = GetComponent<Animator>()) return a;
  return GetComponentInChildren<Animator>(true);
}

// A blend cut short by disabling is dropped, not resumed.
void RagdollBlender::OnEnabled() { blending_ = false; }

void RagdollBlender::Remember() {
  Rig* r = rig();
  if (!r) return;
  for (int i = 0; i < kBoneCount; ++i) {
    if (Transform* t = r->bone(static_cast<Bone>(i))) {
      position_[static_cast<size_t>(i)] = t->position();
      rotation_[static_cast<size_t>(i)] = t->rotation();
    }
  }
  remembered_ = true;
}

void RagdollBlender::RestoreRemembered() {
  Rig* r = rig();
  if (!r || !remembered_) return;
  for (int i = 0; i < kBoneCount; ++i) {
    if (Transform* t = r->bone(static_cast<Bone>(i))) {
      // Only the hips get a position; the other bones keep their local offsets and follow from the
      // rotations, which preserves limb lengths. Index order sets parents before children, as
      // turning a parent would disturb a child already set.
      if (i == BoneIndex(Bone::Hips)) t->SetPosition(position_[static_cast<size_t>(i)]);
      t->SetRotation(rotation_[static_cast<size_t>(i)]);
    }
  }
}

bool RagdollBlender::LiesFaceUp() const {
  // The chest faces its own +z, so this tests whether that direction points upwards. A chest
  // exactly on its side gives 0 and counts as face down.
  return glm::dot(rotation_[static_cast<size_t>(Bone::Spine2)] * Vec3(0, 0, 1), Vec3(0, 1, 0)) > 0;
}

void RagdollBlender::StartGetUp() {
  // The pose must exist before LiesFaceUp reads it.
  if (!remembered_) Remember();
  StartBlend(LiesFaceUp() ? getUpFaceUp : getUpFaceDown);
}

void RagdollBlender::StartBlend(const std::string& state) {
  if (!remembered_) Remember();
  if (Ragdoll* rd = ragdoll()) {
    rd->SetKinematic(true);
    rd->ZeroVelocity();
  }
  if (Animator* a = animator()) {
    if (!a->enabled()) a->SetEnabled(true);
    if (!state.empty() && a->HasState(0, state)) a->Play(state, 0);
  }
  blending_ = true;
  elapsed_ = 0;
  // Whatever moved the character's root since the last frame, show the figure where it
  // lies until the animation has a pose to blend into.
  RestoreRemembered();
}

void RagdollBlender::PostAnimate() {
  Ragdoll* rd = ragdoll();
  if (!blending_) {
    // Refreshed on each call while physical, so a blend can start from the last simulated pose
    // even if the root has moved since.
    if (rd && !rd->isKinematic()) Remember();
    return;
  }
  Rig* r = rig();
  Animator* a = animator();
  if (!r) {
    blending_ = false;
    return;
  }
  elapsed_ += a ? a->FrameDelta() : Time::deltaTime();
  float t = blendTime > 0 ? Clamp01(elapsed_ / blendTime) : 1.0f;
  // Eases in and out: with a blendTime of 0.4, 0.1 seconds gives t = 0.25 and s of about 0.16. A
  // blendTime of zero or less finishes on the first call.
  float s = t * t * (3 - 2 * t);
  // Take every animated pose first: turning a parent moves its children.
  std::array<Quat, kBoneCount> animated{};
  for (int i = 0; i < kBoneCount; ++i)
    if (Transform* b = r->bone(static_cast<Bone>(i)))
      animated[static_cast<size_t>(i)] = b->rotation();
  Transform* hips = r->bone(Bone::Hips);
  Vec3 hipsTarget = hips ? hips->position() : Vec3(0);
  for (int i = 0; i < kBoneCount; ++i) {
    Transform* b = r->bone(static_cast<Bone>(i));
    if (!b) continue;
    size_t k = static_cast<size_t>(i);
    if (b == hips) b->SetPosition(Lerp(position_[k], hipsTarget, s));
    b->SetRotation(NlerpShortest(rotation_[k], animated[k], s));
  }
  if (t >= 1) {
    // State is cleared before the signal, so a listener can start a new blend without it being
    // wiped afterwards.
    blending_ = false;
    remembered_ = false;
    if (!BlendComplete.Empty()) BlendComplete();
  }
}

}  // namespace engine
