/*
 * Simulates particles on the CPU and turns them into quads facing the camera. Play and Stop only
 * switch state; the work happens in Step, reached each frame through LateUpdate or directly
 * through Simulate. Step first ages, moves and removes particles, then, while the system plays,
 * spawns new ones from bursts and the steady rate. Positions stay in the simulation space and are
 * converted to world space when the bounds or the quads are built.
 */
#include "engine/render/particle_system.h"

#include <atomic>

#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"

namespace engine {
namespace {
constexpr float kGravity = 9.81f;
// Each system takes its seed from here when it first plays or emits. The start value is fixed, so
// systems started in the same order get the same seeds on every run.
std::atomic<uint32_t> g_nextSeed{0x9e3779b9u};

// Built on first use and then shared by the systems that need it; callers must not delete it.
const Material* DefaultParticleMaterial() {
  static Material m("Default-Particle", ShaderKind::Particle);
  return &m;
}

template <class Fn>
void ForSelfAndChildren(ParticleSystem& self, bool withChildren, Fn fn) {
  if (!withChildren) {
    fn(self);
    return;
  }
  // self gets no call of its own on this path, as fn would run twice on it if the list holds it
  // too.
  for (ParticleSystem* ps : self.gameObject().GetComponentsInChildren<ParticleSystem>(true))
    fn(*ps);
}
}  // namespace

float ParticleSystem::Rand(float lo, float hi) {
  // The distribution requires its lower bound first, so a reversed range such as (5, 2) is drawn
  // as (2, 5). Equal bounds return without using up a random number.
  std::uniform_real_distribution<float> d(std::min(lo, hi), std::max(lo, hi));
  return lo == hi ? lo : d(rng_);
}

void ParticleSystem::Play(bool withChildren) {
  ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) {
    if (!ps.startedOnce_) {
      ps.rng_.seed(g_nextSeed.fetch_add(0x6d2b79f5u));
      ps.startedOnce_ = true;
    }
    // Resuming keeps the clock and burst counts where they were. Only a stopped system starts from
    // zero below, and calling Play on a running one changes nothing.
    if (ps.paused_) {
      ps.paused_ = false;
      ps.playing_ = true;
      return;
    }
    if (!ps.playing_) {
      ps.time_ = 0;
      ps.rateClock_ = 0;
      ps.rateEmitted_ = 0;
      ps.burstCyclesDone_.assign(ps.emission.bursts.size(), 0);
    }
    ps.playing_ = true;
  });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
  ForSelfAndChildren(*this, withChildren, [behavior](ParticleSystem& ps) {
    ps.playing_ = false;
    // Dropping the pause as well lets the remaining particles go on moving and die out, since
    // LateUpdate skips paused systems.
    ps.paused_ = false;
    if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps.particles_.clear();
  });
}

void ParticleSystem::Pause(bool withChildren) {
  ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) {
    if (ps.playing_) ps.paused_ = true;
  });
}

void ParticleSystem::Clear(bool withChildren) {
  ForSelfAndChildren(*this, withChildren, [](ParticleSystem& ps) { ps.particles_.clear(); });
}

bool ParticleSystem::isEmitting() const {
  return isPlaying() && emission.enabled && (main.loop || time_ < main.duration);
}

