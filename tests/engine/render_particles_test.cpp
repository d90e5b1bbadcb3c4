#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"

namespace morvane {
namespace {

constexpr float kDt = 1 / 60.0f;

void RunFrames(Scene& s, int frames) {
  for (int i = 0; i < frames; ++i) s.Frame(kDt);
}

// A camera at position looking down +Z.
Camera* CameraAt(Scene& s, Vec3 position) {
  Node* n = s.CreateNode("Cam");
  n->SetPosition(position);
  return n->AddComponent<Camera>();
}

// A system with a long life so that counts only grow, unless a test changes it.
ParticleSystem* MakeSystem(Scene& s, Node* parent = nullptr) {
  Node* n = s.CreateNode("Effect", parent);
  n->SetActive(false);
  auto* ps = n->AddComponent<ParticleSystem>();
  ps->main.startLifetime = 100;
  ps->main.startSpeed = 0;
  ps->emission.rateOverTime = 0;
  return ps;
}

TEST(ParticleSystem, EmitsByRateAndByBurstsOncePerCycle) {
  Scene scene;
  ParticleSystem* ps = MakeSystem(scene);
  ps->main.duration = 1;
  ps->emission.rateOverTime = 30;
  ps->emission.bursts = {{0, 5, 1, 0.01f}, {0.5f, 2, 3, 0.1f}};
  ps->node()->SetActive(true);  // plays on awake
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);  // nothing before the first simulation step
  RunFrames(scene, 1);
  EXPECT_EQ(ps->particleCount(), 5);  // the burst at 0 (and less than one by rate)
  RunFrames(scene, 59);               // one second in all
  EXPECT_NEAR(ps->particleCount(), 5 + 6 + 30, 1);
  RunFrames(scene, 60);  // the second loop fires its bursts again
  EXPECT_NEAR(ps->particleCount(), 2 * (5 + 6 + 30), 1);
}

TEST(ParticleSystem, AShotEndsWithItsDurationAndStopsPlayingWhenItsParticlesDie) {
  Scene scene;
  ParticleSystem* ps = MakeSystem(scene);
  ps->main.loop = false;
  ps->main.duration = 0.5f;
  ps->main.startLifetime = 1;
  ps->emission.bursts = {{0, 20, 1, 0.01f}};
  ps->emission.rateOverTime = 10;
  ps->node()->SetActive(true);
  RunFrames(scene, 30);  // 0.5 s
  EXPECT_NEAR(ps->particleCount(), 25, 1);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying());  // still showing
  RunFrames(scene, 30);
  EXPECT_LT(ps->particleCount(), 25);  // the burst has died, the later ones are dying
  RunFrames(scene, 31);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
  EXPECT_TRUE(ps->isStopped());
}

TEST(ParticleSystem, StopEndsEmissionAndClearRemovesParticles) {
  Scene scene;
  ParticleSystem* ps = MakeSystem(scene);
  ps->emission.rateOverTime = 60;
  ps->node()->SetActive(true);
  RunFrames(scene, 30);
  int n = ps->particleCount();
  EXPECT_NEAR(n, 30, 1);
  ps->Stop();
  EXPECT_FALSE(ps->isPlaying());
  RunFrames(scene, 30);
  EXPECT_EQ(ps->particleCount(), n);  // live ones stay, no new ones
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->isStopped());
  ps->Play();
  RunFrames(scene, 10);
  EXPECT_NEAR(ps->particleCount(), 10, 1);
  ps->Stop(ParticleStopBehavior::StopEmittingAndClear);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystem, ReactivationRestartsAPooledEffect) {
  Scene scene;
  ParticleSystem* ps = MakeSystem(scene);
  ps->main.loop = false;
  ps->main.duration = 0.1f;
  ps->emission.bursts = {{0, 8, 1, 0.01f}};
  ps->node()->SetActive(true);
  RunFrames(scene, 20);
  EXPECT_EQ(ps->particleCount(), 8);
  ps->node()->SetActive(false);
  ps->node()->SetActive(true);
  EXPECT_EQ(ps->particleCount(), 0);
  RunFrames(scene, 1);
  EXPECT_EQ(ps->particleCount(), 8);
  EXPECT_NEAR(ps->time(), kDt, 1e-6f);
}

