// Smoke check for the browser build's Bullet: the pieces the engine's physics uses (dynamics world,
// a scaled BVH ground, compound bodies, hull computer, GJK distance, ray test) must link and give
// the answers physics gives. Prints a trace of full-precision values so that a native build of the
// same file can be compared with the wasm one line by line. Exits 1 when an answer is wrong.
//
//   node bullet_smoke.js            the checks
//   node bullet_smoke.js --bench N  also times N steps of a pile of bodies
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

int failures = 0;

void Expect(bool ok, const char* what, double got, double want) {
  std::printf("%s %s: %.9g (want %.9g)\n", ok ? "ok  " : "FAIL", what, got, want);
  if (!ok) ++failures;
}

void ExpectNear(const char* what, double got, double want, double tolerance) {
  Expect(std::fabs(got - want) <= tolerance, what, got, want);
}

struct World {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  World() { world.setGravity(btVector3(0, -9.81f, 0)); }
  ~World() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  btRigidBody* Add(std::unique_ptr<btCollisionShape> shape, btScalar mass, const btVector3& at) {
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform.setOrigin(at);
    bodies.push_back(std::make_unique<btRigidBody>(info));
    shapes.push_back(std::move(shape));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
};

// A 40 m square ground at y = 0, as a triangle mesh under a scale, like the arena's floor.
struct Ground {
  btScalar vertices[12] = {-10, 0, -10, 10, 0, -10, 10, 0, 10, -10, 0, 10};
  int indices[6] = {0, 2, 1, 0, 3, 2};
  btTriangleIndexVertexArray mesh{2, indices, 3 * sizeof(int), 4, vertices, 3 * sizeof(btScalar)};
  btBvhTriangleMeshShape tree{&mesh, true};
};

void Trace(const char* what, const btVector3& v) {
  std::printf("trace %s %.9g %.9g %.9g\n", what, v.x(), v.y(), v.z());
}

void FallingBodies() {
  Ground ground;
  World w;
  w.Add(std::make_unique<btScaledBvhTriangleMeshShape>(&ground.tree, btVector3(2, 1, 2)), 0,
        btVector3(0, 0, 0));
  btRigidBody* ball = w.Add(std::make_unique<btSphereShape>(0.5f), 1, btVector3(0, 5, 0));
  btRigidBody* box = w.Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 2, btVector3(3, 2, 0));
  auto compound = std::make_unique<btCompoundShape>(false, 2);
  auto capsule = std::make_unique<btCapsuleShape>(0.3f, 1.0f);
  auto head = std::make_unique<btSphereShape>(0.25f);
  compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0, 0)), capsule.get());
  compound->addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 1, 0)), head.get());
  btRigidBody* rider = w.Add(std::move(compound), 1, btVector3(-3, 3, 0));
  rider->setAngularFactor(btVector3(0, 1, 0));  // stays upright, as the game's riders do
  // Tumbling bodies integrate their rotation with sin and cos: where those round differently from the
  // desktop's, this trace shows it.
  btRigidBody* tumbler =
      w.Add(std::make_unique<btBoxShape>(btVector3(0.3f, 0.6f, 0.2f)), 1, btVector3(0, 2, 4));
  tumbler->setAngularVelocity(btVector3(3.1f, -1.7f, 5.3f));

  const btScalar dt = 1.0f / 60.0f;
  for (int i = 0; i < 30; ++i) w.world.stepSimulation(dt, 0, dt);
  // Semi-implicit Euler: after n steps of free fall y = y0 - g dt^2 n (n + 1) / 2.
  ExpectNear("ball after 30 free-fall steps", ball->getCenterOfMassPosition().y(),
             5.0 - 9.81 * dt * dt * 30 * 31 / 2, 1e-3);
  for (int i = 0; i < 150; ++i) w.world.stepSimulation(dt, 0, dt);
  Trace("ball", ball->getCenterOfMassPosition());
  Trace("box", box->getCenterOfMassPosition());
  Trace("rider", rider->getCenterOfMassPosition());
  for (btRigidBody* b : {box, tumbler}) {
    btQuaternion q = b->getOrientation();
    std::printf("trace %s-rotation %.9g %.9g %.9g %.9g\n", b == box ? "box" : "tumbler", q.x(), q.y(), q.z(),
                q.w());
  }
  Trace("tumbler", tumbler->getCenterOfMassPosition());
  // At rest it stands on one of its faces: its centre is one of its half extents above the ground.
  btScalar rest = tumbler->getCenterOfMassPosition().y();
  btScalar face = std::fabs(rest - 0.2f) < 0.02f ? 0.2f : std::fabs(rest - 0.3f) < 0.02f ? 0.3f : 0.6f;
  ExpectNear("tumbler rests on a face", rest, face, 0.02);
  ExpectNear("tumbler speed at rest", tumbler->getLinearVelocity().length(), 0, 0.05);
  ExpectNear("ball resting height", ball->getCenterOfMassPosition().y(), 0.5, 0.05);
  ExpectNear("box resting height", box->getCenterOfMassPosition().y(), 0.5, 0.05);
  ExpectNear("ball speed at rest", ball->getLinearVelocity().length(), 0, 0.05);
  ExpectNear("rider stays upright", quatRotate(rider->getOrientation(), btVector3(0, 1, 0)).y(), 1, 1e-4);

  btVector3 from(3, 10, 0), to(3, -10, 0);
  btCollisionWorld::ClosestRayResultCallback ray(from, to);
  w.world.rayTest(from, to, ray);
  Expect(ray.hasHit() && ray.m_collisionObject == box, "ray hits the box", ray.hasHit(), 1);
  ExpectNear("ray hit height", ray.m_hitPointWorld.y(), 1.0, 0.05);
}

