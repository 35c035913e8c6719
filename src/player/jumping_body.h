#pragma once
// The jumping body of a character that leaps through a stage (the player's ninja and the
// enemy ninja): a plain object over four components of the character (its physics body,
// its capsule, its contact relay and its ground probe). It launches, locks and frees the
// body, probes the four sides for level geometry, turns the character to face left or
// right, and reports all of it as movement notifications.
//
// Motion stays in the x-y plane: while the body is free its z position and every rotation
// axis are locked. Facing value: negative faces +x, positive faces -x.
//
// `PlayerPhysics` and `NinjaPhysics` are the two kinds; they differ only in what a new
// contact does and in whether set-up locks the body.

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody.h"

#include "src/player/contact_physics.h"
#include "src/player/contact_player.h"
#include "src/player/ground_detect.h"

using VectorVelocity = engine::Signal<float>;

class JumpingBody {
 public:
  // The speed a run needs, and the vertical speed a surface correction sets.
  static constexpr float kMinRunSpeed = 3.0f;
  static constexpr float kSurfaceDownSpeed = -3.0f;

  virtual ~JumpingBody();
  JumpingBody() = default;
  JumpingBody(const JumpingBody&) = delete;
  JumpingBody& operator=(const JumpingBody&) = delete;

  engine::Signal<const engine::Collision&> PlayerConnect;
  engine::Signal<> PlayerDisconnect;
  engine::Signal<> PlayerStartFly;
  engine::Signal<> PlayerInFly;
  engine::Signal<> PlayerEndFly;
  engine::Signal<> PlayerStartMove;
  engine::Signal<> PlayerStopMove;
  engine::Signal<> PlayerStartSlide;
  engine::Signal<> PlayerSaltoInFly;
  VectorVelocity PlayerRotate;

  // Scripted control holds the body: facing changes (and the ninja's connects) are ignored.
  bool isBlock = false;

  void SetRigidbody(engine::Rigidbody* rigidbody, engine::CapsuleCollider* capsuleCollider,
                    ContactPhysics* contactPhysics, GroundDetect* groundDetect);

  engine::Vec3 GetVelocity() const;
  engine::CapsuleCollider* GetCollider() const { return capsuleCollider.Get(); }
  engine::Rigidbody* GetRigidbody() const { return rigidbody.Get(); }
  ContactPhysics* GetContactPhysics() const { return contactPhysics.Get(); }
  GroundDetect* GetGroundDetect() const { return groundDetect.Get(); }
  const engine::Vec3& GetNormalContact() const { return connectNormal; }
  float GetRun() const { return run; }
  bool GetMove() const { return move; }
  bool IsStop() const { return isStop; }
  int SideMove() const { return sideMove; }
  // Locked in place, or standing on something.
  bool CheckContact() const;
  bool CheckGroundContact() const;
  ContactPlayer GetContacts() const;
  bool CheckMoveOnNormal(const engine::Vec3& normal) const;
  bool CheckJumpInDirection(const engine::Vec3& normalDirect) const;

  void SetVelocityFly(const engine::Vec3& velocity);
  void CorrectVelocityOnNormal(const engine::Vec3& normal);
  void CorrectRotate(float direct);
  void MirrorContactRotate(const ContactPlayer& contact);
  void PlayerStopFly();
  void SetStop();
  void OffStop();
  void BlockPhysics();
  void UnblockPhysics();
  void ResetParams();
  void StartMove() { move = true; }
  void StopMove() { move = false; }
  void MoveRunUpdate();
  virtual void Connect(const engine::Collision& collision) = 0;
  void Disconnect(const engine::Collision& collision);
  void SetPosition(const engine::Vec3& pos);
  void SetRotate(float direct);
  void SetStay();
  void SetMove();
  void SetStartJump();
  void SetFly();
  void SetSalto();
  void SetLanding();
  void SetSlide();

 protected:
  // The last step of SetRigidbody, where the two kinds differ.
  virtual void AfterSetRigidbody() {}
  void Unsubscribe();

  engine::Ref<engine::Rigidbody> rigidbody;
  engine::Ref<ContactPhysics> contactPhysics;
  engine::Ref<GroundDetect> groundDetect;
  engine::Ref<engine::CapsuleCollider> capsuleCollider;
  engine::Vec3 connectNormal{0};
  bool isStop = false;
  float run = 0;
  bool move = false;
  int sideMove = 0;
};
