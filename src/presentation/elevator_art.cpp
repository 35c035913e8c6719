/*
 * Updates two separate pieces every frame: door leaves that slide towards the side chosen by the
 * cabin's distance, and a lamp coloured by the stage's boss state.
 */
#include "src/presentation/elevator_art.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/scene/transform.h"

#include "src/stage/stage.h"

using namespace engine;

bool ElevatorDoorsMotion::CabinAtLanding() const {
  const SceneObject* c = cabin.Get();
  return c && Distance(c->transform().localPosition(), landingLocal) < kAtLanding;
}

void ElevatorDoorsMotion::LateUpdate() {
  const bool open = CabinAtLanding();
  const float step = kSpeed * Time::deltaTime();
  for (Leaf& l : leaves) {
    SceneObject* o = l.leaf.Get();
    if (!o) continue;
    Vec3 p = o->transform().localPosition();
    const float target = open ? l.openX : l.closedX;
    const float d = target - p.x;
    // A leaf within one step lands exactly on its target: at 0.02 s a step is 0.07, so a gap of
    // 0.05 closes at once.
    p.x = std::fabs(d) <= step ? target : p.x + std::copysign(step, d);
    o->transform().SetLocalPosition(p);
  }
}

void ElevatorLamp::Update() {
  Renderer* r = lamp.Get();
  const Stage* s = stage.Get();
  if (!r || !s) return;
  if (Material* m = r->material()) m->SetColor(s->IsBossDead() ? open : closed);
}
