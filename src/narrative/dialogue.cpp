/*
 * Plays an exchange as a coroutine: for each line it finds the speaker, instantiates that
 * speaker's bubble, places it in canvas coordinates, lets it type and hides it after a pause.
 * currentReplicaUi links the routine to the skip calls, which act on the bubble it points to. The
 * routine and SkipDialogue both finish by setting IsShowed.
 */
#include "src/narrative/dialogue.h"

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"

#include "src/narrative/replica_ui.h"

using namespace engine;

namespace Narrative {

void Dialogue::OnCreate() { camera = Camera::main(); }

void Dialogue::ShowDialog() { dialogueProcess = StartRoutine(ShowDialogProcess()); }

// The result points into AuthorsReplicasUI, so it holds only until that vector changes.
const AuthorReplicaUI* Dialogue::FindAuthor(const std::string& author) const {
  const AuthorReplicaUI* found = nullptr;
  for (const AuthorReplicaUI& a : AuthorsReplicasUI) {
    if (a.Author != author) continue;
    if (found) {
      Log::Error("dialogue \"", Name, "\": more than one speaker is keyed \"", author,
                 "\"; the first one speaks");
      break;
    }
    found = &a;
  }
  return found;
}

Routine Dialogue::ShowDialogProcess() {
  // The routine works on its own copy, because Replicas may be changed while it is suspended and
  // the loop's references would then dangle.
  const std::vector<Replica> replicas = Replicas;
  for (const Replica& replica : replicas) {
    const AuthorReplicaUI* author = FindAuthor(replica.Author);
    if (!author) {
      // Bad content must not stop the exchange: the line is left out.
      Log::Error("dialogue \"", Name, "\": no speaker keyed \"", replica.Author,
                 "\" for the line \"", replica.Text, "\"");
      continue;
    }
    // These are copied out for the same reason: author points into a vector that may change during
    // the waits below.
    const Template bubbleTemplate = author->ReplicaUi;
    const Ref<SceneObject> speaker = author->AuthorTransform;
    const Vec2 offset = author->Offset;
    SceneObject* copy = bubbleTemplate.Instantiate(ReplicasContainer.Get());
    ReplicaUI* bubble = copy ? copy->GetComponent<ReplicaUI>() : nullptr;
    if (!bubble) {
      Log::Error("dialogue \"", Name, "\": bubble template \"", bubbleTemplate.name,
                 "\" has no ReplicaUI");
      if (copy) Destroy(copy);
      continue;
    }
    currentReplicaUi = bubble;
    co_await NextFrame{};
    // The bubble can be destroyed during any wait, so the reference is tested again after each
    // one.
    if (!currentReplicaUi) continue;
    currentReplicaUi->SetReplica(replica);
    // The bubble is placed once, before typing starts, and does not follow a speaker that moves.
    if (SceneObject* s = speaker.Get())
      if (ui::RectTransform* rt = currentReplicaUi->RectTransform()) {
        SetScreenSpacePos(*rt, s->transform().position(), offset);
        KeepOnScreen(*rt);
      }
    currentReplicaUi->ShowText();
    while (currentReplicaUi && !currentReplicaUi->IsTextShowed()) co_await NextFrame{};
    co_await Seconds{DelayBetweenReplicas};
    if (currentReplicaUi) currentReplicaUi->SetActive(false);
  }
  IsShowed = true;
}

// Positions count from the canvas centre. On a 1920-wide canvas the limit is 960 - 24 = 936, so a
// bubble spanning 700 to 1100 moves left by 164.
void Dialogue::KeepOnScreen(ui::RectTransform& rt) const {
  // A speaker near the screen's edge would push its bubble half out of view, where it
  // cannot be read: the bubble slides back in, keeping a margin.
  constexpr float kMargin = 24;
  Vec2 canvasSize = Canvas ? Canvas->size() : Vec2(1920, 1080);
  Vec2 half = canvasSize * 0.5f - Vec2(kMargin);
  Vec2 size = rt.sizeDelta();
  Vec3 p = rt.localPosition();
  Vec2 lo = Vec2(p) - size * rt.pivot();
  Vec2 hi = lo + size;
  for (int axis = 0; axis < 2; ++axis) {
    // A bubble larger than the free span cannot fit and keeps its place on that axis.
    if (hi[axis] - lo[axis] > 2 * half[axis]) continue;
    if (lo[axis] < -half[axis])
      p[axis] += -half[axis] - lo[axis];
    else if (hi[axis] > half[axis])
      p[axis] -= hi[axis] - half[axis];
  }
  rt.SetLocalPosition(p);
}

void Dialogue::SkipCurrentReplica() {
  if (ReplicaUI* r = currentReplicaUi.Get()) r->ShowTextInstantly();
}

void Dialogue::SkipDialogue() {
  if (!IsRoutineRunning(dialogueProcess)) return;
  StopRoutine(dialogueProcess);
  dialogueProcess = {};
  if (ReplicaUI* r = currentReplicaUi.Get()) r->SetActive(false);
  // The stopped routine never reaches its own last line, so whoever waits for IsShowed is released
  // here.
  IsShowed = true;
}

// Projects the point to 0..1 across the view, then to canvas units from the centre: a clip.x / w
// of 0.5 gives 0.75, which is 480 on a 1920-wide canvas. Without a camera the bubble goes to the
// centre plus the offset.
void Dialogue::SetScreenSpacePos(ui::RectTransform& rectTransform,
                                 const Vec3& objectTransformPosition, const Vec2& offset) const {
  Vec2 v(0.5f);
  if (const Camera* cam = camera.Get()) {
    // The point as drawn: a mirrored view shows the speaker on the other side, and its
    // bubble goes with it.
    Vec4 clip =
        cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(objectTransformPosition, 1);
    // Keeps the division finite for a point level with the camera.
    float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
    v = {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f};
  }
  Vec2 size = Canvas ? Canvas->size() : Vec2(1920, 1080);
  rectTransform.SetLocalPosition(
      {v.x * size.x - size.x / 2 + offset.x, v.y * size.y - size.y / 2 + offset.y, 0});
}

}  // namespace Narrative
