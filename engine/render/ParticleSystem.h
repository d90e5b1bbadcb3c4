// A CPU particle emitter and its billboard drawing. Simulated once per frame by the render system
// (scaled time), with its own generator seeded on every restart, so runs are deterministic.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/render/Renderer.h"

namespace morvane {

/// A value drawn uniformly between min and max (equal for a constant); in data {"min": a, "max": b}.
struct MinMax {
  float min = 0, max = 0;
  MinMax() = default;
  MinMax(float v) : min(v), max(v) {}
  MinMax(float lo, float hi) : min(lo), max(hi) {}
  float Draw(Random& r) const { return max > min ? r.Range(min, max) : min; }
  void Reflect(Reflector& r) {
    r.Field("min", min);
    r.Field("max", max);
  }
};

/// Where particles live once emitted: moving with the node, or left in the world.
enum class ParticleSimulationSpace { Local, World };
MORVANE_ENUM_NAMES(ParticleSimulationSpace, "Local", "World")

/// Which scale of the node applies: the world scale, the node's own, or only to the shape.
enum class ParticleScalingMode { Hierarchy, Local, Shape };
MORVANE_ENUM_NAMES(ParticleScalingMode, "Hierarchy", "Local", "Shape")

enum class ParticleShapeType { Cone, Sphere, Hemisphere, Box, Circle, Edge };
MORVANE_ENUM_NAMES(ParticleShapeType, "Cone", "Sphere", "Hemisphere", "Box", "Circle", "Edge")

enum class ParticleRenderMode { Billboard, StretchedBillboard, HorizontalBillboard };
MORVANE_ENUM_NAMES(ParticleRenderMode, "Billboard", "StretchedBillboard", "HorizontalBillboard")

enum class ParticleStopBehavior { StopEmitting, StopEmittingAndClear };

struct ParticleMain {
  /// Length of one emission cycle in seconds.
  float duration = 5.0f;
  bool loop = true;
  float startDelay = 0;
  MinMax startLifetime{5.0f};
  MinMax startSpeed{5.0f};
  MinMax startSize{1.0f};
  /// Billboard rotation in degrees.
  MinMax startRotation{0.0f};
  Rgba startColor{1, 1, 1, 1};
  /// Multiplies the world's gravity (9.81 down).
  float gravityModifier = 0;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  ParticleScalingMode scalingMode = ParticleScalingMode::Local;
  int maxParticles = 1000;
  /// Starts (from the beginning) whenever the node becomes active.
  bool playOnAwake = true;
  void Reflect(Reflector& r);
};

struct ParticleBurst {
  /// Seconds into the cycle.
  float time = 0;
  int count = 10;
  /// How many times it fires per cycle; 0: until the cycle ends.
  int cycles = 1;
  /// Seconds between its firings.
  float interval = 0.01f;
  void Reflect(Reflector& r);
};

struct ParticleEmission {
  bool enabled = true;
  /// Particles per second.
  float rateOverTime = 10.0f;
  std::vector<ParticleBurst> bursts;
  void Reflect(Reflector& r);
};

/// Emission volume in the node's space: rotated, then scaled by scale, then offset by position.
struct ParticleShape {
  bool enabled = true;
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  /// Cone opening in degrees (0: straight along +Z).
  float angle = 25.0f;
  /// Cone base, sphere, circle radius; half the edge's length.
  float radius = 1.0f;
  /// Emit from the surface of spheres and circles instead of their inside.
  bool emitFromShell = false;
  Vec3 position;
  /// Euler degrees.
  Vec3 rotation;
  Vec3 scale{1, 1, 1};
  void Reflect(Reflector& r);
};

struct ParticleColorOverLifetime {
  bool enabled = false;
  Rgba start{1, 1, 1, 1}, end{1, 1, 1, 0};
  void Reflect(Reflector& r);
};

struct ParticleSizeOverLifetime {
  bool enabled = false;
  float start = 1.0f, end = 0.0f;
  void Reflect(Reflector& r);
};

/// One live particle. Position and velocity are in world space, or in the node's rotated frame
/// (local simulation space).
struct Particle {
  Vec3 position, velocity;
  float age = 0, lifetime = 1;
  float size = 1, rotation = 0;
  Rgba color{1, 1, 1, 1};
};

class ParticleSystem : public Renderer {
  MORVANE_COMPONENT(ParticleSystem)
 public:
  ParticleMain main;
  ParticleEmission emission;
  ParticleShape shape;
  ParticleColorOverLifetime colorOverLifetime;
  ParticleSizeOverLifetime sizeOverLifetime;
  ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
  /// Stretched billboards: length per unit of speed.
  float lengthScale = 0.1f;
  /// Seeded from the render system on every restart; else from randomSeed.
  bool useAutoRandomSeed = true;
  uint32_t randomSeed = 0;

  /// Starts from the beginning, or resumes when paused; nothing while already playing.
  void Play();
  /// Stops emitting; live particles run out (or vanish, with StopEmittingAndClear).
  void Stop(ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
  /// Freezes time and particles until Play.
  void Pause();
  /// Removes every live particle.
  void Clear();
  /// Emits count particles at once.
  void Emit(int count);
  /// Advances the system by dt seconds (the render system calls it each frame).
  void Simulate(float dt);

  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_ && !paused_; }
  bool isPaused() const { return paused_; }
  /// Not playing and no particle left.
  bool isStopped() const { return !playing_ && particles_.empty(); }
  /// Playing or still showing particles.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds since the last restart.
  float time() const { return time_; }

  /// A particle's world position, colour and size now.
  Vec3 WorldPosition(const Particle& p) const;
  Rgba CurrentColor(const Particle& p) const;
  float CurrentSize(const Particle& p) const;

  Bounds bounds() const override;
  void Collect(RenderCollector& out) const override;
  void Animate(float dt) override { Simulate(dt); }
  bool animates() const override { return true; }

  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  void Restart();
  // What every particle of one Emit reads from the node, read once for all of them.
  struct EmitPlacement {
    Vec3 shapeScale, moveScale;
    bool world = false;
    Quat turn;
    Vec3 origin;
  };
  EmitPlacement Placement() const;
  void EmitOne(const EmitPlacement& at);
  void ShapeSample(Vec3& pos, Vec3& dir);
  void EmitInterval(float t0, float t1);
  Vec3 ShapeScale() const;
  Vec3 MoveScale() const;

  std::vector<Particle> particles_;
  // Collect's per-view scratch, kept so that drawing allocates nothing once warm.
  struct DrawOrder {
    float depth;
    uint32_t index;
  };
  mutable std::vector<DrawOrder> drawOrder_;
  mutable std::vector<Vec3> drawPositions_;
  // The shape's turn, made from its angles once rather than for every particle.
  Vec3 shapeTurnOf_{};
  Quat shapeTurn_ = Quat::Identity();
  bool shapeTurnKnown_ = false;
  Random rng_;
  float time_ = 0;
  float emitAccumulator_ = 0;
  bool playing_ = false, emitting_ = false, paused_ = false;
};

}  // namespace morvane
