#include "src/runner/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/platform/input.h"
#include "engine/platform/settings_store.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"

#include "src/economy/hearts.h"
#include "src/economy/player_profile.h"
#include "src/economy/wood_chest.h"
#include "src/enemies/enemy/enemy.h"
#include "src/enemies/enemy/shell.h"
#include "src/enemies/enemy/shooter.h"
#include "src/enemies/enemy/weapon.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/player/contact_physics.h"
#include "src/player/hover_jump.h"
#include "src/player/player.h"
#include "src/player/player_context.h"
#include "src/presentation/camera_controll.h"
#include "src/presentation/end_elevator.h"
#include "src/runner/controls.h"
#include "src/stage/difficulty.h"
#include "src/stage/stage.h"

namespace Runner {

using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {

// The fan of drags tried at each decision.
constexpr int kAngles = 48;
constexpr float kDragLengths[] = {1.0f, 70.0f, 140.0f, 220.0f};  // screen pixels beyond the minimum
// The predicted flight: seconds of game time per step, and how far ahead it looks.
constexpr float kFlightStep = 0.02f;
constexpr int kFlightSteps = 55;
// Frames between a leap and the next decision at rest, between judgements of a flight, and
// between looks at the panels.
constexpr int64_t kLeapCooldown = 8;
constexpr int64_t kFirstJudgement = 14;
constexpr int64_t kJudgeEvery = 12;
constexpr int64_t kPanelLookEvery = 6;
constexpr int64_t kTapCooldown = 24;
// Leaps spent on one goal (other than the exit and the boss) before it is left alone.
constexpr int kLeapsPerEnemy = 10;
constexpr int kLeapsPerChest = 4;
constexpr uint64_t kExitId = 1;
constexpr uint64_t kPointId = 2;
// The ninja's cut: the attack volume around its position (a vertical capsule), a little
// smaller than the real one so that a predicted graze is not counted as a hit.
constexpr float kCutRadius = 0.8f;
constexpr float kCutHalfHeight = 0.8f;
// A shell within this distance of the body hits it.
constexpr float kShellHitRadius = 0.85f;
// A ray passing within this distance of the body's centre hits it.
constexpr float kRayHitRadius = 0.9f;
// How far the room's grid reaches either side of the stage.
constexpr float kRoomHalfWidth = 18.0f;

uint64_t IdOf(const engine::Object* o) {
  const engine::Handle h = o->handle();
  return (uint64_t{h.generation} << 32) | h.index;
}

Vec2 Flat(Vec3 v) { return {v.x, v.y}; }

float SegmentDistance(Vec3 a, Vec3 b, Vec3 p) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(a + ab * t - p);
}

// Distance in the play plane from the cut around `p` to a box.
float CutDistance(Vec3 p, Vec3 centre, Vec3 extents) {
  const float dx = std::max(0.0f, std::abs(p.x - centre.x) - extents.x);
  const float dy = std::max(0.0f, std::max(centre.y - extents.y - (p.y + kCutHalfHeight),
                                           (p.y - kCutHalfHeight) - (centre.y + extents.y)));
  return std::sqrt(dx * dx + dy * dy);
}

BaseLevel* CurrentLevel() {
  GameHandler* gh = GameHandler::Singleton().Get();
  return gh ? gh->Level() : nullptr;
}

// Panel controls in the order they are answered; the condition picks the path.
struct PanelAnswer {
  const char* control;
  enum class When { Always, AdsSucceed, HasKeys, NoKeys } when;
  bool prefix = false;
};
constexpr PanelAnswer kAnswers[] = {
    // The failure panel: skip the stage for a video, or lose (its continue control, a
    // revival for a video, is never chosen: the close control comes first).
    {"SkipLevelButton", PanelAnswer::When::AdsSucceed},
    {"ClosePanelButton", PanelAnswer::When::Always},
    // The new-skin panel: keep the skin for a video, or lose it.
    {"KeepItButton", PanelAnswer::When::AdsSucceed},
    {"loseItButton", PanelAnswer::When::Always},
    {"LoseItButton", PanelAnswer::When::Always},
    // The skin reward only goes on; it covers whatever handed the skin out (the chest
    // room among them), so it is answered before the controls beneath it.
    {"CloseButton", PanelAnswer::When::Always},
    // The chest room: open chests while keys last, then leave.
    {"IronChest", PanelAnswer::When::HasKeys, true},
    {"closePanelButton", PanelAnswer::When::NoKeys},
    // The new-skin progress only goes on.
    {"ContinueButton", PanelAnswer::When::Always},
    // The menu.
    {"Play", PanelAnswer::When::Always},
};

Game::Enemy::Enemy* AsEnemy(engine::Component* c) { return dynamic_cast<Game::Enemy::Enemy*>(c); }

// The enemies of the room: the registry's, and the level's boss.
std::vector<Game::Enemy::Enemy*> LiveEnemies(BaseLevel* level) {
  std::vector<Game::Enemy::Enemy*> out;
  for (const auto& r : StageContext::Of().enemies->Enemies())
    if (auto* e = AsEnemy(r.Get()); e && !e->IsDead && e->gameObject().activeInHierarchy())
      out.push_back(e);
  if (engine::SceneObject* boss = level ? level->Boss.Get() : nullptr)
    if (auto* e = boss->GetComponent<Game::Enemy::Enemy>();
        e && !e->IsDead && boss->activeInHierarchy() &&
        std::find(out.begin(), out.end(), e) == out.end())
      out.push_back(e);
  return out;
}

// An enemy the ninja's cut can reach now: standing, on its own layer.
bool Hittable(const Game::Enemy::Enemy& e) {
  return !e.IsDead && !e.lay && !e.Invincible && e.gameObject().layer() == engine::kLayerEnemy;
}

engine::Bounds BoundsOf(const Game::Enemy::Enemy& e) {
  if (const engine::Collider* c = e.Collider.Get()) {
    engine::Bounds b = c->bounds();
    if (b.extents.x > 0 || b.extents.y > 0) return b;
  }
  return {e.transform().position() + Vec3(0, 0.8f, 0), Vec3(0.4f, 0.9f, 0.4f)};
}

}  // namespace