TEST(ParticleSystem, ShapeScaleShapesWhereParticlesStart) {
  Scene scene;
  ParticleSystem* ps = MakeSystem(scene);
  ps->shape.shapeType = ParticleShapeType::Box;
  ps->shape.scale = {0.09f, 3.2f, 0};  // the slash: thin, long, flat
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->node()->SetPosition({5, 0, 0});
  ps->emission.bursts = {{0, 200, 1, 0.01f}};
  ps->node()->SetActive(true);
  RunFrames(scene, 1);
  ASSERT_EQ(ps->particleCount(), 200);
  float maxY = 0;
  for (auto& p : ps->particles()) {
    EXPECT_NEAR(p.position.x, 5, 0.045f + 1e-5f);
    EXPECT_NEAR(p.position.z, 0, 1e-6f);
    EXPECT_LE(std::fabs(p.position.y), 1.6f + 1e-5f);
    maxY = std::max(maxY, std::fabs(p.position.y));
  }
  EXPECT_GT(maxY, 1.2f);  // and the long side is used
}

// The shape's turn is kept between particles; turning the shape must still turn the next ones.
TEST(ParticleSystem, TurningTheShapeTurnsTheParticlesEmittedAfter) {
  Scene scene;
  ParticleSystem* ps = MakeSystem(scene);
  ps->shape.shapeType = ParticleShapeType::Edge;  // along x, heading +y
  ps->shape.radius = 1;
  ps->main.startSpeed = 1;
  ps->node()->SetActive(true);
  ps->Emit(20);
  ps->shape.rotation = {0, 0, 90};  // a quarter turn about z: the edge along y, heading -x
  ps->Emit(20);
  ps->shape.rotation = {0, 0, 0};
  ps->Emit(20);
  ASSERT_EQ(ps->particleCount(), 60);
  const auto& p = ps->particles();
  for (size_t i = 0; i < p.size(); ++i) {
    const bool turned = i >= 20 && i < 40;
    SCOPED_TRACE(i);
    EXPECT_NEAR(p[i].velocity.x, turned ? -1.0f : 0.0f, 1e-5f);
    EXPECT_NEAR(p[i].velocity.y, turned ? 0.0f : 1.0f, 1e-5f);
    EXPECT_NEAR(turned ? p[i].position.x : p[i].position.y, 0, 1e-5f);
  }
}

TEST(ParticleSystem, MovesUnderSpeedAndGravityAndFollowsItsNodeInLocalSpace) {
  Scene scene;
  Node* holder = scene.CreateNode("Holder");
  ParticleSystem* ps = MakeSystem(scene, holder);
  ps->shape.enabled = false;  // straight along +Z from the origin
  ps->main.startSpeed = 2;
  ps->main.gravityModifier = 1;
  ps->node()->SetActive(true);
  ps->Emit(1);
  RunFrames(scene, 30);
  Vec3 p = ps->WorldPosition(ps->particles()[0]);
  EXPECT_NEAR(p.z, 1.0f, 1e-3f);
  EXPECT_NEAR(p.y, -0.5f * 9.81f * 0.25f, 0.1f);  // semi-implicit steps land close to the exact fall
  holder->SetPosition({10, 0, 0});
  EXPECT_NEAR(ps->WorldPosition(ps->particles()[0]).x, 10, 1e-4f);
}

