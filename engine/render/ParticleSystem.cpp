/*
 * Emits particles from a shape, moves them on the CPU and builds quads for them. Simulate drives
 * it: it ages and moves the live particles, then hands the time slice to EmitInterval, which turns
 * rate and bursts into Emit calls that append to particles_. The node's scale is baked in at
 * emission, and in world space its rotation and position too, so bounds and Collect apply only
 * rotation and position to local particles. Random values come from rng_, seeded by Restart, so
 * the order of draws is part of the result.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(ParticleSystem);

namespace {
constexpr float kGravity = 9.81f;

float MaxAbs(Vec3 v) {
  return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}
}  // namespace

void ParticleMain::Reflect(Reflector& r) {
  r.Field("duration", duration);
  r.Field("loop", loop);
  r.Field("startDelay", startDelay);
  r.Field("startLifetime", startLifetime);
  r.Field("startSpeed", startSpeed);
  r.Field("startSize", startSize);
  r.Field("startRotation", startRotation);
  r.Field("startColor", startColor);
  r.Field("gravityModifier", gravityModifier);
  r.Field("simulationSpace", simulationSpace);
  r.Field("scalingMode", scalingMode);
  r.Field("maxParticles", maxParticles);
  r.Field("playOnAwake", playOnAwake);
}

void ParticleBurst::Reflect(Reflector& r) {
  r.Field("time", time);
  r.Field("count", count);
  r.Field("cycles", cycles);
  r.Field("interval", interval);
}

void ParticleEmission::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("rateOverTime", rateOverTime);
  r.Field("bursts", bursts);
}

void ParticleShape::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("shapeType", shapeType);
  r.Field("angle", angle);
  r.Field("radius", radius);
  r.Field("emitFromShell", emitFromShell);
  r.Field("position", position);
  r.Field("rotation", rotation);
  r.Field("scale", scale);
}

void ParticleColorOverLifetime::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("start", start);
  r.Field("end", end);
}

void ParticleSizeOverLifetime::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("start", start);
  r.Field("end", end);
}

void ParticleSystem::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("main", main);
  r.Field("emission", emission);
  r.Field("shape", shape);
  r.Field("colorOverLifetime", colorOverLifetime);
  r.Field("sizeOverLifetime", sizeOverLifetime);
  r.Field("renderMode", renderMode);
  r.Field("lengthScale", lengthScale);
  r.Field("useAutoRandomSeed", useAutoRandomSeed);
  // The 64-bit local holds every uint32_t value without a sign change. The copy back wraps modulo
  // 2^32, so -1 becomes 4294967295.
  int64_t seed = randomSeed;
  r.Field("randomSeed", seed);
  randomSeed = static_cast<uint32_t>(seed);
}

void ParticleSystem::OnEnabled() {
  Renderer::OnEnabled();
  // Pooled effects come back by activation: each one plays from the start.
  if (main.playOnAwake) {
    Clear();
    Restart();
  }
}

// Clears as well as stops, so a system enabled again without playOnAwake stays empty until Play or
// Emit.
void ParticleSystem::OnDisabled() {
  Stop(ParticleStopBehavior::StopEmittingAndClear);
  Renderer::OnDisabled();
}

// Leaves live particles alone: OnEnabled clears them first, while Play after a plain Stop lets the
// old ones finish beside the new.
void ParticleSystem::Restart() {
  time_ = 0;
  emitAccumulator_ = 0;
  playing_ = true;
  emitting_ = true;
  paused_ = false;
  uint64_t seed = randomSeed;
  // Without a scene there is no render system to ask, so randomSeed is used even when automatic
  // seeding is on.
  if (useAutoRandomSeed && node() && node()->scene()) seed = scene().System<RenderSystem>().NextEffectSeed();
  rng_.InitState(seed);
}

// Resuming touches neither the clock nor the generator, so emission goes on where it was frozen.
void ParticleSystem::Play() {
  if (paused_) {
    paused_ = false;
    return;
  }
  if (!playing_) Restart();
}

void ParticleSystem::Stop(ParticleStopBehavior behavior) {
  playing_ = false;
  emitting_ = false;
  paused_ = false;
  if (behavior == ParticleStopBehavior::StopEmittingAndClear) Clear();
}

void ParticleSystem::Pause() {
  // Particles still running out after Stop can be frozen too; a system with nothing to freeze
  // ignores the call.
  if (playing_ || !particles_.empty()) paused_ = true;
}

void ParticleSystem::Clear() {
  particles_.clear();
}

void ParticleSystem::Emit(int count) {
  if (count <= 0) return;
  const EmitPlacement at = Placement();
  for (int i = 0; i < count; ++i) EmitOne(at);
}

ParticleSystem::EmitPlacement ParticleSystem::Placement() const {
  EmitPlacement at;
  at.shapeScale = ShapeScale();
  at.moveScale = MoveScale();
  // Without a node there is no placement to bake in, so particles keep the shape's own
  // coordinates.
  at.world = main.simulationSpace == ParticleSimulationSpace::World && node();
  if (at.world) {
    at.turn = node()->rotation();
    at.origin = node()->position();
  }
  return at;
}

// Scales where particles appear. Hierarchy and Shape modes both use the world scale here; they
// differ only in MoveScale.
Vec3 ParticleSystem::ShapeScale() const {
  if (!node()) return Vec3::One();
  return main.scalingMode == ParticleScalingMode::Local ? node()->localScale() : node()->lossyScale();
}

// Scales speed and size. In Shape mode a node at world scale 2 spreads its emission points twice
// as wide, yet speed and size stay as set.
Vec3 ParticleSystem::MoveScale() const {
  if (!node()) return Vec3::One();
  switch (main.scalingMode) {
    case ParticleScalingMode::Hierarchy:
      return node()->lossyScale();
    case ParticleScalingMode::Local:
      return node()->localScale();
    case ParticleScalingMode::Shape:
      break;
  }
  return Vec3::One();
}

void ParticleSystem::ShapeSample(Vec3& pos, Vec3& dir) {
  pos = {};
  dir = {0, 0, 1};
  // A disabled shape emits from the origin along +Z, and its position, rotation and scale are not
  // applied either.
  if (!shape.enabled) return;
  const float r = shape.radius;
  switch (shape.shapeType) {
    case ParticleShapeType::Cone: {
      Vec2 c = rng_.insideUnitCircle();
      if (shape.emitFromShell) c = c.Normalized();
      pos = {c.x * r, c.y * r, 0};
      // Particles lean outward by their distance from the axis, up to the cone's angle at the rim.
      float lean = Clamp(shape.angle, 0, 90) * kDeg2Rad * c.Magnitude();
      Vec2 out = c.Normalized();
      dir = Vec3{out.x * std::sin(lean), out.y * std::sin(lean), std::cos(lean)};
      break;
    }
    case ParticleShapeType::Sphere:
    case ParticleShapeType::Hemisphere: {
      Vec3 p = rng_.insideUnitSphere();
      // Folds the lower half of the sphere up instead of drawing again.
      if (shape.shapeType == ParticleShapeType::Hemisphere) p.z = std::fabs(p.z);
      dir = p.Normalized();
      if (dir.SqrMagnitude() == 0) dir = {0, 0, 1};
      pos = (shape.emitFromShell ? dir : p) * r;
      break;
    }
    case ParticleShapeType::Box:
      // A unit cube, so shape.scale gives the side lengths; radius has no effect and the direction
      // stays +Z.
      pos = {rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f), rng_.Range(-0.5f, 0.5f)};
      break;
    case ParticleShapeType::Circle: {
      Vec2 c = rng_.insideUnitCircle();
      if (shape.emitFromShell) c = c.Normalized();
      pos = {c.x * r, c.y * r, 0};
      Vec2 out = c.Normalized();
      dir = out.SqrMagnitude() > 0 ? Vec3{out.x, out.y, 0} : Vec3{1, 0, 0};
      break;
    }
    case ParticleShapeType::Edge:
      pos = {rng_.Range(-r, r), 0, 0};
      dir = {0, 1, 0};
      break;
  }
  // Compared bit for bit: a zero's sign reaches the turn made from it.
  if (!shapeTurnKnown_ || std::memcmp(&shape.rotation, &shapeTurnOf_, sizeof(Vec3)) != 0) {
    shapeTurn_ = Quat::Euler(shape.rotation);
    shapeTurnOf_ = shape.rotation;
    shapeTurnKnown_ = true;
  }
  const Quat rot = shapeTurn_;
  // Normalised again so that the shape's scale bends the direction without changing the speed:
  // (0.6, 0, 0.8) under scale (2, 1, 1) becomes about (0.83, 0, 0.55).
  Vec3 scaledDir = Vec3::Scale(dir, shape.scale).Normalized();
  // Scale comes first, then rotation, then the offset, which is itself neither scaled nor turned
  // here.
  pos = rot * Vec3::Scale(pos, shape.scale) + shape.position;
  // A flattened shape (a zero scale axis) keeps its unscaled direction.
  dir = rot * (scaledDir.SqrMagnitude() > 0 ? scaledDir : dir);
}

void ParticleSystem::EmitOne(const EmitPlacement& at) {
  // At the cap the particle is dropped before any random draw and is not owed later: with 990 live
  // and a cap of 1000, Emit(30) adds 10. A negative cap counts as 0.
  if (static_cast<int>(particles_.size()) >= std::max(0, main.maxParticles)) return;
  Vec3 pos, dir;
  ShapeSample(pos, dir);
  Particle p;
  // Shape, speed, lifetime, size and rotation are drawn in this order; changing it changes what a
  // given seed produces.
  float speed = main.startSpeed.Draw(rng_);
  p.position = Vec3::Scale(pos, at.shapeScale);
  p.velocity = Vec3::Scale(dir * speed, at.moveScale);
  if (at.world) {
    p.position = at.origin + at.turn * p.position;
    p.velocity = at.turn * p.velocity;
  }
  // Kept above zero because CurrentColor and CurrentSize divide by it.
  p.lifetime = std::max(1e-4f, main.startLifetime.Draw(rng_));
  // Size is a single number, so the largest axis decides, without its sign: a scale of (1, -3, 2)
  // multiplies it by 3.
  p.size = main.startSize.Draw(rng_) * MaxAbs(at.moveScale);
  p.rotation = main.startRotation.Draw(rng_);
  p.color = main.startColor;
  particles_.push_back(p);
}

void ParticleSystem::EmitInterval(float t0, float t1) {
  // [t0, t1) in emission time (after the start delay); each cycle of `duration` repeats the bursts.
  const float d = main.duration > 1e-4f ? main.duration : 1e-4f;
  // A single run ends at d, so a step that crosses the end emits only for the part before it.
  if (!main.loop) {
    t1 = std::min(t1, d);
    if (t0 >= t1) return;
  }
  if (emission.enabled && emission.rateOverTime > 0) {
    // The fraction left over is carried between steps. At 10 per second and steps of 0.016 s each
    // adds 0.16, so the seventh reaches 1.12, emits one and keeps 0.12.
    emitAccumulator_ += emission.rateOverTime * (t1 - t0);
    int n = static_cast<int>(emitAccumulator_);
    emitAccumulator_ -= static_cast<float>(n);
    Emit(n);
  }
  if (!emission.enabled) return;
  for (int cycle = static_cast<int>(std::floor(t0 / d)); cycle <= static_cast<int>(std::floor(t1 / d));
       ++cycle) {
    // A step may span cycles. With d = 5, the slice 4.9 to 5.1 gives [4.9, 5) in cycle 0 and [0,
    // 0.1) in cycle 1, where a burst at time 0 fires.
    float base = cycle * d;
    float lo = std::max(t0, base) - base, hi = std::min(t1, base + d) - base;
    // Empty when t1 falls exactly on a cycle's start; that cycle's first burst then waits for the
    // next step.
    if (lo >= hi) continue;
    for (auto& b : emission.bursts) {
      float step = b.interval > 1e-4f ? b.interval : 1e-4f;
      // The window is half open, so a firing on its edge belongs to one step only. Three firings
      // 0.01 apart from time 0 give two in [0, 0.016) and the third in [0.016, 0.032). With cycles
      // at 0 or below, only the break ends the loop.
      for (int k = 0; b.cycles <= 0 || k < b.cycles; ++k) {
        float tb = b.time + k * step;
        if (tb >= d || tb >= hi) break;
        if (tb >= lo) Emit(b.count);
      }
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0) return;
  Vec3 g{0, -kGravity * main.gravityModifier, 0};
  // Local particles live in the node's rotated frame, so world down is turned into that frame.
  if (main.simulationSpace == ParticleSimulationSpace::Local && node()) g = node()->rotation().Inverse() * g;
  // Survivors are moved down to w in order, which removes the expired ones in one pass.
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle& p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    if (w != i) particles_[w] = p;
    ++w;
  }
  particles_.resize(w);
  // The loop above runs without this check, so particles left after Stop still move and expire.
  if (playing_) {
    float t0 = time_ - main.startDelay;
    time_ += dt;
    float t1 = time_ - main.startDelay;
    // Emission follows the move, so new particles start at age 0 and first move next step. With a
    // delay of 1, going from 0.9 to 1.1 emits for [0, 0.1) only.
    if (emitting_ && t1 > 0) EmitInterval(std::max(0.0f, t0), t1);
    if (!main.loop && t1 >= main.duration) emitting_ = false;
    // A single run counts as playing until its last particle has expired.
    if (!emitting_ && particles_.empty()) playing_ = false;
  }
}

Vec3 ParticleSystem::WorldPosition(const Particle& p) const {
  if (main.simulationSpace == ParticleSimulationSpace::World || !node()) return p.position;
  // No scale here: it went into the position at emission, so rescaling the node later does not
  // move live particles.
  return node()->position() + node()->rotation() * p.position;
}

Rgba ParticleSystem::CurrentColor(const Particle& p) const {
  if (!colorOverLifetime.enabled) return p.color;
  // Simulate drops particles once age reaches lifetime, so the ratio stays below 1 for live ones.
  // Alpha fading from 1 to 0 is 0.75 at age 1 of 4.
  Rgba k = Rgba::Lerp(colorOverLifetime.start, colorOverLifetime.end, p.age / p.lifetime);
  return {p.color.r * k.r, p.color.g * k.g, p.color.b * k.b, p.color.a * k.a};
}

float ParticleSystem::CurrentSize(const Particle& p) const {
  if (!sizeOverLifetime.enabled) return p.size;
  return p.size * Lerp(sizeOverLifetime.start, sizeOverLifetime.end, p.age / p.lifetime);
}

Bounds ParticleSystem::bounds() const {
  if (particles_.empty()) return {node()->position(), {}};
  // WorldPosition's sum, with the node's placement read once.
  const bool local = main.simulationSpace != ParticleSimulationSpace::World && node();
  const Vec3 origin = local ? node()->position() : Vec3{};
  const Quat turn = local ? node()->rotation() : Quat{};
  auto world = [&](const Particle& p) { return local ? origin + turn * p.position : p.position; };
  // Starts from a real particle so that the world origin is not pulled into the box.
  Vec3 mn = world(particles_[0]), mx = mn;
  float biggest = 0;
  for (auto& p : particles_) {
    Vec3 w = world(p);
    mn = Vec3::Min(mn, w);
    mx = Vec3::Max(mx, w);
    biggest = std::max(biggest, CurrentSize(p));
  }
  Vec3 pad{biggest * 0.5f, biggest * 0.5f, biggest * 0.5f};
  return Bounds::FromMinMax(mn - pad, mx + pad);
}

void ParticleSystem::Collect(RenderCollector& out) const {
  if (particles_.empty()) return;
  const CameraView& v = out.view();
  const size_t count = particles_.size();
  // Sized for every particle at four corners and six indices each, then cut back after the loop,
  // since particles without size are skipped.
  Mesh& m = out.ScratchOfSize(count * 4, count * 6);
  // World positions once per particle, with the node's placement read once (WorldPosition's sum).
  const bool local = main.simulationSpace != ParticleSimulationSpace::World && node();
  const Vec3 origin = local ? node()->position() : Vec3{};
  const Quat turn = local ? node()->rotation() : Quat{};
  drawPositions_.resize(count);
  drawOrder_.resize(count);
  for (size_t i = 0; i < count; ++i) {
    const Vec3 c = local ? origin + turn * particles_[i].position : particles_[i].position;
    drawPositions_[i] = c;
    // Depth runs along the view direction, not as straight distance. Equal depths come out in no
    // fixed order, because std::sort is not stable.
    drawOrder_[i] = {Vec3::Dot(c - v.position, v.forward), static_cast<uint32_t>(i)};
  }
  // Far ones first, so blending reads right.
  std::sort(drawOrder_.begin(), drawOrder_.end(),
            [](const DrawOrder& a, const DrawOrder& b) { return a.depth > b.depth; });
  auto& tris = m.submeshes[0];
  Vec3* vert = m.vertices.data();
  Vec3* norm = m.normals.data();
  Vec2* uv = m.uv.data();
  Rgba* col = m.colors.data();
  uint32_t* tri = tris.data();
  uint32_t base = 0;
  // The mesh's box as RecalculateBounds makes it: from the first corner, over every corner in order.
  Vec3 mn, mx;
  for (const DrawOrder& o : drawOrder_) {
    const Particle& p = particles_[o.index];
    const Vec3 c = drawPositions_[o.index];
    float h = CurrentSize(p) * 0.5f;
    // Skipping before base moves leaves no gap in the buffers, and keeps the division by h below
    // away from zero.
    if (h <= 0) continue;
    Vec3 r, u, n;
    // Lies flat in the world's XZ plane whatever the camera does; the particle's rotation is not
    // used.
    if (renderMode == ParticleRenderMode::HorizontalBillboard) {
      r = {1, 0, 0};
      u = {0, 0, 1};
      n = {0, 1, 0};
    } else if (renderMode == ParticleRenderMode::StretchedBillboard && p.velocity.SqrMagnitude() > 1e-8f) {
      Vec3 vel = !local ? p.velocity : turn * p.velocity;
      u = vel.Normalized();
      // Square to both the motion and the line of sight, so the strip shows its broad side to the
      // camera. Motion straight along the sight line gives no such axis, hence the fallback.
      r = Vec3::Cross(u, c - v.position).Normalized();
      if (r.SqrMagnitude() == 0) r = v.right;
      n = Vec3::Cross(r, u);
      // Multiplied by h below, this makes the full length size + speed * lengthScale: size 1,
      // speed 5 and scale 0.1 give a factor of 1.5 and a length of 1.5.
      u = u * (1.0f + vel.Magnitude() * lengthScale / (2 * h));
    } else {
      float a = p.rotation * kDeg2Rad;
      // Most particles are not turned: cos and sin of either zero are exactly 1 and that zero.
      const float ca = a == 0 ? 1.0f : std::cos(a), sa = a == 0 ? a : std::sin(a);
      r = v.right * ca + v.up * sa;
      u = v.up * ca - v.right * sa;
      n = -v.forward;
    }
    r = r * h;
    u = u * h;
    const Rgba pc = CurrentColor(p);
    vert[0] = c - r - u;
    vert[1] = c + r - u;
    vert[2] = c + r + u;
    vert[3] = c - r + u;
    // Tests base rather than the loop position, so the box starts at the first quad really
    // written.
    if (base == 0) mn = mx = vert[0];
    for (int k = 0; k < 4; ++k) {
      mn = Vec3::Min(mn, vert[k]);
      mx = Vec3::Max(mx, vert[k]);
    }
    vert += 4;
    for (int k = 0; k < 4; ++k) {
      norm[k] = n;
      col[k] = pc;
    }
    norm += 4;
    col += 4;
    uv[0] = {0, 0};
    uv[1] = {1, 0};
    uv[2] = {1, 1};
    uv[3] = {0, 1};
    uv += 4;
    // Wound to face along n (clockwise seen from that side).
    const bool flip = Vec3::Dot(Vec3::Cross(r, u), n) < 0;
    const uint32_t order[6] = {0, flip ? 2u : 1u, flip ? 1u : 2u, 0, flip ? 3u : 2u, flip ? 2u : 3u};
    for (int k = 0; k < 6; ++k) tri[k] = base + order[k];
    tri += 6;
    base += 4;
  }
  m.vertices.resize(base);
  m.normals.resize(base);
  m.uv.resize(base);
  m.colors.resize(base);
  // Three quads give base 12 and so 18 indices.
  tris.resize(base / 4 * 6);
  if (base > 0) {
    m.bounds = Bounds::FromMinMax(mn, mx);
    m.Touch();  // as RecalculateBounds does
  } else {
    m.bounds = {};
  }
  static const std::vector<MaterialRef> kDefault = {Material::Default("Particle")};
  // The corners are already in world space, hence the identity matrix.
  out.AddMesh(m, Mat4::Identity(), sharedMaterials.empty() ? kDefault : sharedMaterials, sortingOrder);
}

}  // namespace morvane