Autoplayer::Autoplayer(AutoplayOptions options) : options_(options), rng_(options.seed) {}

void Autoplayer::Tap(Vec2 at, int64_t frame) {
  Input::QueuePointer(engine::InputPointerAction::Down, at);
  tapAt_ = at;
  step_ = Step::Tapped;
  stepFrame_ = frame;
  lastTapFrame_ = frame;
  ++taps_;
}

bool Autoplayer::AnswerPanels(int64_t frame) {
  if (frame - lastTapFrame_ < kTapCooldown) return false;
  const std::vector<VisibleControl> controls = VisibleControls();
  bool alikeShown = false;
  for (const VisibleControl& c : controls)
    for (const PanelAnswer& a : kAnswers)
      alikeShown = alikeShown || (a.prefix && c.name->starts_with(a.control));
  if (!alikeShown) tappedAlike_.clear();
  if (controls.empty()) return false;
  const int keys = PlayerProfile{engine::Prefs::Store()}.KeysCount();
  for (const PanelAnswer& a : kAnswers) {
    using W = PanelAnswer::When;
    if ((a.when == W::AdsSucceed && !options_.adsSucceed) || (a.when == W::HasKeys && keys == 0) ||
        (a.when == W::NoKeys && keys > 0))
      continue;
    for (const VisibleControl& c : controls) {
      if (!(a.prefix ? c.name->starts_with(a.control) : *c.name == a.control)) continue;
      // One of several alike (the chest room's chests): each is tapped once per visit.
      if (a.prefix &&
          std::find(tappedAlike_.begin(), tappedAlike_.end(), *c.name) != tappedAlike_.end())
        continue;
      if (a.prefix) tappedAlike_.push_back(*c.name);
      Tap(c.centre, frame);
      return true;
    }
  }
  return false;
}

