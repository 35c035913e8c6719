#pragma once
// Particle effects: an emitter with a shape, a rate and bursts, particles with a random
// start lifetime, speed, size and colour, gravity, and colour and size over lifetime.
// Enough for dust, blood, shatter, sparks and hearts. Particles are simulated in
// LateUpdate with the scaled frame time (or unscaled with useUnscaledTime) and drawn as
// camera-facing quads.

#include <random>
#include <vector>

#include "engine/render/renderer.h"

namespace engine {

struct MinMax {
  float min = 1, max = 1;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float lo, float hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
  float time = 0;  // seconds after Play
  int count = 10;
  int cycles = 1;
  float interval = 0.01f;
};

enum class ParticleShape { Sphere, Hemisphere, Cone, Box, Point };
enum class SimulationSpace { Local, World };
enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct Particle {
  Vec3 position{0};  // in the simulation space
  Vec3 velocity{0};
  Color color;
  Color startColor;
  float size = 1;
  float startSize = 1;
  float rotation = 0;  // degrees around the view axis
  float age = 0;
  float lifetime = 1;
};

class ParticleSystem : public Renderer {
 public:
  struct MainModule {
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    MinMax startLifetime{1.0f};
    MinMax startSpeed{5.0f};
    MinMax startSize{0.2f};
    MinMax startRotation{0.0f};
    Color startColor;
    Color startColor2;  // each particle picks a colour between startColor and this
    bool randomColor = false;
    float gravityModifier = 0;
    float drag = 0;  // per second, proportional to the velocity
    int maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::World;
    bool useUnscaledTime = false;
  } main;
  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10;
    std::vector<ParticleBurst> bursts;
  } emission;
  struct ShapeModule {
    ParticleShape shape = ParticleShape::Cone;
    float radius = 0.5f;
    float angle = 25;  // cone half angle, degrees; emission along the object's +z
    Vec3 boxSize{1};
  } shape;
  struct ColorOverLifetime {
    bool enabled = false;
    Color start{1, 1, 1, 1};  // multiplies the start colour
    Color end{1, 1, 1, 0};
  } colorOverLifetime;
  struct SizeOverLifetime {
    bool enabled = false;
    float start = 1;  // multiplies the start size
    float end = 0;
  } sizeOverLifetime;

  // Starts (or resumes) emitting; restarts the duration when stopped. With children,
  // every particle system below this object does the same.
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  void Pause(bool withChildren = true);
  void Clear(bool withChildren = true);
  // Emits `count` particles at once, playing or not.
  void Emit(int count);
  // Advances the simulation by `seconds` (as if that time had passed).
  void Simulate(float seconds);

  // Playing: started and not stopped; a non-looping system stops playing once its
  // duration is over and its last particle has died.
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return paused_; }
  bool isEmitting() const;
  bool isStopped() const { return !playing_ && !paused_ && particles_.empty(); }
  bool IsAlive() const { return isPlaying() || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }

  void Start() override;
  void LateUpdate() override;
  Bounds bounds() const override;
  void Collect(const Camera& camera, DrawList& out) override;

 protected:
  const Material* defaultMaterial() const override;

 private:
  void Step(float dt);
  void SpawnOne();
  Vec3 ToWorld(const Vec3& p) const;
  float Rand(float lo, float hi);
  float Rand(const MinMax& m) { return Rand(m.min, m.max); }

  // Particles draw from their own generator, so effects never shift the game's random
  // sequence.
  std::mt19937 rng_;

  std::vector<Particle> particles_;
  std::vector<int> burstCyclesDone_;
  Mesh mesh_;
  float time_ = 0;
  double rateClock_ = 0;  // seconds of rate emission since Play
  int64_t rateEmitted_ = 0;
  bool playing_ = false;
  bool paused_ = false;
  bool startedOnce_ = false;
};

}  // namespace engine
