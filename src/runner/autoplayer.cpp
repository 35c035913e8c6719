#include "src/runner/autoplayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/physics/physics_world.h"
#include "engine/platform/input.h"
#include "engine/scene/layers.h"
#include "engine/scene/scene_object.h"
#include "engine/scene/world.h"
#include "src/economy/hearts.h"
#include "src/economy/player_profile.h"
#include "src/economy/wood_chest.h"
#include "src/enemies/enemy/enemy.h"
#include "src/game/base_level.h"
#include "src/game/game_events.h"
#include "src/game/game_handler.h"
#include "src/game/stage.h"
#include "src/player/contact_physics.h"
#include "src/player/player.h"
#include "src/player/player_hooks.h"
#include "src/presentation/camera_controll.h"
#include "src/runner/controls.h"

namespace Runner {

using engine::Input;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr int kAngles = 36;
constexpr float kDragLengths[] = {1.0f, 110.0f, 220.0f};  // screen pixels beyond the minimum
constexpr float kFlightStep = 0.05f;                      // seconds per predicted segment
constexpr int kFlightSteps = 36;
constexpr float kBodyRadius = 0.5f;
// Frames between a leap or a tap and the next decision.
constexpr int64_t kLeapCooldown = 20;
constexpr int64_t kTapCooldown = 24;
// A flight that has lasted this long may be corrected with a leap in the air.
constexpr int64_t kMaxFlightFrames = 150;
// Leaps spent on one target (other than the exit) before it is left alone.
constexpr int kLeapsPerTarget = 6;
constexpr uint64_t kExitId = 1;

uint64_t IdOf(const engine::Object* o) {
  const engine::Handle h = o->handle();
  return (uint64_t{h.generation} << 32) | h.index;
}

float SegmentDistance(Vec3 a, Vec3 b, Vec3 p) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(a + ab * t - p);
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
    // The failure panel: skip the stage for a video, or lose.
    {"SkipLevelButton", PanelAnswer::When::AdsSucceed},
    {"ClosePanelButton", PanelAnswer::When::Always},
    // The new-skin panel: keep the skin for a video, or lose it.
    {"KeepItButton", PanelAnswer::When::AdsSucceed},
    {"loseItButton", PanelAnswer::When::Always},
    // The chest room: open chests while keys last, then leave.
    {"IronChest", PanelAnswer::When::HasKeys, true},
    {"closePanelButton", PanelAnswer::When::NoKeys},
    // The menu.
    {"Play", PanelAnswer::When::Always},
};

// The navigation grid: cell size, and how far it reaches either side of the stage.
constexpr float kCell = 0.5f;
constexpr float kGridHalfWidth = 40.0f;
constexpr float kUnreachable = 1e6f;

// What stops a flight: the level geometry, and glass and doors, which a leap does not
// always break through.
engine::LayerMask WallMask() {
  return engine::Layers::Bit(engine::kLayerMap) | engine::Layers::Bit(engine::kLayerBorder) |
         engine::Layers::Bit(engine::kLayerBreakable);
}

}  // namespace

void NavGrid::Build(Vec3 centre, Vec2 height) {
  origin_ = {centre.x - kGridHalfWidth, centre.y + height.x - kCell};
  width_ = static_cast<int>(2 * kGridHalfWidth / kCell);
  height_ = static_cast<int>((height.y - height.x) / kCell) + 3;
  cells_.assign(static_cast<size_t>(width_ * height_), 0);
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x) {
      const Vec3 p{origin_.x + (x + 0.5f) * kCell, origin_.y + (y + 0.5f) * kCell, centre.z};
      cells_[static_cast<size_t>(y * width_ + x)] = engine::Physics::CheckSphere(p, 0.4f, WallMask()) ? 0 : 1;
    }
}

int NavGrid::Cell(Vec3 p) const {
  const int x = static_cast<int>(std::floor((p.x - origin_.x) / kCell));
  const int y = static_cast<int>(std::floor((p.y - origin_.y) / kCell));
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return -1;
  return y * width_ + x;
}

std::vector<float> NavGrid::DistancesFrom(Vec3 target) const {
  std::vector<float> dist(cells_.size(), kUnreachable);
  const int start = Cell(target);
  if (start < 0) return dist;
  // Dijkstra over eight neighbours; the grid is small enough for a plain binary heap.
  using Entry = std::pair<float, int>;
  std::vector<Entry> heap{{0.0f, start}};
  dist[static_cast<size_t>(start)] = 0;
  auto greater = [](const Entry& a, const Entry& b) { return a.first > b.first; };
  while (!heap.empty()) {
    std::pop_heap(heap.begin(), heap.end(), greater);
    const auto [d, c] = heap.back();
    heap.pop_back();
    if (d > dist[static_cast<size_t>(c)]) continue;
    const int cx = c % width_, cy = c / width_;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = cx + dx, ny = cy + dy;
        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
        const int n = ny * width_ + nx;
        if (!cells_[static_cast<size_t>(n)]) continue;
        const float nd = d + kCell * ((dx != 0 && dy != 0) ? 1.4142f : 1.0f);
        if (nd < dist[static_cast<size_t>(n)]) {
          dist[static_cast<size_t>(n)] = nd;
          heap.emplace_back(nd, n);
          std::push_heap(heap.begin(), heap.end(), greater);
        }
      }
  }
  return dist;
}