void Autoplayer::EnterStage(Stage& stage, float z) {
  stage_ = &stage;
  const Vec3 centre = stage.transform().position();
  const Vec2 height = stage.GetHeight();
  const Vec2 lo{centre.x - kRoomHalfWidth, centre.y + height.x - 1.0f};
  const Vec2 hi{centre.x + kRoomHalfWidth, centre.y + height.y + 1.0f};
  // The walls: solid level geometry crossing the play plane (glass and doors are cut
  // through, so they are not walls).
  std::vector<GridBox> walls;
  const engine::LayerMask wallLayers =
      engine::Layers::Bit(engine::kLayerMap) | engine::Layers::Bit(engine::kLayerBorder);
  for (engine::Collider* c : engine::FindObjectsOfType<engine::Collider>()) {
    if (c->isTrigger() || !(wallLayers & engine::Layers::Bit(c->gameObject().layer()))) continue;
    const engine::Bounds b = c->bounds();
    if (b.min().z > z + 0.05f || b.max().z < z - 0.05f) continue;
    if (b.max().x < lo.x || b.min().x > hi.x || b.max().y < lo.y || b.min().y > hi.y) continue;
    walls.push_back({Flat(b.center), Flat(b.extents)});
  }
  grid_.Build(lo, hi, walls);
  failed_.clear();
  fieldId_ = 0;
  field_.clear();
  givenUp_.clear();
  goalId_ = 0;
  goalLeaps_ = 0;
}

bool Autoplayer::ChooseGoal(Player& p, Goal& goal) {
  BaseLevel* level = CurrentLevel();
  Stage* stage = level ? level->CurrentStage.Get() : nullptr;
  if (!stage || stage->IsCompleted() || !stage->endElevator) return false;
  if (stage_.Get() != stage) EnterStage(*stage, p.transform().position().z);
  const Vec3 at = p.transform().position();
  float best = std::numeric_limits<float>::max();
  auto consider = [&](uint64_t key, Vec3 pos) {
    if (std::find(givenUp_.begin(), givenUp_.end(), key) != givenUp_.end()) return;
    const float d = glm::length(pos - at);
    if (d < best) {
      best = d;
      goal = {.at = pos, .id = key};
    }
  };
  // Enemies first: a room is safe only once they are down.
  for (const Target& e : room_.enemies) consider(e.id, e.centre);
  if (best < std::numeric_limits<float>::max()) return true;
  // Then a heart when hurt, then the chests: one of them may hold a key.
  for (const Target& h : room_.hearts) consider(h.id, h.centre);
  if (best < std::numeric_limits<float>::max()) return true;
  for (const Target& c : room_.chests) consider(c.id, c.centre);
  if (best < std::numeric_limits<float>::max()) return true;
  goal = {.at = stage->endElevator->transform().position(), .id = kExitId};
  for (const auto& ev : stage->stageEvents)
    if (auto* end = dynamic_cast<EndElevator*>(ev.Get())) {
      // The cabin boards a ninja that touches something inside its zone.
      goal.zoneX = {end->zoneZ.x + 0.4f, end->zoneZ.y - 0.4f};
      goal.zoneY = end->posZoneY;
      goal.zoneHalf = end->maxRadiusToZone - 0.4f;
      goal.at = {end->transform().position().x, end->posZoneY, goal.at.z};
    }
  return true;
}