TEST(ParticleSystem, RunsAreDeterministicForASeed) {
  auto positions = [] {
    Scene scene;
    scene.System<RenderSystem>().SeedEffects(42);
    ParticleSystem* ps = MakeSystem(scene);
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->main.startSpeed = MinMax(1, 3);
    ps->emission.rateOverTime = 50;
    ps->node()->SetActive(true);
    RunFrames(scene, 20);
    std::vector<Vec3> out;
    for (auto& p : ps->particles()) out.push_back(p.position);
    return out;
  };
  auto a = positions(), b = positions();
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST(ParticleSystem, ColourAndSizeOverLifetimeAndCameraFacingQuads) {
  Scene scene;
  Camera* cam = CameraAt(scene, {0, 0, -10});
  ParticleSystem* ps = MakeSystem(scene);
  ps->main.startLifetime = 1;
  ps->shape.enabled = false;
  ps->colorOverLifetime = {true, {1, 1, 1, 1}, {1, 0, 0, 0}};
  ps->sizeOverLifetime = {true, 1, 0};
  ps->node()->SetActive(true);
  ps->Emit(1);
  RunFrames(scene, 15);  // a quarter of its life
  const Particle& p = ps->particles()[0];
  EXPECT_NEAR(ps->CurrentColor(p).g, 0.75f, 0.01f);
  EXPECT_NEAR(ps->CurrentSize(p), 0.75f, 0.01f);
  CameraView v;
  scene.System<RenderSystem>().BuildView(*cam, 0, 0, v);
  ASSERT_EQ(v.items.size(), 1u);
  const Mesh& quad = *v.items[0].mesh;
  ASSERT_EQ(quad.vertices.size(), 4u);
  Vec3 face = Vec3::Cross(quad.vertices[quad.submeshes[0][1]] - quad.vertices[quad.submeshes[0][0]],
                          quad.vertices[quad.submeshes[0][2]] - quad.vertices[quad.submeshes[0][0]]);
  EXPECT_LT(face.z, 0);  // faces the camera behind it on -Z
}

// A particle mesh holds exactly the quads of its live particles, its box that of its corners,
// however the counts of the frame's effects grow and shrink from one frame to the next (the
// meshes' storage is reused between frames), and an effect whose particles are all of size zero
// draws nothing.
TEST(ParticleSystem, ParticleMeshesHoldTheirQuadsWhateverTheCountsBefore) {
  Scene scene;
  Camera* cam = CameraAt(scene, {0, 0, -10});
  ParticleSystem* a = MakeSystem(scene);
  ParticleSystem* b = MakeSystem(scene);
  for (ParticleSystem* ps : {a, b}) {
    ps->shape.shapeType = ParticleShapeType::Sphere;
    ps->main.startSize = MinMax(0.1f, 0.5f);
    ps->node()->SetActive(true);
  }
  auto check = [&](const std::vector<int>& counts) {
    CameraView v;
    scene.System<RenderSystem>().BuildView(*cam, 0, 0, v);
    std::vector<int> drawn;
    for (const DrawItem& d : v.items) {
      const Mesh& m = *d.mesh;
      const size_t n = m.vertices.size();
      drawn.push_back(static_cast<int>(n / 4));
      EXPECT_EQ(n % 4, 0u);
      EXPECT_EQ(m.normals.size(), n);
      EXPECT_EQ(m.uv.size(), n);
      EXPECT_EQ(m.colors.size(), n);
      ASSERT_EQ(m.submeshes.size(), 1u);
      EXPECT_EQ(m.submeshes[0].size(), n / 4 * 6);
      for (uint32_t i : m.submeshes[0]) EXPECT_LT(i, n);
      Mesh again = m;
      again.RecalculateBounds();
      EXPECT_EQ(m.bounds.center, again.bounds.center);
      EXPECT_EQ(m.bounds.extents, again.bounds.extents);
    }
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, counts);
  };
  a->Emit(40);
  b->Emit(3);
  RunFrames(scene, 1);
  check({3, 40});
  a->Clear();
  a->Emit(2);
  b->Emit(60);
  RunFrames(scene, 1);
  check({2, 63});
  b->Clear();
  b->main.startSize = 0;
  b->Emit(10);
  a->Emit(30);
  RunFrames(scene, 1);
  check({32});
  b->main.startSize = 0.25f;
  b->Emit(5);  // drawn among ten that are not
  RunFrames(scene, 1);
  check({5, 32});
}

