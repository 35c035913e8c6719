/*
 * Plays keyframe clips on an object and its children. AddState stores clips by name; Play, called
 * directly or through a bool or trigger transition, makes one current and applies its first pose
 * at once. TickAnimators then drives every enabled animator: Tick advances time_, wraps or ends
 * the clip, and Sample writes the track values to their targets. Disabling leaves current_ and
 * time_ alone, so playback resumes where it stopped.
 */
#include "engine/ui/ui_animator.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/scene_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_internal.h"

namespace engine::ui {

namespace {

// Without a set duration, the latest key decides; back() is the latest because AddState sorts the
// keys.
float ClipLength(const UiClip& c) {
  if (c.duration > 0) return c.duration;
  float end = 0;
  for (const auto& t : c.tracks)
    if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
  return end;
}

// Needs at least one key, in time order; outside their range the end values hold. Between value 0
// at time 1 and value 10 at time 3, t = 1.5 gives f = 0.25 and value 2.5. Two keys at one time
// make a jump.
Vec4 SampleKeys(const std::vector<UiKey>& keys, float t) {
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i)
    if (t <= keys[i].time) {
      const UiKey& a = keys[i - 1];
      const UiKey& b = keys[i];
      float span = b.time - a.time;
      float f = span > 0 ? (t - a.time) / span : 1.0f;
      return a.value + (b.value - a.value) * f;
    }
  return keys.back().value;
}

}  // namespace

void TickAnimators(float scaledDt, float realDt) {
  // A tick can deactivate objects or run onStateFinished, so the loop walks a snapshot and checks
  // each animator just before its turn.
  for (auto& a : LiveList<UiAnimator>::Snapshot())
    if (a && a->isActiveAndEnabled()) a->Tick(scaledDt, realDt);
}

void UiAnimator::OnEnable() { LiveList<UiAnimator>::Add(this); }
void UiAnimator::OnDisable() { LiveList<UiAnimator>::Remove(this); }

void UiAnimator::AddState(std::string name, UiClip clip) {
  for (auto& t : clip.tracks)
    std::stable_sort(t.keys.begin(), t.keys.end(),
                     [](const UiKey& a, const UiKey& b) { return a.time < b.time; });
  states_[std::move(name)] = std::move(clip);
}

bool UiAnimator::HasState(std::string_view name) const {
  return states_.find(name) != states_.end();
}

bool UiAnimator::Play(std::string_view name) {
  if (!HasState(name)) return false;
  current_ = std::string(name);
  time_ = 0;
  finished_ = false;
  Sample();
  return true;
}

float UiAnimator::normalizedTime() const {
  auto it = states_.find(current_);
  if (it == states_.end()) return 0;
  float len = ClipLength(it->second);
  if (len <= 0) return 1;
  float n = time_ / len;
  return it->second.loop ? n : std::min(n, 1.0f);
}

void UiAnimator::AddBoolTransition(std::string param, bool value, std::string state) {
  // Must come before param is moved from. Starting at false means that a first SetBool to false is
  // no change and plays nothing.
  bools_.try_emplace(param, false);
  boolTransitions_.push_back({std::move(param), value, std::move(state)});
}

void UiAnimator::AddTriggerTransition(std::string trigger, std::string state) {
  triggers_[std::move(trigger)] = std::move(state);
}

void UiAnimator::SetBool(std::string_view param, bool value) {
  auto it = bools_.find(param);
  if (it == bools_.end()) it = bools_.emplace(std::string(param), !value).first;
  bool changed = it->second != value;
  it->second = value;
  if (!changed) return;
  // Only a change of value gets here. The first match in order of adding wins, and the search
  // stops even if its state is unknown.
  for (const auto& t : boolTransitions_)
    if (t.param == param && t.value == value) {
      Play(t.state);
      break;
    }
}

bool UiAnimator::GetBool(std::string_view param) const {
  auto it = bools_.find(param);
  return it != bools_.end() && it->second;
}

void UiAnimator::SetTrigger(std::string_view trigger) {
  if (auto it = triggers_.find(trigger); it != triggers_.end()) Play(it->second);
}

void UiAnimator::Tick(float scaledDt, float realDt) {
  auto it = states_.find(current_);
  if (it == states_.end() || finished_) return;
  time_ += unscaledTime ? realDt : scaledDt;
  float len = ClipLength(it->second);
  bool ended = false;
  if (it->second.loop && len > 0)
    time_ = std::fmod(time_, len);
  else if (time_ >= len) {
    // Clamped so that the last sample lands exactly on the end pose. A looping clip of zero length
    // also ends here.
    time_ = len;
    ended = true;
  }
  Sample();
  if (ended) {
    // Set before the callback, which may call Play; setting it afterwards would freeze the newly
    // started state.
    finished_ = true;
    if (!onStateFinished.Empty()) onStateFinished(current_);
  }
}

void UiAnimator::Sample() {
  auto it = states_.find(current_);
  if (it == states_.end()) return;
  for (const UiTrack& tr : it->second.tracks) {
    if (tr.keys.empty()) continue;
    SceneObject* target = tr.path.empty() ? &gameObject() : gameObject().Find(tr.path);
    if (!target) continue;
    Vec4 v = SampleKeys(tr.keys, time_);
    switch (tr.property) {
      case UiProperty::AnchoredPosition:
        EnsureRect(*target).SetAnchoredPosition({v.x, v.y});
        break;
      case UiProperty::LocalScale:
        target->transform().SetLocalScale({v.x, v.y, v.z});
        break;
      case UiProperty::Alpha:
        for (Graphic* g : target->GetComponents<Graphic>()) g->SetAlpha(v.x);
        break;
      case UiProperty::Color:
        for (Graphic* g : target->GetComponents<Graphic>()) g->SetColor({v.x, v.y, v.z, v.w});
        break;
      case UiProperty::Active:
        // Keys 0 at time 0 and 1 at time 1 switch the target on at 0.5. A clip that deactivates
        // its own object gets no more ticks until something else reactivates it.
        target->SetActive(v.x >= 0.5f);
        break;
    }
  }
}

}  // namespace engine::ui