void Autoplayer::ReadRoom(Player& p) {
  room_ = {};
  BaseLevel* level = CurrentLevel();
  if (DifficultyRepository* d = DifficultyRepository::Instance().Get())
    room_.cancelRadius = d->GetCurrentDifficultyConfig().AttackCancellationRadius;
  for (Game::Enemy::Enemy* e : LiveEnemies(level)) {
    const engine::Bounds b = BoundsOf(*e);
    if (Hittable(*e)) room_.enemies.push_back({b.center, b.extents, IdOf(e)});
    const Game::Enemy::AttackTarget& at = e->attackTarget;
    Game::Enemy::Weapon::Weapon* w = e->GetWeapon();
    if (!w || !at.IsAttack || e->lay) continue;
    Threat t;
    t.enemy = IdOf(e);
    t.muzzle = w->GetPosFire();
    t.barrel = w->GetFireNormalize();
    t.ray = dynamic_cast<Game::Enemy::Weapon::RaycastWeapon*>(w) != nullptr;
    t.aimHeld = !at.NeedSetWeaponDir();
    t.spareNear = !at.AttackPlayerIfNear;
    const IShooter* shooter = at.Shooter();
    if (shooter && shooter->IsFiring()) {
      t.shotIn = 0;
    } else if (at.Attacked()) {
      t.shotIn = std::max(0.0f, at.CurrentAfterAttackDelay) + at.speedAttack + 0.5f;
    } else {
      t.shotIn = std::max(0.0f, at.StartAttackDelay - at.CurrentStartAttackDelay) +
                 std::max(0.0f, at.speedAttack - at.CurrentAttackDelay) +
                 std::max(0.0f, at.CurrentBeforeAttackDelay);
    }
    room_.threats.push_back(t);
  }
  if (Stage* stage = level ? level->CurrentStage.Get() : nullptr)
    for (const auto& r : stage->Chests) {
      auto* c = dynamic_cast<Game::Chests::WoodChest*>(r.Get());
      if (!c || c->IsBroken() || c->IsOpened || !c->gameObject().activeInHierarchy()) continue;
      room_.chests.push_back({c->GetCenter(), Vec3(0.6f, 0.45f, 0.45f), IdOf(c)});
    }
  if (p.Health() < p.MaxHealth)
    for (HeartPickup* h : engine::FindObjectsOfType<HeartPickup>())
      room_.hearts.push_back({h->transform().position(), Vec3(0.3f), IdOf(h)});
  for (::Shell* s : engine::FindObjectsOfType<::Shell>()) {
    if (!s->IsChecked() || s->Reflected()) continue;
    const engine::Rigidbody* body = s->Data().Phys.Get();
    if (!body) continue;
    room_.shells.push_back({s->transform().position(), body->velocity()});
  }
}

