/*
 * Moves a character's rigidbody between stopped, running and flying, and raises signals that tell
 * listeners about each change. SetRigidbody must come first, as it wires in the body, the capsule,
 * the contact relay and the ground probe. A leap goes through SetVelocityFly, which releases the
 * body and sets its speed; PlayerStopFly freezes it again, and MoveRunUpdate watches a run for
 * lost ground. `isStop` mirrors the freeze, `isBlock` also suppresses turning, and `sideMove`
 * remembers the last facing so that repeated turns raise nothing.
 */
#include "src/player/jumping_body.h"

#include <cmath>

#include "engine/physics/physics_world.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"

using engine::Collision;
using engine::Vec3;

namespace {
constexpr engine::RigidbodyConstraints kStopped = engine::kFreezeAll;
// Even a moving body stays in its z plane and never rotates through physics; facing is left to the
// PlayerRotate signal.
constexpr engine::RigidbodyConstraints kFree = engine::kFreezePositionZ | engine::kFreezeRotation;
}  // namespace

JumpingBody::~JumpingBody() { Unsubscribe(); }

void JumpingBody::Unsubscribe() {
  if (!contactPhysics) return;
  contactPhysics->Enter.Remove(this, &JumpingBody::Connect);
  contactPhysics->Exit.Remove(this, &JumpingBody::Disconnect);
}

void JumpingBody::SetRigidbody(engine::Rigidbody* rb, engine::CapsuleCollider* capsule,
                               ContactPhysics* relay, GroundDetect* probe) {
  // Must run while `contactPhysics` still points to the old relay; after the assignment below, the
  // old subscriptions could no longer be removed.
  Unsubscribe();
  rigidbody = rb;
  capsuleCollider = capsule;
  contactPhysics = relay;
  groundDetect = probe;
  if (contactPhysics) {
    // Removing first keeps a repeated set-up from subscribing twice.
    Unsubscribe();
    contactPhysics->Enter.Add(this, &JumpingBody::Connect);
    contactPhysics->Exit.Add(this, &JumpingBody::Disconnect);
  }
  AfterSetRigidbody();
}

Vec3 JumpingBody::GetVelocity() const { return rigidbody ? rigidbody->velocity() : Vec3(0); }

// A stopped body counts as in contact even when the probe finds no ground, for example when it was
// frozen against a wall.
bool JumpingBody::CheckContact() const { return isStop || CheckGroundContact(); }

bool JumpingBody::CheckGroundContact() const { return groundDetect && groundDetect->CheckDetect(); }

ContactPlayer JumpingBody::GetContacts() const {
  ContactPlayer c;
  c.Down = CheckGroundContact();
  // Without a capsule or a probe only Down can be set, and the sides stay false.
  if (!capsuleCollider || !groundDetect) return c;
  const engine::Transform& t = capsuleCollider->transform();
  const float r = capsuleCollider->radius();
  const float h = capsuleCollider->height();
  const engine::LayerMask mask = groundDetect->GetMask();
  const Vec3 centre = t.position() + t.TransformVector(capsuleCollider->center());
  // Half of the height minus one, whatever the radius.
  const Vec3 half = t.up() * ((h - 1.0f) / 2.0f);
  const Vec3 top = centre + half;
  const Vec3 bottom = centre - half;
  const Vec3 lift(0, r / 2.0f, 0);
  // With height 2 and radius 0.5 the segment ends lie 0.5 from the centre. Lifted by 0.25 and with
  // radius 0.3, this probe reaches 1.05 up, just past the capsule's own top at 1.
  c.Up = engine::Physics::CheckCapsule(top + lift, bottom + lift, 0.6f * r, mask);
  const Vec3 side(r / 1.05f, 0, 0);
  // Shortens the side probes at both ends so that floor and ceiling do not count as walls. For
  // height 2 and radius 0.5 the segment shrinks to 0.1 each way, so the probe reaches 0.6 down
  // while the feet are at 1.
  const Vec3 shrink(0, 0.2f * h, 0);
  c.Left = engine::Physics::CheckCapsule(top - side - shrink, bottom - side + shrink, r, mask);
  c.Right = engine::Physics::CheckCapsule(top + side - shrink, bottom + side + shrink, r, mask);
  return c;
}

bool JumpingBody::CheckMoveOnNormal(const Vec3& normal) const {
  if (normal.y <= 0) return false;
  const Vec3 v = GetVelocity();
  // Rejects motion within about 8 degrees of the normal, such as a straight drop onto a floor:
  // that is an impact, not a run along the surface.
  if (!(std::fabs(glm::dot(normal, engine::Normalized(v))) < 0.99f)) return false;
  return glm::length(v) > kMinRunSpeed;
}

bool JumpingBody::CheckJumpInDirection(const Vec3& normalDirect) const {
  if (!GetContacts().Down) return true;
  return !(glm::dot(normalDirect, engine::Up()) < -1.0f);
}

