/*
 * Runs one attack test per UpdateAttack call, in a fixed order: enemies, then chests, then
 * breakables. Each stage uses a capsule overlap on its own layer as a cheap gate, then picks the
 * nearest eligible object from the stage's lists and checks for level geometry in between. A hit
 * lets the later stages run, so one call can land up to one hit of each kind, while a shielded
 * enemy or chest ends the call. Init must supply both the capsule and the player first; until then
 * UpdateAttack does nothing.
 */
#include "src/player/attack_enemy.h"

#include <limits>

#include "engine/physics/physics_world.h"
#include "engine/scene/scene_object.h"

#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/stage/breakable.h"
#include "src/stage/stage.h"
#include "src/stage/stage_context.h"

using engine::Layers;
using engine::Physics;
using engine::Vec3;

namespace {

Stage* CurrentStage() { return StageContext::Of().CurrentStage(); }

// Level geometry on the straight line between the two points.
bool Shielded(const Vec3& from, const Vec3& to) {
  return Physics::Linecast(from, to, Layers::Bit(engine::kLayerMap));
}

// Not every component offers a centre; for the others the transform's position stands in as the
// end of the shielding line.
Vec3 CentreOf(engine::Component& c) {
  if (auto* centred = dynamic_cast<Game::IHaveCenter*>(&c)) return centred->GetCenter();
  return c.transform().position();
}

// The nearest of `candidates` to `p` that passes `keep`; the first wins ties.
template <class Keep>
engine::Component* Nearest(const std::vector<engine::Ref<engine::Component>>& candidates,
                           const Vec3& p, Keep keep) {
  engine::Component* best = nullptr;
  float bestDist = std::numeric_limits<float>::infinity();
  for (const auto& ref : candidates) {
    // Lists may still hold references to objects that are gone, so those are skipped before `keep`
    // sees them. Null comes back when nothing passes.
    engine::Component* c = ref.Get();
    if (!c || !keep(*c)) continue;
    float d = engine::Distance(c->transform().position(), p);
    if (d < bestDist) {
      bestDist = d;
      best = c;
    }
  }
  return best;
}

}  // namespace

void AttackEnemy::Init(engine::CapsuleCollider* attackCapsule, Player* owner) {
  capsule = attackCapsule;
  player = owner;
}

void AttackEnemy::UpdateAttack() {
  Player* p = player.Get();
  engine::CapsuleCollider* volume = capsule.Get();
  if (!p || !volume) return;
  const Vec3 pos = p->transform().position();
  // Half of the height minus one, whatever the radius.
  const Vec3 half(0, (volume->height() - 1.0f) / 2.0f, 0);
  // The capsule supplies only its height and radius; the volume itself is centred on the player's
  // position. With height 2 the segment ends lie 0.5 above and 0.5 below it, and the radius
  // extends beyond both.
  const float r = volume->radius();
  engine::CapsuleCollider* body = p->PlayerPhysics().GetCollider();
  // Shielding is measured from the middle of the body collider, or from the player's position when
  // there is no collider.
  const Vec3 from = body ? body->bounds().center : pos;
  if (!AttackEnemies(pos + half, pos - half, r, from)) return;
  if (!AttackChests(pos + half, pos - half, r, from)) return;
  AttackBreakables(pos + half, pos - half, r, from);
}

void AttackEnemy::Hit(bool vibrate) {
  if (!PlayerAttack.Empty()) PlayerAttack();
  PlayerContext::Of().sounds->PlayPlayerAttackSound();
  if (vibrate) PlayerContext::Of().sounds->Vibrate(20);
}

bool AttackEnemy::AttackEnemies(const Vec3& top, const Vec3& bottom, float r, const Vec3& from) {
  // The overlap only tells that some enemy is in reach. The target is then chosen by distance from
  // the whole enemy list, not from the overlap's result.
  if (!Physics::CheckCapsule(top, bottom, r, Layers::Bit(engine::kLayerEnemy))) return true;
  const Vec3 pos = player->transform().position();
  engine::Component* enemy =
      Nearest(StageContext::Of().enemies->Enemies(), pos,
              [](engine::Component& c) { return AsEnemyTarget(&c) != nullptr; });
  IEnemyTarget* target = AsEnemyTarget(enemy);
  if (!target) return true;
  if (Shielded(from, target->ColliderBounds().center)) return false;
  Hit(false);
  // The push runs from the player's position to the raised aim point. For an enemy 3 units to the
  // right at equal height the direction is (3, 0.8, 0), giving an impulse of about (96.6, 25.8,
  // 0).
  const Vec3 enemyPos = enemy->transform().position();
  target->AddRagdollForce(engine::Normalized(enemyPos + Vec3(0, kHitAimHeight, 0) - pos) *
                          kHitImpulse);
  target->TakeDamage(1);
  return true;
}

bool AttackEnemy::AttackChests(const Vec3& top, const Vec3& bottom, float r, const Vec3& from) {
  if (!Physics::CheckCapsule(top, bottom, r, Layers::Bit(engine::kLayerChest))) return true;
  Stage* stage = CurrentStage();
  if (!stage) return true;
  auto notOpened = [](engine::Component& c) {
    auto* chest = dynamic_cast<IStageChest*>(&c);
    return chest && !chest->Opened();
  };
  engine::Component* nearest = Nearest(stage->Chests, player->transform().position(), notOpened);
  if (!nearest) return true;
  auto* chest = dynamic_cast<IStageChest*>(nearest);
  auto* breakable = dynamic_cast<Game::IBreakable*>(nearest);
  // A chest that cannot be broken, or already is, counts as nothing to hit: the breakables are
  // still tested, but no farther chest is tried.
  if (!breakable || chest->Opened() || breakable->IsBroken()) return true;
  if (Shielded(from, CentreOf(*nearest))) return false;
  Hit(true);
  breakable->Break();
  return true;
}

void AttackEnemy::AttackBreakables(const Vec3& top, const Vec3& bottom, float r, const Vec3& from) {
  if (!Physics::CheckCapsule(top, bottom, r, Layers::Bit(engine::kLayerBreakable))) return;
  Stage* stage = CurrentStage();
  if (!stage) return;
  auto notBroken = [](engine::Component& c) {
    auto* b = dynamic_cast<Game::IBreakable*>(&c);
    return b && !b->IsBroken();
  };
  engine::Component* nearest =
      Nearest(stage->Breakables, player->transform().position(), notBroken);
  if (!nearest) return;
  auto* breakable = dynamic_cast<Game::IBreakable*>(nearest);
  if (Shielded(from, CentreOf(*nearest))) return;
  Hit(true);
  breakable->Break();
}