Autoplayer::FlightScore Autoplayer::ScoreFlight(Vec3 from, Vec3 velocity, uint64_t assistedOn,
                                                bool assisted, const Goal& goal) const {
  const Vec3 g = engine::Physics::gravity();
  Player* player = nullptr;
  if (GameHandler* gh = GameHandler::Singleton().Get()) player = gh->Player.Get();
  const float slowDown = player ? player->jumpInEnemyVelocityMultiplier : 1.5f;
  Vec3 pos = from, vel = velocity;
  float danger = 0, arrival = -1, t = 0;
  int kills = 0, cuts = 0;
  std::vector<uint64_t> cut;
  std::vector<bool> shellMet(room_.shells.size(), false);
  bool stopped = false;
  for (int s = 1; s <= kFlightSteps; ++s) {
    const Vec3 next = pos + vel * kFlightStep + g * (0.5f * kFlightStep * kFlightStep);
    if (!grid_.BodyFree(Flat(next))) {
      // Towards a point, up to the wall in finer steps: the flight ends where the body
      // meets it, which may be within reach of the point.
      constexpr int kFine = 4;
      constexpr float dt = kFlightStep / kFine;
      for (int k = 0; goal.id == kPointId && k < kFine; ++k) {
        const Vec3 n = pos + vel * dt + g * (0.5f * dt * dt);
        if (!grid_.BodyFree(Flat(n))) break;
        if (goal.id == kPointId && arrival < 0 && SegmentDistance(pos, n, goal.at) < goal.reach)
          arrival = t + dt;
        pos = n;
        vel += g * dt;
        t += dt;
      }
      stopped = true;
      break;
    }
    const Vec3 prev = pos;
    vel += g * kFlightStep;
    pos = next;
    t = kFlightStep * static_cast<float>(s);
    for (const Target& e : room_.enemies) {
      if (std::find(cut.begin(), cut.end(), e.id) != cut.end()) continue;
      if (CutDistance(pos, e.centre, e.extents) > kCutRadius ||
          !grid_.LineClear(Flat(pos), Flat(e.centre)))
        continue;
      cut.push_back(e.id);
      ++kills;
      if (assisted && e.id == assistedOn) {
        // The target's death ends the assisted leap: the ninja drops back to normal speed
        // and shells hurt again.
        vel /= slowDown;
        assisted = false;
      }
      if (e.id == goal.id && arrival < 0) arrival = t;
    }
    for (const Target& c : room_.chests) {
      if (std::find(cut.begin(), cut.end(), c.id) != cut.end()) continue;
      if (CutDistance(pos, c.centre, c.extents) > kCutRadius) continue;
      cut.push_back(c.id);
      ++cuts;
      if (c.id == goal.id && arrival < 0) arrival = t;
    }
    for (const Target& h : room_.hearts)
      if (h.id == goal.id && arrival < 0 && CutDistance(pos, h.centre, h.extents) < 0.5f)
        arrival = t;
    if (goal.id == kPointId && arrival < 0 && SegmentDistance(prev, pos, goal.at) < goal.reach)
      arrival = t;
    if (goal.id == kExitId && arrival < 0 && pos.x > goal.zoneX.x && pos.x < goal.zoneX.y &&
        std::abs(pos.y - goal.zoneY) < goal.zoneHalf)
      arrival = t;
    // Shells on their way: a meeting hurts unless the leap is assisted (shells bounce) or
    // the ninja flies head-on into the shell (it is knocked down).
    for (size_t i = 0; i < room_.shells.size(); ++i) {
      if (shellMet[i]) continue;
      const Flying& sh = room_.shells[i];
      const Vec3 sp = sh.at + sh.velocity * t;
      if (glm::length(Flat(sp - pos)) > kShellHitRadius) continue;
      shellMet[i] = true;
      const bool headOn =
          glm::dot(engine::Normalized(sh.velocity), engine::Normalized(vel)) < -0.5f;
      if (!assisted && !headOn) danger += 10;
    }
    // A ray whose aim is held fires along its barrel when its wind-up ends.
    for (const Threat& th : room_.threats) {
      if (!th.ray || !th.aimHeld || std::find(cut.begin(), cut.end(), th.enemy) != cut.end())
        continue;
      if (t < th.shotIn - 0.06f || t > th.shotIn + 0.06f) continue;
      const Vec3 off = pos - th.muzzle;
      const float along = glm::dot(off, th.barrel);
      if (along > 0 && glm::length(Flat(off - th.barrel * along)) < kRayHitRadius) danger += 12;
    }
    // A point is reached on the way; an object goal ends the flight's judgement (the next
    // one, in the air, takes over).
    if (arrival >= 0 && goal.id != kPointId) break;
  }
  // Where the flight ends: enemies whose shot comes soon and who see that place.
  const float tEnd = t;
  for (const Threat& th : room_.threats) {
    if (std::find(cut.begin(), cut.end(), th.enemy) != cut.end()) continue;
    if (th.spareNear && glm::length(Flat(pos - th.muzzle)) < room_.cancelRadius) continue;
    if (!grid_.LineClear(Flat(th.muzzle), Flat(pos))) continue;
    const float left = th.shotIn - tEnd;
    danger += left < 0.4f ? 6.0f : left < 1.5f ? 2.0f : 0.5f;
    if (th.ray) danger += 1.0f;  // a sniper's sight line: no dodging once it fires
  }
  FlightScore out;
  out.reaches = arrival >= 0;
  float progress = 0;
  if (!out.reaches) {
    const float travel = grid_.empty() ? RoomGrid::kUnreachable : grid_.At(field_, Flat(pos));
    progress = travel < RoomGrid::kUnreachable ? travel : 50.0f + glm::length(pos - goal.at);
  }
  // Towards a point, the flight after arriving counts too: a leap that comes to rest
  // soon after is the better one.
  const float flight =
      out.reaches ? arrival + (goal.id == kPointId ? 0.5f * (tEnd - arrival) : 0.0f) : tEnd;
  out.score = progress + 2.0f * flight + 3.0f * danger - 8.0f * static_cast<float>(kills) -
              1.5f * static_cast<float>(cuts) - (out.reaches ? 4.0f : 0.0f) +
              (stopped && tEnd < 0.1f ? 6.0f : 0.0f);
  return out;
}

std::optional<LeapPlan> Autoplayer::PlanLeap(Player& p, Vec3 from, Vec3 target, float reach) {
  BaseLevel* level = CurrentLevel();
  if (Stage* stage = level ? level->CurrentStage.Get() : nullptr; stage && stage_.Get() != stage)
    EnterStage(*stage, from.z);
  ReadRoom(p);
  const Goal goal{.at = target, .id = kPointId, .reach = reach};
  fieldId_ = kPointId;
  fieldAt_ = Flat(target);
  field_ = grid_.DistancesFrom(fieldAt_);
  return Plan(p, from, goal, false, true);
}