void JumpingBody::SetVelocityFly(const Vec3& velocity) {
  // The signal has to be chosen before OffStop, which clears the `isStop` that CheckContact reads.
  // A leap from contact raises PlayerStartFly, one in mid-air PlayerSaltoInFly.
  if (CheckContact()) {
    if (!PlayerStartFly.Empty()) PlayerStartFly();
  } else {
    if (!PlayerSaltoInFly.Empty()) PlayerSaltoInFly();
  }
  OffStop();
  CorrectRotate(-velocity.x);
  if (rigidbody) rigidbody->SetVelocity(velocity);
}

void JumpingBody::CorrectVelocityOnNormal(const Vec3&) {
  if (!rigidbody) return;
  Vec3 v = rigidbody->velocity();
  // Replaces the vertical speed instead of adding to it, so repeated calls do not build it up.
  rigidbody->SetVelocity({v.x, kSurfaceDownSpeed, v.z});
}

void JumpingBody::CorrectRotate(float direct) {
  if (isBlock) return;
  // Only the sign is compared: -3 followed by -7 raises PlayerRotate once.
  const int s = static_cast<int>(engine::Sign(direct));
  if (s == sideMove) return;
  sideMove = s;
  if (!PlayerRotate.Empty()) PlayerRotate(direct);
}

// Turns the opposite way to PlayerStopFly: a wall on the left gives -1 here, the value a leap to
// the right produces, but 1 there.
void JumpingBody::MirrorContactRotate(const ContactPlayer& contact) {
  if (contact.Left)
    CorrectRotate(-1);
  else if (contact.Right)
    CorrectRotate(1);
}

void JumpingBody::PlayerStopFly() {
  ContactPlayer c = GetContacts();
  if (c.Right)
    CorrectRotate(-1);
  else if (c.Left)
    CorrectRotate(1);
  // The body is frozen before PlayerEndFly goes out, so listeners already find it stopped.
  SetStop();
  if (!PlayerEndFly.Empty()) PlayerEndFly();
}

void JumpingBody::SetStop() {
  if (rigidbody) rigidbody->SetConstraints(kStopped);
  isStop = true;
}

void JumpingBody::OffStop() {
  if (rigidbody) rigidbody->SetConstraints(kFree);
  isStop = false;
}

void JumpingBody::BlockPhysics() {
  isBlock = true;
  SetStop();
}

// Frees the body even if it was already stopped before the block.
void JumpingBody::UnblockPhysics() {
  isBlock = false;
  OffStop();
}

void JumpingBody::ResetParams() {
  if (!PlayerStopMove.Empty()) PlayerStopMove();
  move = false;
  if (rigidbody) rigidbody->SetVelocity(Vec3(0));
  CorrectRotate(-1);
}

void JumpingBody::MoveRunUpdate() {
  if (!move) return;
  if (!CheckGroundContact()) {
    // Clearing `move` makes PlayerInFly go out once per run; later calls return at the top. While
    // ground remains, PlayerStartMove is raised on every call, so listeners must tolerate repeats.
    move = false;
    if (!PlayerInFly.Empty()) PlayerInFly();
    return;
  }
  if (!PlayerStartMove.Empty()) PlayerStartMove();
  ContactPlayer c = GetContacts();
  if (c.Left || c.Right) MirrorContactRotate(c);
}

void JumpingBody::Disconnect(const Collision& collision) {
  if (collision.layer == engine::kLayerBorder) return;
  if (!PlayerDisconnect.Empty()) PlayerDisconnect();
}

void JumpingBody::SetPosition(const Vec3& pos) {
  if (rigidbody) rigidbody->gameObject().transform().SetPosition(pos);
}

// Bypasses both `isBlock` and `sideMove`, so a later CorrectRotate still compares with the side
// remembered before this call.
void JumpingBody::SetRotate(float direct) {
  if (!PlayerRotate.Empty()) PlayerRotate(direct);
}

// This and the setters below only raise their signal; constraints, velocity and the state flags
// stay untouched.
void JumpingBody::SetStay() {
  if (!PlayerStopMove.Empty()) PlayerStopMove();
}
void JumpingBody::SetMove() {
  if (!PlayerStartMove.Empty()) PlayerStartMove();
}
void JumpingBody::SetStartJump() {
  if (!PlayerStartFly.Empty()) PlayerStartFly();
}
void JumpingBody::SetFly() {
  if (!PlayerInFly.Empty()) PlayerInFly();
}
void JumpingBody::SetSalto() {
  if (!PlayerSaltoInFly.Empty()) PlayerSaltoInFly();
}
void JumpingBody::SetLanding() {
  if (!PlayerEndFly.Empty()) PlayerEndFly();
}
void JumpingBody::SetSlide() {
  if (!PlayerStartSlide.Empty()) PlayerStartSlide();
}