void ParticleSystem::Emit(int count) {
  if (!startedOnce_) {
    rng_.seed(g_nextSeed.fetch_add(0x6d2b79f5u));
    startedOnce_ = true;
  }
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::Simulate(float seconds) {
  const float step = 1.0f / 60.0f;
  // Whole steps of 1/60 s, then the rest: 0.04 s runs as two full steps and one of about 0.0067 s.
  // The threshold keeps a rounding remainder from adding a step. paused_ is not consulted, so a
  // paused system advances too.
  while (seconds > 1e-6f) {
    float dt = std::min(step, seconds);
    Step(dt);
    seconds -= dt;
  }
}

void ParticleSystem::Start() {
  // A system played and stopped by hand before Start stays stopped, because startedOnce_ is
  // already set.
  if (main.playOnAwake && !startedOnce_) Play(false);
}

void ParticleSystem::LateUpdate() {
  if (paused_) return;
  Step(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

Vec3 ParticleSystem::ToWorld(const Vec3& p) const {
  return main.simulationSpace == SimulationSpace::World ? p : transform().TransformPoint(p);
}

void ParticleSystem::SpawnOne() {
  // A full system drops the new particle rather than replacing an old one.
  if (static_cast<int>(particles_.size()) >= main.maxParticles) return;
  Vec3 pos(0), dir(0, 0, 1);
  switch (shape.shape) {
    case ParticleShape::Point:
      break;
    case ParticleShape::Sphere:
    case ParticleShape::Hemisphere: {
      // An even z together with an even angle spreads directions evenly over the sphere. The cube
      // root below then fills the volume evenly: a draw of 0.125 gives half the radius, which
      // encloses an eighth of the volume.
      float z = Rand(shape.shape == ParticleShape::Sphere ? -1.0f : 0.0f, 1.0f);
      float a = Rand(0, 2 * kPi);
      float r = std::sqrt(std::max(0.0f, 1 - z * z));
      dir = Vec3(r * std::cos(a), r * std::sin(a), z);
      pos = dir * (shape.radius * std::cbrt(Rand(0, 1)));
      break;
    }
    case ParticleShape::Cone: {
      float a = Rand(0, 2 * kPi);
      // The square root spreads points evenly over the disc. The same rr scales the tilt, so a
      // particle at the centre flies straight and one at the rim leans by the full angle. The
      // clamp to 89 degrees keeps the tangent finite.
      float rr = std::sqrt(Rand(0, 1));
      pos = Vec3(std::cos(a), std::sin(a), 0) * (shape.radius * rr);
      float spread = std::tan(std::clamp(shape.angle, 0.0f, 89.0f) * kDeg2Rad) * rr;
      dir = Normalized(Vec3(std::cos(a) * spread, std::sin(a) * spread, 1));
      break;
    }
    case ParticleShape::Box:
      pos = Vec3(Rand(-0.5f, 0.5f), Rand(-0.5f, 0.5f), Rand(-0.5f, 0.5f)) * shape.boxSize;
      dir = Vec3(0, 0, 1);
      break;
  }
  Particle p;
  float speed = Rand(main.startSpeed);
  if (main.simulationSpace == SimulationSpace::World) {
    p.position = transform().TransformPoint(pos);
    p.velocity = transform().TransformDirection(dir) * speed;
  } else {
    p.position = pos;
    p.velocity = dir * speed;
  }
  p.startColor =
      main.randomColor ? Lerp(main.startColor, main.startColor2, Rand(0, 1)) : main.startColor;
  p.color = p.startColor;
  p.startSize = p.size = Rand(main.startSize);
  p.rotation = Rand(main.startRotation);
  // Step divides the age by the lifetime, so it must stay above zero.
  p.lifetime = std::max(Rand(main.startLifetime), 1e-3f);
  particles_.push_back(p);
}

void ParticleSystem::Step(float dt) {
  if (dt < 0) dt = 0;
  // Age and move what exists.
  Vec3 gravity(0, -kGravity * main.gravityModifier, 0);
  // Local particles are stored in the object's axes, so world down is turned into them; otherwise
  // they would fall sideways under a tilted object.
  if (main.simulationSpace == SimulationSpace::Local)
    gravity = transform().InverseTransformDirection(gravity);
  // Survivors are packed towards the front in their old order; keep never passes i, so no unread
  // particle is overwritten.
  size_t keep = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += gravity * dt;
    // Without the floor at 0, strong drag would reverse the motion: drag 90 over 1/30 s gives a
    // factor of -2.
    if (main.drag > 0) p.velocity *= std::max(0.0f, 1 - main.drag * dt);
    p.position += p.velocity * dt;
    float t = p.age / p.lifetime;
    // Colour and size restart from their initial values each step, so the fades do not compound.
    p.color = p.startColor;
    if (colorOverLifetime.enabled) {
      Color k = Lerp(colorOverLifetime.start, colorOverLifetime.end, t);
      p.color = {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
    }
    p.size = p.startSize * (sizeOverLifetime.enabled
                                ? LerpUnclamped(sizeOverLifetime.start, sizeOverLifetime.end, t)
                                : 1.0f);
    particles_[keep++] = p;
  }
  particles_.resize(keep);

  // A stopped system gets this far, so its particles still age, but its clock and emission stand
  // still.
  if (!playing_) return;
  float before = time_;
  time_ += dt;
  if (emission.enabled) {
    // Bursts due in (before, time_], cycles and all.
    if (burstCyclesDone_.size() != emission.bursts.size())
      burstCyclesDone_.assign(emission.bursts.size(), 0);
    for (size_t b = 0; b < emission.bursts.size(); ++b) {
      const auto& burst = emission.bursts[b];
      // Catches up on every cycle a long step has passed. With time 0, interval 0.01 and three
      // cycles, a first step of 1/60 s fires the cycles at 0 and 0.01 and leaves the one at 0.02
      // for later.
      while (burstCyclesDone_[b] < burst.cycles &&
             burst.time + static_cast<float>(burstCyclesDone_[b]) * burst.interval <=
                 time_ + 1e-6f) {
        for (int i = 0; i < burst.count; ++i) SpawnOne();
        ++burstCyclesDone_[b];
      }
    }
    // Without looping, only the part of the step before the end of the duration counts towards the
    // rate.
    float emitUntil = main.loop ? time_ : std::min(time_, main.duration);
    float span = std::max(0.0f, emitUntil - before);
    // Counted from the start, so frame sizes never change how many are emitted.
    rateClock_ += static_cast<double>(span);
    auto due = static_cast<int64_t>(
        std::floor(rateClock_ * static_cast<double>(emission.rateOverTime) + 1e-6));
    // If the rate was lowered, the count drops with it: 50 emitted after 5 s at 10 per second
    // becomes 10 at a rate of 2, and the next particle comes at 5.5 s instead of after a long gap.
    if (due < rateEmitted_) rateEmitted_ = due;
    // The count advances even when SpawnOne refuses at the limit, so no backlog builds up.
    for (; rateEmitted_ < due; ++rateEmitted_) SpawnOne();
  }
  if (main.loop && time_ >= main.duration && main.duration > 0) {
    // Keeps the overshoot, so 1.01 s with a duration of 1 continues at 0.01. Bursts are armed
    // again, while rateClock_ runs on across loops.
    time_ = std::fmod(time_, main.duration);
    burstCyclesDone_.assign(emission.bursts.size(), 0);
  } else if (!main.loop && time_ >= main.duration && particles_.empty()) {
    playing_ = false;
  }
}

const Material* ParticleSystem::defaultMaterial() const { return DefaultParticleMaterial(); }

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return Renderer::bounds();
  Vec3 lo = ToWorld(particles_[0].position), hi = lo;
  float pad = 0;
  for (const auto& p : particles_) {
    Vec3 w = ToWorld(p.position);
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
    // A quad's corner lies about 0.71 times its size from the centre, so padding by the full size
    // covers any rotation.
    pad = std::max(pad, p.size);
  }
  return {(lo + hi) * 0.5f, (hi - lo) * 0.5f + Vec3(pad)};
}

void ParticleSystem::Collect(const Camera& camera, DrawList& out) {
  if (particles_.empty()) return;
  const Transform& cam = camera.transform();
  Vec3 right = cam.right(), up = cam.up(), back = -cam.forward();
  // mesh_ is refilled for each camera and the draw list only points to it, so the items must be
  // drawn before the next Collect, as RenderFrame does.
  mesh_.vertices.clear();
  mesh_.indices.clear();
  for (const auto& p : particles_) {
    Vec3 c = ToWorld(p.position);
    float s = p.size * 0.5f;
    float rad = p.rotation * kDeg2Rad;
    // Turns the camera's axes by the particle's rotation and scales them to half its size, so the
    // corners are c ± r ± u.
    Vec3 r = (right * std::cos(rad) + up * std::sin(rad)) * s;
    Vec3 u = (up * std::cos(rad) - right * std::sin(rad)) * s;
    auto base = static_cast<uint32_t>(mesh_.vertices.size());
    mesh_.vertices.push_back({c - r - u, back, {0, 0}, p.color});
    mesh_.vertices.push_back({c + r - u, back, {1, 0}, p.color});
    mesh_.vertices.push_back({c + r + u, back, {1, 1}, p.color});
    mesh_.vertices.push_back({c - r + u, back, {0, 1}, p.color});
    mesh_.indices.insert(mesh_.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  // The new version makes the renderer upload the vertices again. They are already in world space,
  // hence the identity model matrix.
  mesh_.MarkChanged();
  out.Add({.mesh = &mesh_,
           .model = Mat4(1),
           .material = drawMaterial(0),
           .sortingOrder = sortingOrder,
           .twoSided = true});
}

}  // namespace engine