std::optional<LeapPlan> Autoplayer::Plan(Player& p, Vec3 from, const Goal& goal, bool airborne,
                                         bool fine) {
  const HoverJump& aim = p.Aim();
  const CameraControll* cam = CameraControll::Singleton.Get();
  const bool grounded = p.PlayerPhysics().CheckGroundContact();
  const bool standing = grounded && p.PlayerPhysics().GetContacts().Down;
  Vec3 normal(0);
  const Vec3* touched = nullptr;
  if (ContactPhysics* relay = p.PlayerPhysics().GetContactPhysics())
    if (relay->Collision && !relay->Collision->contacts.empty()) {
      normal = relay->Collision->contacts.front().normal;
      touched = &normal;
    }
  const Vec3 g = engine::Physics::gravity();
  const Vec2 press{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
  const engine::LayerMask chordMask = engine::Layers::Bit(engine::kLayerEnemy) |
                                      engine::Layers::Bit(engine::kLayerMap) |
                                      engine::Layers::Bit(engine::kLayerBorder);
  // When a goal resists, the fan is turned by a random part of a step.
  const float offset =
      goalLeaps_ > 3 ? std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) : 0.0f;

  std::optional<LeapPlan> best;
  if (airborne) {
    // Letting the flight go on is a choice too; it is kept unless a leap is clearly better.
    const engine::Component* target = p.JumpEnemyTarget();
    LeapPlan coast;
    coast.coast = true;
    coast.score = ScoreFlight(from, p.PlayerPhysics().GetVelocity(), target ? IdOf(target) : 0,
                              p.JumpingInEnemy, goal)
                      .score -
                  1.5f;
    best = coast;
  }
  // A single planned leap at a point may look at a finer fan than play does.
  const int angles = fine ? 3 * kAngles : kAngles;
  const std::vector<float> lengths =
      fine ? std::vector<float>{1, 30, 60, 90, 120, 150, 185, 220}
           : std::vector<float>(std::begin(kDragLengths), std::end(kDragLengths));
  for (int i = 0; i < angles; ++i) {
    const float angle =
        (static_cast<float>(i) + offset) * (2.0f * engine::kPi / static_cast<float>(angles));
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    for (float length : lengths) {
      const Vec2 drag = dir * length;  // press point minus pointer
      const Vec2 extended = drag + dir * aim.MinForce();
      const Vec3 v = cam ? cam->TransformFromCameraToWorld(extended)
                         : -engine::Right() * extended.x - engine::Up() * extended.y;
      const Vec3 force = aim.ForceFromWorldDrag(v, touched);
      if (glm::length(force) < 1e-3f) continue;
      // The aim's own test of the direction against the floor the ninja stands on.
      if (grounded && standing && glm::dot(engine::Normalized(force), engine::Up()) < -1.0f)
        continue;
      bool triedHere = false;
      for (const FailedLeap& f : failed_)
        triedHere = triedHere ||
                    (glm::length(f.from - from) < 0.3f &&
                     glm::dot(engine::Normalized(f.velocity), engine::Normalized(force)) > 0.95f);
      if (triedHere) continue;

      // The preview's chord, as the aim tests it at the release: an enemy on it makes the
      // leap an assisted one.
      Vec3 first = from + Vec3(0, -HoverJump::kPathDrop, 0), last = first, u = force;
      for (int k = 1; k < HoverJump::kPathPoints; ++k) {
        u += g * HoverJump::kPathTimeStep;
        last += u * HoverJump::kPathTimeStep;
      }
      uint64_t assistedOn = 0;
      for (const Target& e : room_.enemies) {
        if (SegmentDistance(first, last, e.centre) > glm::length(e.extents) + 0.3f) continue;
        engine::RaycastHit hit;
        if (engine::Physics::Linecast(first, last, hit, chordMask))
          if (engine::SceneObject* o = hit.gameObject())
            if (engine::Component* en = EnemyOf(*o)) assistedOn = IdOf(en);
        break;
      }
      const Vec3 launch = assistedOn ? force * p.jumpInEnemyVelocityMultiplier : force;
      const FlightScore fs = ScoreFlight(from, launch, assistedOn, assistedOn != 0, goal);
      const float score = fs.score - (assistedOn ? 2.0f : 0.0f);
      if (!best || score < best->score) {
        LeapPlan plan;
        plan.press = press;
        plan.release = press - drag;
        plan.velocity = force;
        plan.score = score;
        plan.reaches = fs.reaches;
        best = plan;
      }
    }
  }
  return best;
}