void Geometry() {
  // A cube with a point in its middle: the hull keeps the 8 corners, and its coplanar triangles merge
  // into 6 faces.
  std::vector<btScalar> points;
  for (int i = 0; i < 8; ++i)
    for (int axis = 0; axis < 3; ++axis) points.push_back((i >> axis) & 1 ? 1.0f : -1.0f);
  points.insert(points.end(), {0.1f, 0.2f, 0.0f});
  btConvexHullComputer hull;
  hull.compute(points.data(), 3 * sizeof(btScalar), static_cast<int>(points.size() / 3), 0, 0);
  Expect(hull.vertices.size() == 8, "hull vertices", hull.vertices.size(), 8);
  Expect(hull.faces.size() == 6, "hull faces", hull.faces.size(), 6);
  std::printf("trace hull-edges %d\n", hull.edges.size());

  btSphereShape a(1), b(0.5f);
  btTransform ta(btQuaternion::getIdentity(), btVector3(0, 0, 0));
  btTransform tb(btQuaternion(btVector3(0, 1, 0), 0.7f), btVector3(2, 1, 0));
  btGjkEpaSolver2::sResults res;
  // Distance measures the shapes without their margins (a sphere is a point with its radius as
  // margin), which is how the engine's overlap tests read it.
  bool separated = btGjkEpaSolver2::Distance(&a, ta, &b, tb, btVector3(1, 0, 0), res);
  Expect(separated, "gjk sees the spheres apart", separated, 1);
  ExpectNear("gjk distance between the surfaces", res.distance - a.getMargin() - b.getMargin(),
             std::sqrt(5.0) - 1.5, 1e-5);

  btBoxShape box(btVector3(1, 1, 1));
  btCapsuleShape capsule(0.5f, 1.0f);
  btTransform tc(btQuaternion::getIdentity(), btVector3(0, 1.2f, 0));
  separated = btGjkEpaSolver2::Distance(&box, ta, &capsule, tc, btVector3(0, 1, 0), res);
  Expect(!separated, "gjk sees box and capsule overlap", separated, 0);
  bool deep = btGjkEpaSolver2::Penetration(&box, ta, &capsule, tc, btVector3(0, 1, 0), res);
  Expect(deep, "epa finds the penetration", deep, 1);
  ExpectNear("epa depth", res.distance, -0.8, 0.05);
  ExpectNear("epa normal points down", res.normal.y(), -1, 1e-3);
  std::printf("trace epa %.9g %.9g %.9g %.9g\n", res.distance, res.normal.x(), res.normal.y(),
              res.normal.z());
}

// A pile of mixed bodies dropped on the ground; prints the time per step.
void Bench(int steps) {
  Ground ground;
  World w;
  w.Add(std::make_unique<btScaledBvhTriangleMeshShape>(&ground.tree, btVector3(2, 1, 2)), 0,
        btVector3(0, 0, 0));
  for (int i = 0; i < 300; ++i) {
    btVector3 at((i % 10) * 1.1f - 5, 1 + (i / 100) * 1.1f, ((i / 10) % 10) * 1.1f - 5);
    if (i % 3 == 0)
      w.Add(std::make_unique<btSphereShape>(0.5f), 1, at);
    else if (i % 3 == 1)
      w.Add(std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f)), 1, at);
    else
      w.Add(std::make_unique<btCapsuleShape>(0.3f, 0.4f), 1, at);
  }
  const btScalar dt = 1.0f / 60.0f;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < steps; ++i) w.world.stepSimulation(dt, 0, dt);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::printf("bench %d steps of 300 bodies: %.3f ms per step\n", steps, ms / steps);
  Trace("bench-first-body", w.bodies[1]->getCenterOfMassPosition());
}

}  // namespace

int main(int argc, char** argv) {
  FallingBodies();
  Geometry();
  if (argc >= 3 && std::strcmp(argv[1], "--bench") == 0) Bench(std::atoi(argv[2]));
  std::printf("bullet smoke: %s\n", failures == 0 ? "ok" : "FAILED");
  return failures == 0 ? 0 : 1;
}