// The Effects stage advances every enabled effect once a frame, and none that is disabled or
// gone, through disabling, re-enabling, destruction and a new effect taking a freed object slot.
TEST(ParticleSystem, EachEnabledEffectAdvancesOncePerFrame) {
  Scene scene;
  std::vector<ParticleSystem*> all;
  for (int i = 0; i < 4; ++i) {
    all.push_back(MakeSystem(scene));
    all.back()->node()->SetActive(true);
  }
  RunFrames(scene, 3);
  for (ParticleSystem* ps : all) EXPECT_NEAR(ps->time(), 3 * kDt, 1e-5f);
  all[1]->SetEnabled(false);
  scene.Destroy(all[2]->node());
  RunFrames(scene, 2);
  EXPECT_NEAR(all[1]->time(), 3 * kDt, 1e-5f);  // held while disabled
  all[1]->SetEnabled(true);
  ParticleSystem* late = MakeSystem(scene);  // may take the destroyed one's slot
  late->node()->SetActive(true);
  RunFrames(scene, 2);
  EXPECT_NEAR(all[0]->time(), 7 * kDt, 1e-5f);
  EXPECT_NEAR(all[1]->time(), 2 * kDt, 1e-5f);  // re-enabling restarts it
  EXPECT_NEAR(all[3]->time(), 7 * kDt, 1e-5f);
  EXPECT_NEAR(late->time(), 2 * kDt, 1e-5f);
}

TEST(TrailRenderer, KeepsPointsForItsTimeAndNoneAtTimeZero) {
  Scene scene;
  Node* n = scene.CreateNode("WeaponEffect");
  auto* trail = n->AddComponent<TrailRenderer>();
  trail->time = 0.5f;
  trail->minVertexDistance = 0.01f;
  for (int i = 0; i < 20; ++i) {
    n->SetPosition({i * 0.1f, 0, 0});
    scene.Frame(kDt);
  }
  EXPECT_EQ(trail->positionCount(), 20);
  {
    // Drawn as a strip of two vertices per point, facing a camera behind it on -Z.
    Camera* cam = CameraAt(scene, {1, 0, -10});
    CameraView v;
    scene.System<RenderSystem>().BuildView(*cam, 0, 0, v);
    ASSERT_EQ(v.items.size(), 1u);
    const Mesh& strip = *v.items[0].mesh;
    EXPECT_EQ(strip.vertices.size(), 40u);
    const auto& t = strip.submeshes[0];
    for (size_t i = 0; i + 2 < t.size(); i += 3)
      EXPECT_LT(Vec3::Cross(strip.vertices[t[i + 1]] - strip.vertices[t[i]],
                            strip.vertices[t[i + 2]] - strip.vertices[t[i]])
                    .z,
                0);
    scene.Destroy(cam->node());
  }
  for (int i = 20; i < 60; ++i) {
    n->SetPosition({i * 0.1f, 0, 0});
    scene.Frame(kDt);
  }
  // Only the last half second (30 frames, and the one at the edge) is left.
  EXPECT_NEAR(trail->positionCount(), 31, 1);
  EXPECT_GT(trail->points().front().position.x, 2.8f);
  EXPECT_NEAR(trail->points().back().position.x, 5.9f, 1e-5f);
  trail->time = 0;
  scene.Frame(kDt);
  EXPECT_EQ(trail->positionCount(), 0);
  n->SetPosition({9, 0, 0});
  scene.Frame(kDt);
  EXPECT_EQ(trail->positionCount(), 0);
}

TEST(TrailRenderer, StopsRecordingWhenNotEmittingAndForgetsOnReactivationOrClear) {
  Scene scene;
  Node* n = scene.CreateNode("Trail");
  auto* trail = n->AddComponent<TrailRenderer>();
  trail->time = 1;
  trail->minVertexDistance = 0.5f;
  for (int i = 0; i < 10; ++i) {
    n->SetPosition({i * 0.2f, 0, 0});
    scene.Frame(kDt);
  }
  EXPECT_EQ(trail->positionCount(), 4);  // 0, 0.6, 1.2 and 1.8: each at least 0.5 from the last
  EXPECT_NEAR(trail->points().back().position.x, 1.8f, 1e-5f);
  trail->emitting = false;
  n->SetPosition({5, 0, 0});
  scene.Frame(kDt);
  EXPECT_EQ(trail->positionCount(), 4);
  n->SetActive(false);
  n->SetActive(true);
  EXPECT_EQ(trail->positionCount(), 0);
  trail->emitting = true;
  scene.Frame(kDt);
  scene.Frame(kDt);
  EXPECT_EQ(trail->positionCount(), 1);
  trail->Clear();
  EXPECT_EQ(trail->positionCount(), 0);
}

}  // namespace
}  // namespace morvane