void Autoplayer::Queue(int64_t frame) {
  switch (step_) {
    case Step::Aiming:
      if (frame == stepFrame_ + 1) {
        Input::QueuePointer(engine::InputPointerAction::Move, plan_.release);
      } else if (frame >= stepFrame_ + 2) {
        Input::QueuePointer(engine::InputPointerAction::Up, plan_.release);
        step_ = Step::Idle;
        lastLeapFrame_ = frame;
        ++leaps_;
      }
      return;
    case Step::Tapped:
      Input::QueuePointer(engine::InputPointerAction::Up, tapAt_);
      step_ = Step::Idle;
      return;
    case Step::Idle:
      break;
  }
  GameHandler* gh = GameHandler::Singleton().Get();
  Player* p = gh ? gh->Player.Get() : nullptr;
  const bool playing = p && !p->IsDead() && !Pause::IsPause() &&
                       !p->StateController().PlayerControll() &&
                       p->gameObject().activeInHierarchy();
  // Panels are looked for every few frames, and only while the ninja is not in play (a
  // panel pauses the game or takes the ninja out of the player's hands).
  if (!playing || frame - lastPanelLook_ >= 10 * kPanelLookEvery) {
    if (frame - lastPanelLook_ >= kPanelLookEvery) {
      lastPanelLook_ = frame;
      if (AnswerPanels(frame)) return;
    }
  }
  if (!playing) return;
  const int64_t since = frame - lastLeapFrame_;
  if (since < kLeapCooldown) return;
  const bool resting =
      p->PlayerPhysics().CheckContact() || glm::length(p->PlayerPhysics().GetVelocity()) < 0.5f;
  bool airborne = false;
  if (!resting) {
    if (since < kFirstJudgement || frame - lastJudged_ < kJudgeEvery) return;
    airborne = true;
  }
  lastJudged_ = frame;
  ReadRoom(*p);
  Goal goal;
  if (!ChooseGoal(*p, goal)) return;
  if (goal.id != goalId_) {
    goalId_ = goal.id;
    goalLeaps_ = 0;
  }
  const Vec3 at = p->transform().position();
  // A leap that left the ninja where it was is not tried again from here.
  if (resting && leaps_ > 0 && glm::length(at - lastLeapFrom_) < 0.2f)
    failed_.push_back({lastLeapFrom_, plan_.velocity});
  if (fieldId_ != goal.id || field_.empty() || glm::length(Flat(goal.at) - fieldAt_) > 1.5f) {
    fieldId_ = goal.id;
    fieldAt_ = Flat(goal.at);
    field_ = grid_.DistancesFrom(fieldAt_);
  }
  std::optional<LeapPlan> plan = Plan(*p, at, goal, airborne);
  if (!plan || plan->coast) return;
  if (++goalLeaps_ > (goal.id == kExitId ? 1 << 20 : kLeapsPerEnemy)) {
    // A chest or an enemy that resists too long is left alone (never the boss).
    BaseLevel* level = CurrentLevel();
    engine::SceneObject* boss = level ? level->Boss.Get() : nullptr;
    const bool isBoss = boss && boss->GetComponent<Game::Enemy::Enemy>() &&
                        IdOf(boss->GetComponent<Game::Enemy::Enemy>()) == goal.id;
    if (!isBoss) givenUp_.push_back(goal.id);
  } else if (goalLeaps_ > kLeapsPerChest &&
             std::any_of(room_.chests.begin(), room_.chests.end(),
                         [&](const Target& c) { return c.id == goal.id; })) {
    givenUp_.push_back(goal.id);
  }
  plan_ = *plan;
  lastLeapFrom_ = at;
  Input::QueuePointer(engine::InputPointerAction::Down, plan_.press);
  step_ = Step::Aiming;
  stepFrame_ = frame;
}

}  // namespace Runner