float NavGrid::At(const std::vector<float>& field, Vec3 p) const {
  const int c = Cell(p);
  if (c < 0 || field.empty()) return kUnreachable;
  // A point pressed against a wall may sit in a blocked cell: take the best neighbour.
  float best = field[static_cast<size_t>(c)];
  const int cx = c % width_, cy = c / width_;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = cx + dx, ny = cy + dy;
      if (nx < 0 || ny < 0 || nx >= width_ || ny >= height_) continue;
      best = std::min(best, field[static_cast<size_t>(ny * width_ + nx)] + kCell);
    }
  return best;
}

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
  const int keys = PlayerProfile{}.KeysCount();
  for (const PanelAnswer& a : kAnswers) {
    using W = PanelAnswer::When;
    if ((a.when == W::AdsSucceed && !options_.adsSucceed) || (a.when == W::HasKeys && keys == 0) ||
        (a.when == W::NoKeys && keys > 0))
      continue;
    if (auto at = a.prefix ? ControlCentreWithPrefix(a.control) : ControlCentre(a.control)) {
      Tap(*at, frame);
      return true;
    }
  }
  return false;
}

bool Autoplayer::ReadyToLeap(Player& p, int64_t frame) const {
  if (p.IsDead() || Pause::IsPause() || p.StateController().PlayerControll()) return false;
  if (!p.gameObject().activeInHierarchy()) return false;
  const int64_t since = frame - lastLeapFrame_;
  if (since < kLeapCooldown) return false;
  const bool resting = p.PlayerPhysics().CheckContact() || glm::length(p.PlayerPhysics().GetVelocity()) < 0.5f;
  return resting || since > kMaxFlightFrames;
}

bool Autoplayer::ChooseTarget(Player& p, Vec3& target, float& reach, uint64_t& id) {
  BaseLevel* level = CurrentLevel();
  Stage* stage = level ? level->CurrentStage.Get() : nullptr;
  if (!stage || stage->IsCompleted() || !stage->endElevator) return false;
  if (stage_.Get() != stage) {
    stage_ = stage;
    grid_.Build(stage->transform().position(), stage->GetHeight());
    failed_.clear();
    fieldId_ = 0;
    givenUp_.clear();
    targetId_ = 0;
    targetLeaps_ = 0;
  }
  const Vec3 at = p.transform().position();
  float best = std::numeric_limits<float>::max();
  auto consider = [&](const engine::Object* o, Vec3 pos, float r, float bias) {
    const uint64_t key = IdOf(o);
    if (std::find(givenUp_.begin(), givenUp_.end(), key) != givenUp_.end()) return;
    const float d = glm::length(pos - at) + bias;
    if (d < best) {
      best = d;
      target = pos;
      reach = r;
      id = key;
    }
  };
  // Enemies first: a stage is safe only once they are down.
  std::vector<engine::Ref<engine::Component>> enemies = ThePlayerHooks().enemies.GetArray();
  if (engine::SceneObject* boss = level->Boss.Get())
    if (auto* e = boss->GetComponent<Game::Enemy::Enemy>()) enemies.emplace_back(e);
  for (const auto& r : enemies) {
    auto* e = dynamic_cast<Game::Enemy::Enemy*>(r.Get());
    if (!e || e->IsDead || !e->gameObject().activeInHierarchy()) continue;
    consider(e, e->transform().position() + Vec3(0, 0.8f, 0), 1.0f, 0);
  }
  if (best < std::numeric_limits<float>::max()) return true;
  // Then a heart when hurt, then the chests: one of them holds the key.
  if (p.Health() < p.MaxHealth)
    for (auto* h : engine::FindObjectsOfType<HeartPickup>()) consider(h, h->transform().position(), 0.8f, 0);
  for (const auto& r : stage->Chests) {
    auto* c = dynamic_cast<Game::Chests::WoodChest*>(r.Get());
    if (!c || c->IsBroken() || c->IsOpened || !c->gameObject().activeInHierarchy()) continue;
    consider(c, c->GetCenter(), 0.9f, 0);
  }
  if (best < std::numeric_limits<float>::max()) return true;
  target = stage->endElevator->transform().position();
  reach = Stage::kCompletionDistance - 0.6f;
  id = kExitId;
  return true;
}

