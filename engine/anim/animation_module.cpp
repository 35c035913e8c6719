/*
 * Keeps the process-wide lists of enabled animators and post-animation steps, and walks them once
 * per pass. Components add themselves when enabled and leave when disabled; Run resolves their
 * handles afresh, evaluates the animators first, then calls the steps list by list, so the steps
 * see bones already posed.
 */
#include "engine/anim/animation_module.h"

#include <algorithm>
#include <array>

#include "engine/anim/animator.h"

namespace engine {
namespace {

// Handles, not pointers: a component reaped between frames simply drops out.
struct Registry {
  std::vector<Handle> animators;
  std::array<std::vector<Handle>, AnimationPostProcess::kOrderCount> post;
};

Registry& Reg() {
  static Registry r;
  return r;
}

// A second registration of the same handle is ignored, so nothing is evaluated twice in a pass and
// the first place in the order is kept.
void Add(std::vector<Handle>& list, Handle h) {
  if (std::find(list.begin(), list.end(), h) == list.end()) list.push_back(h);
}

void Remove(std::vector<Handle>& list, Handle h) { std::erase(list, h); }

}  // namespace

void AnimationPostProcess::OnEnable() {
  AnimationModule::Register(this);
  OnEnabled();
}

void AnimationPostProcess::OnDisable() {
  AnimationModule::Unregister(this);
  OnDisabled();
}

void AnimationModule::Register(Animator* a) { Add(Reg().animators, a->handle()); }
void AnimationModule::Unregister(Animator* a) { Remove(Reg().animators, a->handle()); }
void AnimationModule::Register(AnimationPostProcess* p) {
  // The order picks the list. It is fixed at construction, so Unregister looks in the same one.
  Add(Reg().post[p->order()], p->handle());
}
void AnimationModule::Unregister(AnimationPostProcess* p) {
  Remove(Reg().post[p->order()], p->handle());
}

size_t AnimationModule::animatorCount() { return Reg().animators.size(); }

void AnimationModule::Run() {
  Registry& reg = Reg();
  // Work on copies: hooks may enable and disable animators while we run.
  std::vector<Handle> animators = reg.animators;
  for (Handle h : animators) {
    auto* a = static_cast<Animator*>(Object::Resolve(h));
    if (!a) {
      // Erasing from the live list is fine here because the loop walks the copy.
      Remove(reg.animators, h);
      continue;
    }
    // Something disabled by an earlier hook in this pass is still in the copy, so it is checked
    // again.
    if (a->IsDestroyed() || !a->isActiveAndEnabled()) continue;
    a->Evaluate(a->FrameDelta());
  }
  for (auto& list : reg.post) {
    std::vector<Handle> steps = list;
    for (Handle h : steps) {
      auto* p = static_cast<AnimationPostProcess*>(Object::Resolve(h));
      if (!p) {
        Remove(list, h);
        continue;
      }
      if (p->IsDestroyed() || !p->isActiveAndEnabled()) continue;
      p->PostAnimate();
    }
  }
}

AnimationModule* InstallAnimation(Runtime& runtime) {
  if (auto* m = runtime.GetModule<AnimationModule>()) return m;
  return runtime.AddModule<AnimationModule>();
}

}  // namespace engine
