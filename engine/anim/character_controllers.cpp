/*
 * Builds the state graphs as plain data: small helpers make states and transitions, shared
 * builders assemble the two ninja layers, and each public function joins layers and parameters
 * into a new controller. Transitions are stored in priority order, so the place where one is
 * pushed decides which wins when several could fire. Both ninjas use the same base layer and
 * differ mainly in how a flight ends. Their base layer is added before the attack layer, because
 * kAttackLayer is the fixed index 1.
 */
#include "engine/anim/character_controllers.h"

#include "engine/anim/clips.h"

namespace engine::Controllers {
namespace {

AnimatorState S(const char* name, Clips::ClipRef clip) {
  return {.name = name, .motion = std::move(clip)};
}

AnimatorTransition On(const char* from, const char* to, std::vector<AnimatorCondition> conds,
                      float fade) {
  return {.from = from, .to = to, .conditions = std::move(conds), .duration = fade};
}

// Carries no conditions, so time alone fires it: at exit time 1 the source has played through
// once.
AnimatorTransition AtEnd(const char* from, const char* to, float fade) {
  return {.from = from, .to = to, .hasExitTime = true, .exitTime = 1, .duration = fade};
}

// Allows a move into the state already playing, so setting the trigger again restarts that state.
AnimatorTransition Any(const char* to, std::vector<AnimatorCondition> conds, float fade) {
  return {.from = "",
          .to = to,
          .conditions = std::move(conds),
          .duration = fade,
          .canTransitionToSelf = true};
}

// The ninja's base layer; `floorLanding` / `wallLanding` are how a flight ends.
AnimatorLayer NinjaBase(std::vector<AnimatorCondition> floorLanding,
                        std::vector<AnimatorCondition> wallLanding, bool wallByTrigger) {
  AnimatorLayer base{.name = "Base", .ikPass = true, .entry = "Idle"};
  base.states = {S("Idle", Clips::Idle()),
                 S("Run", Clips::Run()),
                 S("JumpStart", Clips::JumpStart()),
                 S("Fly", Clips::Fly()),
                 S("Salto", Clips::Somersault()),
                 S("Landing", Clips::Landing()),
                 S("LandingWall", Clips::WallLanding()),
                 S("Slide", Clips::Slide())};
  auto& t = base.transitions;
  // Leaps cut in from anywhere, a new one restarting the move.
  t.push_back(Any("JumpStart", {If("JumpT")}, 0.05f));
  t.push_back(Any("Salto", {If("SaltoFly")}, 0.04f));
  t.push_back(Any("Fly", {If("Fly")}, 0.15f));
  // This one and the slide are written out instead of using Any, which leaves canTransitionToSelf
  // false: a repeated trigger does not restart them.
  if (wallByTrigger)
    t.push_back(
        {.from = "", .to = "LandingWall", .conditions = {If("LandingWall")}, .duration = 0.06f});
  t.push_back({.from = "", .to = "Slide", .conditions = {If("Slide")}, .duration = 0.1f});
  t.push_back(AtEnd("JumpStart", "Fly", 0.1f));
  t.push_back(AtEnd("Salto", "Fly", 0.08f));
  for (const char* air : {"Fly", "Salto", "JumpStart"}) {
    t.push_back(On(air, "Landing", floorLanding, 0.05f));
    // A transition with an empty condition list would fire as soon as it was tested, so none is
    // added. EnemyNinja passes an empty list and reaches the wall through the any-state trigger
    // instead.
    if (!wallLanding.empty()) t.push_back(On(air, "LandingWall", wallLanding, 0.06f));
  }
  // Landing runs out into Idle by itself; LandingWall and Slide have no such exit and hold until a
  // parameter moves them on.
  t.push_back(AtEnd("Landing", "Idle", 0.15f));
  for (const char* ground : {"Idle", "Landing", "LandingWall", "Slide"})
    t.push_back(On(ground, "Run", {If("Run")}, 0.1f));
  // "Stay" is taken wherever the ninja stands, so an old one never stops a later run.
  for (const char* ground : {"Run", "Slide", "Landing", "LandingWall", "Idle"})
    t.push_back(On(ground, "Idle", {If("Stay")}, 0.15f));
  return base;
}

// Spine2IK is cut out of the mask, so an attack does not drive that bone. The attack starts with
// no fade and gives way to the motionless Empty state over 0.1 s.
AnimatorLayer AttackLayer() {
  return {.name = "Attack",
          .defaultWeight = 0,
          .mask = UpperBodyMask() & ~BoneBit(Bone::Spine2IK),
          .entry = "Empty",
          .states = {{.name = "Empty"}, S("Attack", Clips::Attack())},
          .transitions = {Any("Attack", {If("Attack")}, 0), AtEnd("Attack", "Empty", 0.1f)}};
}

// "Landing" is absent because Hero adds it as a bool and EnemyNinja as a trigger; adding it here
// as well would give both a duplicate name.
void NinjaTriggers(AnimatorController& c) {
  for (const char* t :
       {"JumpT", "Fly", "SaltoFly", "Run", "Stay", "Slide", "LandingWall", "Attack"})
    c.AddTrigger(t);
}

}  // namespace

std::shared_ptr<AnimatorController> Hero() {
  auto c = std::make_shared<AnimatorController>("Hero");
  NinjaTriggers(*c);
  // A transition consumes triggers but not bools, so "Landing" has to be cleared before the next
  // flight, or that flight would end at once, on the floor or the wall depending on "IsGrounded".
  c->AddBool("Landing").AddBool("IsGrounded");
  // The player's flight ends on a floor when the ground is under it, on a wall otherwise;
  // "LandingWall" as a trigger also works for scripted landings.
  AnimatorLayer base =
      NinjaBase({If("Landing"), If("IsGrounded")}, {If("Landing"), IfNot("IsGrounded")}, true);
  // Lets a ninja on the wall settle once there is ground under it. Pushed last, it yields to "Run"
  // and "Stay".
  base.transitions.push_back(On("LandingWall", "Landing", {If("IsGrounded")}, 0.1f));
  c->AddLayer(std::move(base));
  c->AddLayer(AttackLayer());
  return c;
}

std::shared_ptr<AnimatorController> EnemyNinja() {
  auto c = std::make_shared<AnimatorController>("EnemyNinja");
  NinjaTriggers(*c);
  // "Idle" is what every enemy is told when a walk ends (a boss before it turns onto its
  // platform); for the ninja it is the same as standing still.
  c->AddTrigger("Landing").AddTrigger("Idle");
  AnimatorLayer base = NinjaBase({If("Landing")}, {}, true);
  // Idle is a source too, so the trigger is consumed while standing and does not linger to
  // interrupt a later run.
  for (const char* ground : {"Run", "Slide", "Landing", "LandingWall", "Idle"})
    base.transitions.push_back(On(ground, "Idle", {If("Idle")}, 0.15f));
  c->AddLayer(std::move(base));
  c->AddLayer(AttackLayer());
  return c;
}

std::shared_ptr<AnimatorController> Soldier() {
  auto c = std::make_shared<AnimatorController>("Soldier");
  c->AddTrigger("Run").AddTrigger("Idle");
  AnimatorLayer base{.name = "Base", .ikPass = true, .entry = "Aim"};
  base.states = {S("Aim", Clips::EnemyAim()), S("Idle", Clips::EnemyIdle()),
                 S("Run", Clips::EnemyRun()), S("GetUpBack", Clips::GetUpBack()),
                 S("GetUpFront", Clips::GetUpFront())};
  // No transition leads into the two get-up states, so they must be started by name from outside.
  // "Run" and "Idle" can still cut them short.
  base.transitions = {Any("Run", {If("Run")}, 0.15f), Any("Idle", {If("Idle")}, 0.2f),
                      AtEnd("Idle", "Aim", 0.4f), AtEnd("GetUpBack", "Aim", 0.2f),
                      AtEnd("GetUpFront", "Aim", 0.2f)};
  c->AddLayer(std::move(base));
  return c;
}

std::shared_ptr<AnimatorController> FlyingSoldier() {
  auto c = std::make_shared<AnimatorController>("FlyingSoldier");
  c->AddTrigger("Run").AddTrigger("Idle");
  c->AddLayer(
      {.name = "Base", .ikPass = true, .entry = "Hover", .states = {S("Hover", Clips::Hover())}});
  return c;
}

}  // namespace engine::Controllers