std::optional<LeapPlan> Autoplayer::PlanLeap(Player& p, Vec3 from, Vec3 target, float reach) {
  const HoverJump& aim = p.Aim();
  const CameraControll* cam = CameraControll::Singleton.Get();
  const bool grounded = p.PlayerPhysics().CheckGroundContact();
  Vec3 normal(0);
  const Vec3* touched = nullptr;
  if (ContactPhysics* relay = p.PlayerPhysics().GetContactPhysics())
    if (relay->Collision && !relay->Collision->contacts.empty()) {
      normal = relay->Collision->contacts.front().normal;
      touched = &normal;
    }
  const engine::LayerMask walls = WallMask();
  const Vec3 g = engine::Physics::gravity();
  const Vec2 press{engine::Screen::width() * 0.5f, engine::Screen::height() * 0.5f};
  // When a target resists, the fan is turned by a random part of a step.
  const float offset =
      targetLeaps_ > 2 ? std::uniform_real_distribution<float>(0.0f, 1.0f)(rng_) : 0.0f;

  std::optional<LeapPlan> best;
  for (int i = 0; i < kAngles; ++i) {
    const float angle = (static_cast<float>(i) + offset) * (2.0f * engine::kPi / kAngles);
    const Vec2 dir{std::cos(angle), std::sin(angle)};
    for (float length : kDragLengths) {
      const Vec2 drag = dir * length;  // press point minus pointer
      const Vec2 extended = drag + dir * aim.MinForce();
      const Vec3 v = cam ? cam->TransformFromCameraToWorld(extended)
                         : -engine::Right() * extended.x - engine::Up() * extended.y;
      const Vec3 force = aim.ForceFromWorldDrag(v, touched);
      if (glm::length(force) < 1e-3f) continue;
      if (grounded && !p.PlayerPhysics().CheckJumpInDirection(engine::Normalized(force))) continue;
      bool triedHere = false;
      for (const FailedLeap& f : failed_)
        triedHere = triedHere || (glm::length(f.from - from) < 0.3f &&
                                  glm::dot(engine::Normalized(f.velocity), engine::Normalized(force)) > 0.9f);
      if (triedHere) continue;

      Vec3 pos = from, vel = force;
      float nearest = glm::length(from - target), arrival = -1;
      for (int s = 1; s <= kFlightSteps; ++s) {
        Vec3 next = pos + vel * kFlightStep + g * (0.5f * kFlightStep * kFlightStep);
        vel += g * kFlightStep;
        // The body is as wide as its capsule: three rays, along its middle and its sides.
        const Vec3 heading = engine::Normalized(next - pos);
        const Vec3 side = Vec3(-heading.y, heading.x, 0) * (0.9f * kBodyRadius);
        const float len = glm::length(next - pos) + kBodyRadius;
        bool blocked = false;
        float hitAt = len;
        Vec3 normalAt(0);
        for (const Vec3& rail : {Vec3(0), side, -side}) {
          engine::RaycastHit hit;
          if (engine::Physics::Linecast(pos + rail, pos + rail + heading * len, hit, walls) && hit.distance < hitAt) {
            blocked = true;
            hitAt = hit.distance;
            normalAt = hit.normal;
          }
        }
        if (blocked) next = pos + heading * std::max(0.0f, hitAt - kBodyRadius) + normalAt * 0.05f;
        const float d = SegmentDistance(pos, next, target);
        nearest = std::min(nearest, d);
        if (arrival < 0 && d < reach) arrival = kFlightStep * static_cast<float>(s);
        pos = next;
        if (blocked) break;
      }
      LeapPlan plan;
      plan.press = press;
      plan.release = press - drag;
      plan.velocity = force;
      plan.reaches = arrival >= 0;
      const float travel = grid_.empty() ? kUnreachable : grid_.At(field_, pos);
      const float left = travel < kUnreachable ? travel : 50.0f + glm::length(pos - target);
      plan.score = plan.reaches ? arrival : 10.0f + left + 0.2f * nearest;
      if (!best || plan.score < best->score) best = plan;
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
  if (AnswerPanels(frame)) return;
  GameHandler* gh = GameHandler::Singleton().Get();
  Player* p = gh ? gh->Player.Get() : nullptr;
  if (!p || !ReadyToLeap(*p, frame)) return;
  Vec3 target(0);
  float reach = 1;
  uint64_t id = 0;
  if (!ChooseTarget(*p, target, reach, id)) return;
  if (id != targetId_) {
    targetId_ = id;
    targetLeaps_ = 0;
  }
  // A leap that left the ninja where it was is not tried again from here.
  const Vec3 at = p->transform().position();
  if (leaps_ > 0 && glm::length(at - lastLeapFrom_) < 0.2f) failed_.push_back({lastLeapFrom_, plan_.velocity});
  if (++targetLeaps_ > kLeapsPerTarget && id != kExitId) {
    givenUp_.push_back(id);
    return;
  }
  if (id != fieldId_ || field_.empty()) {
    fieldId_ = id;
    field_ = grid_.DistancesFrom(target);
  }
  std::optional<LeapPlan> plan = PlanLeap(*p, at, target, reach);
  if (!plan) return;
  plan_ = *plan;
  lastLeapFrom_ = at;
  Input::QueuePointer(engine::InputPointerAction::Down, plan_.press);
  step_ = Step::Aiming;
  stepFrame_ = frame;
}

}  // namespace Runner
