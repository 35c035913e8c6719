/*
 * Builds character clips in code. Small helpers turn joint angles in degrees into bone rotations
 * on a key pose, and each clip function hands two to five such keys to a PoseClip, which
 * interpolates between them. Key times are fractions of the clip's length, so a key at 0.5 in a
 * 2.4 second clip falls at 1.2 seconds. A clip is built on its first call and kept in a
 * function-local static, so later calls share one immutable object.
 */
#include "engine/anim/clips.h"

#include <cmath>

#include "engine/anim/character_look.h"

namespace engine::Clips {
namespace {

using B = Bone;

// Angles: x swings a hanging limb (negative = forward), bends a knee (positive) or an
// elbow (negative), leans the spine forward (positive) and tips the toes down (positive).
// z spreads a limb away from the body (the helpers mirror it for the left side).

KeyPose K(float t) {
  KeyPose k;
  k.time = t;
  return k;
}

// Twist and spread are given as for the right leg and change sign on the left, so equal numbers
// make a symmetric pair. Each call sets all three bones.
void Leg(KeyPose& k, bool left, float thigh, float knee, float foot, float spread = 0,
         float twist = 0) {
  k.Rot(left ? B::LeftUpperLeg : B::RightUpperLeg,
        {thigh, left ? -twist : twist, left ? -spread : spread});
  k.Rot(left ? B::LeftLowerLeg : B::RightLowerLeg, {knee, 0, 0});
  k.Rot(left ? B::LeftFoot : B::RightFoot, {foot, 0, 0});
}

// A planted leg whose sole stays level.
void FlatLeg(KeyPose& k, bool left, float thigh, float knee, float spread = 0) {
  // Pitches add up down the leg, so the foot takes the negative of their sum: thigh -32 and knee
  // 52 tilt the shin by 20, and a foot of -20 levels the sole. This needs hips that are not
  // pitched themselves.
  Leg(k, left, thigh, knee, -(thigh + knee), spread);
}

void Arm(KeyPose& k, bool left, float swing, float out, float elbow, float twist = 0,
         Vec3 hand = Vec3(0)) {
  k.Rot(left ? B::LeftUpperArm : B::RightUpperArm,
        {swing, left ? -twist : twist, left ? -out : out});
  k.Rot(left ? B::LeftLowerArm : B::RightLowerArm, {elbow, 0, 0});
  k.Rot(left ? B::LeftHand : B::RightHand,
        {hand.x, left ? -hand.y : hand.y, left ? -hand.z : hand.z});
}

// Spine and chest share the twist 0.4 to 0.6, and neck and head undo it in the same shares. Twist
// 10 gives 4, 6, -4 and -6, which sum to zero, so the shoulders turn while the face keeps its
// heading.
void Torso(KeyPose& k, float spine, float chest, float neck, float head, float twist = 0) {
  k.Rot(B::Spine, {spine, twist * 0.4f, 0});
  k.Rot(B::Spine2, {chest, twist * 0.6f, 0});
  k.Rot(B::Neck, {neck, -twist * 0.4f, 0});
  k.Rot(B::Head, {head, -twist * 0.6f, 0});
}

// How far the hips drop when a leg with these angles stands on the floor.
float Drop(float thigh, float knee) {
  RigProportions b;
  // Each cosine gives the upright share of a segment, the shin being tilted by thigh plus knee.
  // Straight legs drop 0; -32 and 52 lose about 0.15 of the upper leg and 0.06 of the lower.
  float h =
      b.upperLeg * std::cos(thigh * kDeg2Rad) + b.lowerLeg * std::cos((thigh + knee) * kDeg2Rad);
  return b.upperLeg + b.lowerLeg - h;
}

// The mirror of a key: left and right swapped, twists and sways reversed.
KeyPose Mirror(const KeyPose& k, float t) {
  KeyPose m = K(t);
  // Each case pairs a limb bone with its twin, so no two entries land on the same bone. Hips,
  // spine, neck and head stay themselves.
  auto swap = [](B b) {
    switch (b) {
      case B::LeftUpperArm:
        return B::RightUpperArm;
      case B::LeftLowerArm:
        return B::RightLowerArm;
      case B::LeftHand:
        return B::RightHand;
      case B::RightUpperArm:
        return B::LeftUpperArm;
      case B::RightLowerArm:
        return B::LeftLowerArm;
      case B::RightHand:
        return B::LeftHand;
      case B::LeftUpperLeg:
        return B::RightUpperLeg;
      case B::LeftLowerLeg:
        return B::RightLowerLeg;
      case B::LeftFoot:
        return B::RightFoot;
      case B::RightUpperLeg:
        return B::LeftUpperLeg;
      case B::RightLowerLeg:
        return B::LeftLowerLeg;
      case B::RightFoot:
        return B::LeftFoot;
      default:
        return b;
    }
  };
  // Pitch about x is the same in a mirror image, while y and z reverse: Run's hips yaw of 10 at
  // contact becomes -10 half a cycle later.
  for (const auto& [b, e] : k.rotations) m.Rot(swap(b), {e.x, -e.y, -e.z});
  m.hips = {-k.hips.x, k.hips.y, k.hips.z};
  return m;
}

ClipRef Make(const char* name, float length, bool loop, std::vector<KeyPose> keys,
             PoseClip::Procedural extra = {}) {
  return std::make_shared<PoseClip>(name, length, loop, std::move(keys), std::move(extra));
}

// The ninja's ready stance: low, sword forward, guard hand up.
KeyPose Stance(float t, float breathe) {
  KeyPose k = K(t);
  FlatLeg(k, true, -32, 52, 8);
  FlatLeg(k, false, -14, 30, 6);
  k.Hips({0, -Drop(-32, 52) - breathe * 0.01f, 0.02f});
  Torso(k, 12 + breathe * 2, 6 + breathe * 2, -8, -6, 10);
  Arm(k, false, -38, 18, -62, 20, {0, 0, -10});
  Arm(k, true, -52, 12, -80, 10);
  return k;
}

// The soldier's aiming stance: weapon at the shoulder, left foot forward.
KeyPose AimStance(float t, float breathe) {
  // With breathe 0 this is also the last key of both get-up clips, so they end on EnemyAim's first
  // pose.
  KeyPose k = K(t);
  FlatLeg(k, true, -18, 22, 6);
  FlatLeg(k, false, 10, 12, 6);
  k.Hips({0, -Drop(-18, 22) - breathe * 0.008f, 0});
  Torso(k, 4 + breathe, 2 + breathe, 6, 6);
  Arm(k, false, -70, 28, -55, 0, {10, 0, 0});
  Arm(k, true, -78, 8, -18, 0);
  return k;
}

}  // namespace

ClipRef Idle() {
  // With two looping keys, the spline sees the same key on both sides of each one. Its slope there
  // is zero, so the breath eases in and out and the loop point does not jerk.
  static ClipRef c = Make("Idle", 2.4f, true, {Stance(0, 0), Stance(0.5f, 1)});
  return c;
}

ClipRef Run() {
  static ClipRef c = [] {
    // Contact: right foot reaching forward, left leg pushing off behind.
    KeyPose contact = K(0);
    Leg(contact, false, -48, 22, -8);
    Leg(contact, true, 28, 78, 30);
    contact.Hips({0, -0.05f, 0});
    Torso(contact, 20, 8, -14, -8, -10);
    Arm(contact, true, -62, 14, -95, 10);
    Arm(contact, false, 48, 16, -45, 0);
    contact.Rot(B::Hips, {0, 10, 0});
    // Passing: the right leg carries the weight, the left knee drives high.
    KeyPose pass = K(0.25f);
    Leg(pass, false, -8, 30, -12);
    Leg(pass, true, -62, 115, 10);
    pass.Hips({0, 0.015f, 0});
    Torso(pass, 18, 8, -14, -8, 0);
    Arm(pass, true, -15, 12, -80);
    Arm(pass, false, 5, 14, -70);
    pass.Rot(B::Hips, {0, 0, 0});
    // The second half mirrors the first, so both steps match, and the loop closes from the key at
    // 0.75 back to the one at 0.
    return Make("Run", 0.62f, true, {contact, pass, Mirror(contact, 0.5f), Mirror(pass, 0.75f)});
  }();
  return c;
}

ClipRef JumpStart() {
  static ClipRef c = [] {
    KeyPose crouch = K(0);
    FlatLeg(crouch, true, -68, 112, 8);
    FlatLeg(crouch, false, -58, 100, 8);
    crouch.Hips({0, -Drop(-68, 112), 0.05f});
    Torso(crouch, 32, 14, -20, -14);
    Arm(crouch, true, 55, 14, -30);
    Arm(crouch, false, 60, 18, -35);
    KeyPose spring = K(0.55f);
    Leg(spring, true, 8, 6, 38, 4);
    Leg(spring, false, 14, 10, 40, 4);
    spring.Hips({0, 0.04f, 0});
    Torso(spring, 4, -4, -4, -6);
    // The arm goes from 55 behind the body to -150, a sweep of 205 degrees. Angles are
    // interpolated, not quaternions, so it swings down and forward instead of taking the shorter
    // way round.
    Arm(spring, true, -150, 14, -20);
    Arm(spring, false, -120, 22, -30);
    KeyPose tuck = K(1);
    Leg(tuck, true, -30, 60, 20);
    Leg(tuck, false, 10, 50, 30);
    tuck.Hips({0, 0.02f, 0});
    Torso(tuck, 8, 2, -6, -4);
    Arm(tuck, true, -110, 14, -40);
    Arm(tuck, false, -20, 40, -30);
    return Make("JumpStart", 0.24f, false, {crouch, spring, tuck});
  }();
  return c;
}

ClipRef Fly() {
  static ClipRef c = [] {
    auto pose = [](float t, float flutter) {
      KeyPose k = K(t);
      Leg(k, false, -55 - flutter * 6, 72, 18);
      Leg(k, true, 22 + flutter * 6, 70, 35);
      Torso(k, 12, 6 - flutter * 2, -10, -6, -8);
      // Sword arm swept back and up behind the body, the other reaching ahead.
      Arm(k, false, 62 + flutter * 4, 26, -28, -30, {-20, 0, 0});
      Arm(k, true, -78 - flutter * 4, 18, -24);
      // With zero hips in both keys and no Hips rotation, PoseClip leaves the Hips bone out of
      // this clip's mask.
      k.Hips({0, 0, 0});
      return k;
    };
    return Make("Fly", 0.8f, true, {pose(0, 0), pose(0.5f, 1)});
  }();
  return c;
}

ClipRef Somersault() {
  static ClipRef c = [] {
    auto tucked = [](float t, float spin, float tight) {
      KeyPose k = K(t);
      k.Rot(B::Hips, {spin, 0, 0});
      Leg(k, false, -60 - 55 * tight, 70 + 60 * tight, 20);
      Leg(k, true, -55 - 55 * tight, 75 + 55 * tight, 25);
      Torso(k, 10 + 25 * tight, 6 + 15 * tight, 10 * tight, 10 * tight);
      Arm(k, false, -40 - 30 * tight, 20, -60 - 40 * tight, -20);
      Arm(k, true, -40 - 40 * tight, 18, -70 - 40 * tight);
      k.Hips({0, 0.06f * tight, 0});
      return k;
    };
    // The spin ends at 360, not 0, because angles are interpolated as plain numbers and 0 would
    // unwind the flip backwards. Both are the same orientation, so the body finishes upright. The
    // last step is only 60 degrees, which slows the turn.
    return Make("Somersault", 0.46f, false,
                {tucked(0, 0, 0.2f), tucked(0.22f, 100, 1), tucked(0.5f, 200, 1),
                 tucked(0.78f, 300, 0.8f), tucked(1, 360, 0.1f)});
  }();
  return c;
}

ClipRef Landing() {
  static ClipRef c = [] {
    KeyPose impact = K(0);
    FlatLeg(impact, true, -62, 100, 10);
    FlatLeg(impact, false, -40, 82, 8);
    impact.Hips({0, -Drop(-62, 100), 0.04f});
    Torso(impact, 30, 14, -18, -10);
    Arm(impact, false, -30, 60, -40);
    Arm(impact, true, -20, 55, -30);
    KeyPose deep = K(0.35f);
    FlatLeg(deep, true, -74, 122, 10);
    FlatLeg(deep, false, -50, 100, 10);
    deep.Hips({0, -Drop(-74, 122), 0.06f});
    Torso(deep, 38, 18, -24, -12);
    Arm(deep, true, -62, 10, -10);  // a hand down to the floor
    Arm(deep, false, 30, 50, -50);
    // Stance(1, 0) has the angles of Idle's first key, so the landing ends where Idle begins.
    return Make("Landing", 0.42f, false, {impact, deep, Stance(1, 0)});
  }();
  return c;
}

ClipRef WallLanding() {
  static ClipRef c = [] {
    // Facing the wall: feet planted on it ahead, knees folded, one hand on it.
    auto cling = [](float t, float squash) {
      KeyPose k = K(t);
      // FlatLeg would level the sole, but here it faces the wall. With squash 0 the left leg's
      // pitches add to -72 + 78 - 88 = -82, close to the -90 of a foot flat on a vertical surface.
      Leg(k, true, -72 - 10 * squash, 78 + 15 * squash, -88, 10);
      Leg(k, false, -56 - 10 * squash, 62 + 15 * squash, -90, 8);
      k.Hips({0, -0.18f - 0.06f * squash, -0.04f});
      Torso(k, 6 + 8 * squash, 4, -14, -18, 24);
      Arm(k, true, -78, 14, -40, 0, {-40, 0, 0});
      Arm(k, false, 20, 35, -60, 10);
      return k;
    };
    return Make("WallLanding", 0.3f, false, {cling(0, 1), cling(1, 0)});
  }();
  return c;
}

ClipRef Slide() {
  static ClipRef c = [] {
    auto slide = [](float t, float shake) {
      KeyPose k = K(t);
      Leg(k, false, -78, 12, -20 + shake * 4, 4);
      Leg(k, true, -18, 125, 35, 8);
      // A fixed offset, since neither leg stands under the body and Drop would not apply.
      k.Hips({0, -0.42f, -0.08f});
      Torso(k, -24 + shake * 2, -6, 8, 10);
      Arm(k, true, 40, 28, -10, 0, {-50, 0, 0});
      Arm(k, false, -96, 16, -30);
      return k;
    };
    return Make("Slide", 0.5f, true, {slide(0, 0), slide(0.5f, 1)});
  }();
  return c;
}

ClipRef Attack() {
  static ClipRef c = [] {
    KeyPose wind = K(0);
    // Only the chest and arms are keyed in this clip, which keeps legs, hips, neck and head out of
    // its mask for another clip to drive. A Torso or Leg call here would claim those bones too.
    wind.Rot(B::Spine2, {-6, -28, 0});
    Arm(wind, false, -160, 22, -50, 10, {-20, 0, 0});
    Arm(wind, true, -30, 30, -70);
    KeyPose strike = K(0.32f);
    strike.Rot(B::Spine2, {14, 18, 0});
    Arm(strike, false, -86, 8, -6, 0, {20, 0, 0});
    Arm(strike, true, 10, 30, -50);
    KeyPose through = K(0.62f);
    through.Rot(B::Spine2, {18, 32, 0});
    Arm(through, false, 18, -32, -20, -20, {30, 0, 0});
    Arm(through, true, 30, 24, -40);
    KeyPose recover = K(1);
    recover.Rot(B::Spine2, {6, 10, 0});
    // These arm angles repeat the ones in Stance, so the slash ends in the idle pose of the arms;
    // change both together.
    Arm(recover, false, -38, 18, -62, 20, {0, 0, -10});
    Arm(recover, true, -52, 12, -80, 10);
    return Make("Attack", 0.34f, false, {wind, strike, through, recover});
  }();
  return c;
}

ClipRef EnemyIdle() {
  static ClipRef c = [] {
    auto relaxed = [](float t, float breathe) {
      KeyPose k = K(t);
      FlatLeg(k, true, -4, 6, 6);
      FlatLeg(k, false, 2, 5, 6);
      k.Hips({0, -Drop(-4, 6) - breathe * 0.008f, 0});
      Torso(k, 2 + breathe, 1 + breathe * 2, 0, 2);
      Arm(k, false, -28, 12, -70, 10);
      Arm(k, true, -45, 14, -60, 10);
      return k;
    };
    return Make("EnemyIdle", 3.2f, true, {relaxed(0, 0), relaxed(0.5f, 1)});
  }();
  return c;
}

ClipRef EnemyAim() {
  static ClipRef c = Make("EnemyAim", 2.6f, true, {AimStance(0, 0), AimStance(0.5f, 1)});
  return c;
}

ClipRef EnemyRun() {
  static ClipRef c = [] {
    KeyPose contact = K(0);
    Leg(contact, false, -42, 20, -8);
    Leg(contact, true, 26, 70, 28);
    contact.Hips({0, -0.04f, 0});
    Torso(contact, 12, 4, -6, -4, -6);
    Arm(contact, false, -55, 22, -60);
    Arm(contact, true, -60, 10, -45);
    KeyPose pass = K(0.25f);
    Leg(pass, false, -6, 26, -10);
    Leg(pass, true, -52, 100, 10);
    pass.Hips({0, 0.015f, 0});
    Torso(pass, 12, 4, -6, -4, 0);
    Arm(pass, false, -50, 22, -65);
    Arm(pass, true, -55, 10, -50);
    KeyPose contact2 = Mirror(contact, 0.5f), pass2 = Mirror(pass, 0.75f);
    // The weapon stays in both hands: arms do not mirror.
    for (KeyPose* k : {&contact2, &pass2}) {
      // Copies the six arm bones from the key that was mirrored, and Rot replaces the swapped
      // angles. Otherwise the right arm's swing of -55 would pass to the left arm at 0.5 and the
      // weapon would change sides.
      const KeyPose& src = k == &contact2 ? contact : pass;
      for (B b : {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand, B::RightUpperArm, B::RightLowerArm,
                  B::RightHand})
        for (const auto& [bb, e] : src.rotations)
          if (bb == b) k->Rot(b, e);
    }
    return Make("EnemyRun", 0.68f, true, {contact, pass, contact2, pass2});
  }();
  return c;
}

ClipRef GetUpBack() {
  static ClipRef c = [] {
    RigProportions body;
    // Hips offsets count from the standing hip height, so this places the hips 0.13 above the
    // floor.
    float lie = 0.13f - body.HipHeight();
    KeyPose flat = K(0);
    flat.Rot(B::Hips, {-90, 0, 0});
    Leg(flat, true, -6, 8, 20, 8);
    Leg(flat, false, -2, 4, 24, 10);
    flat.Hips({0, lie, 0});
    Torso(flat, 0, 0, 0, 0);
    Arm(flat, true, 10, 30, -10);
    Arm(flat, false, 6, 34, -14);
    KeyPose sit = K(0.3f);
    sit.Rot(B::Hips, {-40, 0, 0});
    Leg(sit, true, -85, 115, 10, 10);
    Leg(sit, false, -70, 105, 5, 10);
    sit.Hips({0, lie + 0.03f, -0.05f});
    Torso(sit, 34, 16, 4, 6);
    Arm(sit, true, 55, 22, -10);
    Arm(sit, false, 60, 24, -10);
    KeyPose crouch = K(0.62f);
    crouch.Rot(B::Hips, {12, 0, 0});
    FlatLeg(crouch, true, -100, 130, 10);
    FlatLeg(crouch, false, -80, 122, 8);
    crouch.Rot(B::LeftFoot, {-30, 0, 0});
    crouch.Rot(B::RightFoot, {-42, 0, 0});
    crouch.Hips({0, -0.42f, 0.02f});
    Torso(crouch, 30, 12, -20, -10);
    Arm(crouch, true, -50, 20, -40);
    Arm(crouch, false, -40, 24, -60);
    // AimStance sets no Hips angle and PoseClip reads a missing bone as zero, so the body's pitch
    // runs -90, -40, 12, 0.
    return Make("GetUpBack", 1.3f, false, {flat, sit, crouch, AimStance(1, 0)});
  }();
  return c;
}

ClipRef GetUpFront() {
  static ClipRef c = [] {
    RigProportions body;
    float lie = 0.14f - body.HipHeight();
    KeyPose flat = K(0);
    flat.Rot(B::Hips, {90, 0, 0});
    Leg(flat, true, 4, 6, 60, 8);
    Leg(flat, false, 2, 10, 60, 10);
    flat.Hips({0, lie, 0});
    Torso(flat, 0, 0, -20, -20);
    Arm(flat, true, -150, 20, -30);
    Arm(flat, false, -8, 30, -10);
    KeyPose push = K(0.32f);  // on hands and knees
    push.Rot(B::Hips, {70, 0, 0});
    // Limb angles are relative to the pitched hips. The left thigh's -70 cancels the hips' 70 and
    // stands upright, and the knee's 92 lays the shin back along the floor. The arms reach down
    // the same way.
    Leg(push, true, -70, 92, 30, 8);
    Leg(push, false, -62, 88, 30, 8);
    push.Hips({0, -0.42f, -0.1f});
    Torso(push, 0, 0, -30, -20);
    Arm(push, true, -70, 10, -5);
    Arm(push, false, -64, 14, -8);
    KeyPose kneel = K(0.62f);
    kneel.Rot(B::Hips, {14, 0, 0});
    FlatLeg(kneel, true, -96, 126, 10);
    Leg(kneel, false, -30, 120, 20, 8);
    kneel.Hips({0, -0.44f, 0});
    Torso(kneel, 30, 12, -20, -10);
    Arm(kneel, true, -50, 20, -30);
    Arm(kneel, false, -40, 24, -60);
    return Make("GetUpFront", 1.3f, false, {flat, push, kneel, AimStance(1, 0)});
  }();
  return c;
}

ClipRef Hover() {
  static ClipRef c = [] {
    auto hover = [](float t, float sway) {
      KeyPose k = K(t);
      Leg(k, true, -18 - sway * 6, 30 + sway * 8, 30, 6);
      Leg(k, false, 6 + sway * 6, 22 + sway * 6, 34, 6);
      k.Hips({0, 0.03f * sway, 0});
      Torso(k, 4, 2, 4, 4);
      // The arm angles match AimStance, so the weapon is held alike in flight.
      Arm(k, false, -70, 28, -55, 0, {10, 0, 0});
      Arm(k, true, -78, 8, -18, 0);
      return k;
    };
    return Make("Hover", 1.6f, true, {hover(0, -1), hover(0.5f, 1)});
  }();
  return c;
}

std::vector<ClipRef> All() {
  // A new clip must be listed here too, or Find will not see it.
  return {Idle(),     Run(),         JumpStart(), Fly(),        Somersault(),
          Landing(),  WallLanding(), Slide(),     Attack(),     EnemyIdle(),
          EnemyAim(), EnemyRun(),    GetUpBack(), GetUpFront(), Hover()};
}

ClipRef Find(std::string_view name) {
  // The first lookup builds every listed clip. Names must match exactly, case included, and the
  // result is the shared clip, not a copy.
  for (const auto& c : All())
    if (c->name() == name) return c;
  return nullptr;
}

}  // namespace engine::Clips
