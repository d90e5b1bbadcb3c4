/*
 * Builds small scenes, advances them by frames one fixed step long, and checks what the engine's
 * physics then reports. Contacts travel from the physics step into hooks on ContactLog and Killer
 * components, which turn them into strings, so a test compares whole histories and thereby also
 * order and absence of repeats. Positions, velocities and ray, sphere and box queries are read
 * straight from nodes, bodies and the PhysicsWorld, often with no frame in between, since queries
 * must already see a change that contacts report only at the next step. Expected numbers come from
 * the geometry set up in the test, with shapes placed a little inside or outside touching
 * distance.
 */
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {
namespace {

// Records the contact hooks a node receives, as "hit+Other", "hit-Other", "in+Other", "in-Other".
class ContactLog : public Component {
  MORVANE_COMPONENT(ContactLog)
 public:
  // Entries stay in the order the hooks were called, and entry i here belongs to the collider at
  // index i of others.
  std::vector<std::string> log;
  // Plain pointers, usable only while those colliders exist; the strings in log have no such
  // limit.
  std::vector<Collider*> others;
  // Not owned, and it must outlive the component. Several logs may share one sink, which then
  // shows the order of events across nodes, something the separate logs cannot.
  std::vector<std::string>* sink = nullptr;  // a copy of the log that outlives the component
  void OnHitBegin(Collider* o) override { Add("hit+", o); }
  void OnHitEnd(Collider* o) override { Add("hit-", o); }
  void OnOverlapBegin(Collider* o) override { Add("in+", o); }
  void OnOverlapEnd(Collider* o) override { Add("in-", o); }

 private:
  // The name is joined into a new string during the event, so the entry still reads correctly
  // after the other node is destroyed. The sink is written in the same call, which keeps shared
  // sinks in true delivery order.
  void Add(const char* what, Collider* o) {
    log.push_back(what + o->node()->name());
    if (sink) sink->push_back(log.back());
    others.push_back(o);
  }
};

MORVANE_REGISTER_COMPONENT(ContactLog);

using Log = std::vector<std::string>;

// A closed unit cube with outward faces.
MeshRef CubeMesh() {
  auto m = std::make_shared<Mesh>();
  // The bits of the index choose the corner: bit 0 picks the sign of x, bit 1 of y, bit 2 of z.
  // Vertex 5 (binary 101) is therefore (0.5, -0.5, 0.5).
  for (int i = 0; i < 8; ++i)
    m->vertices.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
  // Twelve triangles, two for each face, wound so that the cross product of their edges points out
  // of the cube. For 0, 2, 1 the edges are (0, 1, 0) and (1, 0, 0), whose cross product is (0, 0,
  // -1), outward for the face at z = -0.5. Reordering the indices of a triangle can turn it
  // inward.
  m->submeshes = {{0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                   2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5}};
  // The vertices were written straight into the mesh's field, so the bounds are worked out here,
  // once the vertices are in place.
  m->RecalculateBounds();
  return m;
}

// GoogleTest constructs a new fixture for each test, so a test starts with its own scene and sees
// no nodes, contacts or bodies from another.
class PhysicsTest : public ::testing::Test {
 protected:
  Scene scene;

  // The position is in world space even under a parent, because SetPosition runs after the parent
  // is set. Part, made at (1, 0, 0) under Prop at (0, 3, 0), ends up 3 below it rather than level
  // with it. Work out child positions in these tests from the world origin, not from the parent.
  Node* Node_(const std::string& name, Vec3 pos, Node* parent = nullptr) {
    Node* n = scene.CreateNode(name, parent);
    n->SetPosition(pos);
    return n;
  }
  BoxCollider* Box(Node* n, Vec3 size = Vec3::One(), bool trigger = false) {
    auto* b = n->AddComponent<BoxCollider>();
    b->SetSize(size);
    b->SetTrigger(trigger);
    return b;
  }
  // The collider is static because its node gets no Rigidbody and has no parent that could supply
  // one. Passing the returned node to Body afterwards turns it into a body, which some tests do.
  Node* StaticBox(const std::string& name, Vec3 pos, Vec3 size = Vec3::One(), bool trigger = false) {
    Node* n = Node_(name, pos);
    Box(n, size, trigger);
    return n;
  }
  // Bodies are dynamic but weightless unless asked otherwise, so a body in a test stays put until
  // the test moves it, gives it a velocity or lets something push it.
  Rigidbody* Body(Node* n, bool kinematic = false, bool gravity = false) {
    auto* rb = n->AddComponent<Rigidbody>();
    rb->SetKinematic(kinematic);
    rb->SetUseGravity(gravity);
    return rb;
  }
  // The returned pointer dies with the node. A test that destroys the node has to read the history
  // through the log's sink instead.
  ContactLog* Listen(Node* n) { return n->AddComponent<ContactLog>(); }
  // Each frame lasts exactly one fixed step, so n frames advance physics by n steps with no time
  // left over. With steps of 0.02 s, Step(50) is one second.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) scene.Frame(Time::kFixedDeltaTime);
  }
  PhysicsWorld& world() { return scene.System<PhysicsWorld>(); }
  // Keeps the order of the hits, so comparing the result with a list of names checks the order as
  // well as the content.
  std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (auto& h : hits) out.push_back(h.collider->node()->name());
    return out;
  }
  std::vector<std::string> Names(const std::vector<Collider*>& cs) {
    std::vector<std::string> out;
    for (auto* c : cs) out.push_back(c->node()->name());
    return out;
  }
};

// ---------------------------------------------------------------- triggers and hits

TEST_F(PhysicsTest, TriggerBeginsAndEndsOnceAsABodyPassesThrough) {
  Node* gate = StaticBox("Gate", {0, 0, 0}, {1, 1, 1}, true);
  auto* gateLog = Listen(gate);
  Node* ball = Node_("Ball", {-3, 0, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(0.25f);
  Body(ball, true);
  auto* ballLog = Listen(ball);
  // The gate reaches 0.5 from the origin and the ball 0.25 from its centre, so they touch while
  // |x| is below 0.75. Moving 0.1 a step, the ball is first inside at i = 23 (x = -0.7) and out
  // again at i = 38 (x = 0.8). The steps in between must add nothing to either log.
  for (int i = 0; i < 60; ++i) {
    ball->SetPosition({-3 + i * 0.1f, 0, 0});
    Step();
  }
  EXPECT_EQ(gateLog->log, (Log{"in+Ball", "in-Ball"}));
  EXPECT_EQ(ballLog->log, (Log{"in+Gate", "in-Gate"}));
}

TEST_F(PhysicsTest, ManyOverlapsBeginAndEndInTheOrderOfTheirColliders) {
  // Enough pairs for the step's bulk sorting, with serials either side of 256.
  for (int i = 0; i < 253; ++i) StaticBox("Far" + std::to_string(i), {1000.0f + 3 * i, 0, 0});
  // One list shared by the three zones' logs, so it records the order in which events reach
  // different nodes.
  Log sink;
  std::vector<Node*> zones;
  // The zones sit in the same place and reach 2 from the origin, so they overlap one another as
  // well as every small box made below. The far boxes start at x = 1000 and touch nothing.
  for (int z = 0; z < 3; ++z) {
    zones.push_back(StaticBox("Z" + std::to_string(z), {0, 0, 0}, {4, 4, 4}, true));
    Listen(zones.back())->sink = &sink;
  }
  std::vector<std::string> boxes;
  // Since 7 and 30 share no factor, (b * 7) % 30 visits each of the 30 places once. B0 lands at x
  // = -1.5, B1 at -0.8 and B2 at -0.1, so order along x differs from order of creation.
  for (int b = 0; b < 30; ++b) {
    boxes.push_back("B" + std::to_string(b));
    // Created out of place order, so the broadphase meets them in another order than serials.
    StaticBox(boxes.back(), {0.1f * static_cast<float>((b * 7) % 30) - 1.5f, 0, 0}, {0.2f, 0.2f, 0.2f});
  }
  Step();
  // Pair by pair, lower serial first; both sides of a zone-zone pair hear it, lower side first.
  auto expected = [&](const char* sign) {
    // For Z0 this gives Z1, Z0, Z2, Z0 and then B0 to B29: Z0 hears Z1, Z1 hears Z0, and so on. A
    // zone-box pair adds one entry because the boxes have no log. In total that is 3 zone pairs
    // twice plus 3 times 30 boxes, 96 entries.
    Log want;
    for (int z = 0; z < 3; ++z) {
      for (int o = z + 1; o < 3; ++o) {
        want.push_back(sign + zones[o]->name());
        want.push_back(sign + zones[z]->name());
      }
      for (const std::string& b : boxes) want.push_back(sign + b);
    }
    return want;
  };
  EXPECT_EQ(sink, expected("in+"));
  sink.clear();
  // The zones go to heights 500, 600 and 700, apart from each other too, so the zone-zone pairs
  // end in the same step as the pairs with the boxes.
  for (int z = 0; z < 3; ++z) zones[z]->SetPosition({0, 500.0f + 100 * z, 0});
  Step();
  EXPECT_EQ(sink, expected("in-"));
}

TEST_F(PhysicsTest, ABodyDrivenIntoAWallHitsItStopsAndEndsWhenPulledAway) {
  Node* wall = StaticBox("Wall", {2, 0, 0}, {1, 4, 4});
  wall->SetTag("Wall");
  auto* wallLog = Listen(wall);
  Node* rider = Node_("Rider", {0, 0, 0});
  Box(rider, {1, 1, 1});
  Rigidbody* rb = Body(rider);
  auto* riderLog = Listen(rider);
  rb->SetVelocity({5, 0, 0});
  // The wall's face is at x = 1.5 and the rider reaches 0.5 ahead, so they meet with the rider at
  // x = 1. At 5 units a second it covers 0.1 a step and arrives after about 10 steps; the
  // remaining steps press it against the wall without a second begin being allowed.
  Step(30);
  EXPECT_EQ(riderLog->log, (Log{"hit+Wall"}));
  EXPECT_EQ(wallLog->log, (Log{"hit+Rider"}));
  ASSERT_EQ(riderLog->others.size(), 1u);
  EXPECT_TRUE(riderLog->others[0]->node()->CompareTag("Wall"));
  EXPECT_LT(rider->position().x, 1.05f);  // held outside the wall (faces meet at x = 1)
  EXPECT_GT(rider->position().x, 0.9f);

  // The velocity is cleared before the teleport, because the step that follows would otherwise
  // carry the rider on from x = -2 and the exact check on its position would fail.
  rb->SetVelocity({});
  rider->SetPosition({-2, 0, 0});  // a teleport by game code
  Step();
  EXPECT_EQ(riderLog->log, (Log{"hit+Wall", "hit-Wall"}));
  EXPECT_EQ(wallLog->log, (Log{"hit+Rider", "hit-Rider"}));
  EXPECT_FLOAT_EQ(rider->position().x, -2);
}

TEST_F(PhysicsTest, AChildTriggerReportsToItsNodeAndToItsBodysNode) {
  Node* thing = StaticBox("Thing", {0, 0, 2});
  auto* thingLog = Listen(thing);
  Node* rider = Node_("Rider", {0, 0, 0});
  Box(rider, {0.5f, 0.5f, 0.5f});
  Body(rider, true);
  auto* riderLog = Listen(rider);
  Node* weapon = Node_("Weapon", {0, 0, 1}, rider);
  // The weapon spans z from 0.2 to 1.8. It enters Thing, which starts at 1.5, and also the rider's
  // own box, which ends at 0.25. That second overlap is inside one body and must stay out of the
  // logs.
  Box(weapon, {0.4f, 0.4f, 1.6f}, true);
  auto* weaponLog = Listen(weapon);
  Step();
  EXPECT_EQ(weaponLog->log, (Log{"in+Thing"}));
  EXPECT_EQ(riderLog->log, (Log{"in+Thing"}));  // the rider hears its weapon, not its own body
  // The other side is told of the collider that touched it, the weapon's, and not of the body that
  // carries it.
  EXPECT_EQ(thingLog->log, (Log{"in+Weapon"}));
  EXPECT_EQ(weapon->GetComponent<BoxCollider>()->attachedRigidbody(), rider->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, ATriggerOnTheBodysOwnNodeIsHeardOncePerComponent) {
  StaticBox("Thing", {0, 0, 0});
  Node* rider = Node_("Rider", {0, 0, 0.5f});
  Box(rider, {1, 1, 1}, true);
  Body(rider, true);
  auto* riderLog = Listen(rider);
  // Here the trigger's node and its body's node are the same one, so reporting to both, as for a
  // child trigger, must still give the listener a single entry.
  Step();
  EXPECT_EQ(riderLog->log, (Log{"in+Thing"}));
}

TEST_F(PhysicsTest, EachChildColliderOfABodyIsReportedAsItself) {
  // Bodies carry several colliders (a rider's joints); the one that touches must be the one named.
  Node* wall = StaticBox("Wall", {3, 0, 0}, {1, 4, 4});
  auto* wallLog = Listen(wall);
  Node* rider = Node_("Rider", {0, 0, 0});
  Body(rider, true);
  Box(Node_("Head", {0, 1, 0}, rider), {0.5f, 0.5f, 0.5f});
  // The hand spans x from 2.15 to 2.65 and reaches 0.15 into the wall, whose face is at 2.5. The
  // head ends at 0.25, so a report naming it would mean the wrong collider of the body was picked.
  Box(Node_("Hand", {2.4f, 0, 0}, rider), {0.5f, 0.5f, 0.5f});
  Node* heavy = Node_("Heavy", {0, 5, 0});
  Box(heavy);
  Body(heavy);
  Step();
  EXPECT_EQ(wallLog->log, Log{});  // a kinematic body against a static one: no contact, as the scenes expect
  // Nothing is moved here. The shapes already intersect, and turning the body dynamic is what lets
  // the pair count as a hit at the next step.
  rider->GetComponent<Rigidbody>()->SetKinematic(false);
  Step();
  EXPECT_EQ(wallLog->log, (Log{"hit+Hand"}));
}

TEST_F(PhysicsTest, SwitchingAColliderToTriggerTurnsItsHitIntoAnOverlap) {
  Node* floor = StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  auto* floorLog = Listen(floor);
  // The box's bottom lies at y = -0.05 while the floor's top is at 0, so the two touch from the
  // first step without any need for gravity.
  Node* body = Node_("Joint", {0, 0.45f, 0});
  auto* box = Box(body);
  Body(body);
  Step(2);
  EXPECT_EQ(floorLog->log, (Log{"hit+Joint"}));
  box->SetTrigger(true);
  Step();
  // The same pair changes kind within one step: the hit ends first and the overlap begins after
  // it, so a listener never holds both at once.
  EXPECT_EQ(floorLog->log, (Log{"hit+Joint", "hit-Joint", "in+Joint"}));
}

TEST_F(PhysicsTest, CollidersOfOneBodyNeverReportEachOther) {
  Node* rider = Node_("Rider", {0, 0, 0});
  Box(rider);
  Body(rider, true);
  auto* riderLog = Listen(rider);
  Node* weapon = Node_("Weapon", {0, 0, 0.5f}, rider);
  // The weapon covers z from 0 to 1 and the rider's box reaches 0.5, so they overlap through all
  // three steps. What keeps the log empty is the shared body, not distance.
  Box(weapon, Vec3::One(), true);
  Step(3);
  EXPECT_EQ(riderLog->log, Log{});
}

TEST_F(PhysicsTest, TriggersOverlapEachShapeOnlyWhenTheyTouch) {
  // Trigger shape at the origin, a static shape whose surface is `reach` along x when touching.
  struct Case {
    const char* name;
    // Plain function pointers are enough, since the shape makers below capture nothing and convert
    // to them.
    void (*trigger)(Node*);
    void (*other)(Node*);
    // The distance between the two nodes at which the surfaces just meet: half the trigger's
    // extent along x plus half the other's.
    float reach;
    Quat turn;
  };
  auto box = [](Node* n) { n->AddComponent<BoxCollider>(); };
  auto ball = [](Node* n) { n->AddComponent<SphereCollider>(); };
  auto rod = [](Node* n) {  // from x = -1 to 1, radius 0.25
    auto* c = n->AddComponent<CapsuleCollider>();
    c->SetRadius(0.25f);
    c->SetDirection(0);
  };
  auto post = [](Node* n) { n->AddComponent<CapsuleCollider>()->SetRadius(0.25f); };  // upright
  auto hull = [](Node* n) {
    auto* m = n->AddComponent<MeshCollider>();
    m->SetMesh(CubeMesh());
    m->SetConvex(true);
  };
  auto surface = [](Node* n) { n->AddComponent<MeshCollider>()->SetMesh(CubeMesh()); };
  // The rod reaches 1 along x and the ball 0.5, so they touch at 1.5; two posts of radius 0.25
  // touch at 0.5. A unit box turned 45 degrees about y points a corner along x, half a diagonal or
  // 0.70711 from its centre, so that case touches at 0.5 + 0.70711.
  const Case cases[] = {
      {"box-box", box, box, 1.0f, Quat::Identity()},
      {"box-turned box", box, box, 0.5f + 0.70711f, Quat::Euler(0, 45, 0)},
      {"box-ball", box, ball, 1.0f, Quat::Identity()},
      {"ball-ball", ball, ball, 1.0f, Quat::Identity()},
      {"rod-ball", rod, ball, 1.5f, Quat::Identity()},
      {"post-post", post, post, 0.5f, Quat::Identity()},
      {"rod-box", rod, box, 1.5f, Quat::Identity()},
      {"box-hull", box, hull, 1.0f, Quat::Identity()},
      {"ball-surface", ball, surface, 1.0f, Quat::Identity()},
  };
  for (const Case& c : cases) {
    // Each pair is tried just apart and just touching: box against box at 1.03 and at 0.97. Any
    // collision margin the shapes carry must therefore not shift the answer by as much as 0.03.
    for (float gap : {0.03f, -0.03f}) {
      SCOPED_TRACE(std::string(c.name) + (gap > 0 ? " apart" : " touching"));
      // A new scene for each try keeps earlier shapes out of the way. Neither node gets a
      // Rigidbody, so the table also requires that a static trigger reports static things.
      Scene local;
      Node* t = local.CreateNode("Trigger");
      c.trigger(t);
      // Looked up by the base type, so the line works for whichever shape the case's maker has
      // added; the maker has to run first.
      t->GetComponent<Collider>()->SetTrigger(true);
      auto* heard = t->AddComponent<ContactLog>();
      Node* o = local.CreateNode("Other");
      o->SetPosition({c.reach + gap, 0, 0});
      o->SetRotation(c.turn);
      c.other(o);
      local.Frame(Time::kFixedDeltaTime);
      EXPECT_EQ(heard->log, gap > 0 ? Log{} : Log{"in+Other"});
    }
  }
}

TEST_F(PhysicsTest, EndsOfAStepComeBeforeItsBegins) {
  auto* aLog = Listen(StaticBox("A", {0, 0, 0}, Vec3::One(), true));
  auto* bLog = Listen(StaticBox("B", {5, 0, 0}, Vec3::One(), true));
  Node* unit = Node_("Unit", {0, 0, 0});
  Box(unit, {0.5f, 0.5f, 0.5f});
  Body(unit, true);
  auto* unitLog = Listen(unit);
  Step();
  // A and B are 5 apart, so this one move leaves the first trigger and enters the second, putting
  // an end and a begin into the same step.
  unit->SetPosition({5, 0, 0});
  Step();
  EXPECT_EQ(unitLog->log, (Log{"in+A", "in-A", "in+B"}));
  EXPECT_EQ(aLog->log, (Log{"in+Unit", "in-Unit"}));
  EXPECT_EQ(bLog->log, (Log{"in+Unit"}));
}

// Deactivates whatever it starts to overlap, as a rule that kills on touch would.
class Killer : public Component {
  MORVANE_COMPONENT(Killer)
 public:
  Log log;
  // The entry is written before the deactivation, because switching the node off ends its contacts
  // and so sets off further events for this same component.
  void OnOverlapBegin(Collider* o) override {
    log.push_back("in+" + o->node()->name());
    o->node()->SetActive(false);
  }
  void OnOverlapEnd(Collider* o) override { log.push_back("in-" + o->node()->name()); }
};
MORVANE_REGISTER_COMPONENT(Killer);

TEST_F(PhysicsTest, ContactsEndedByAHandlerAreDeliveredAfterTheEventAtHand) {
  Node* gate = StaticBox("Gate", {0, 0, 0}, {4, 1, 1}, true);
  auto* killer = gate->AddComponent<Killer>();
  Node* a = StaticBox("A", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
  Node* b = StaticBox("B", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
  auto* aLog = Listen(a);
  Step();
  // Both begins belong to one step. Each handler call switches its box off, yet the resulting ends
  // wait until the begins have gone out, so the log shows in+B before in-A.
  EXPECT_EQ(killer->log, (Log{"in+A", "in+B", "in-A", "in-B"}));
  // A hears a complete begin and end, although its node was switched off by the handling of that
  // very begin.
  EXPECT_EQ(aLog->log, (Log{"in+Gate", "in-Gate"}));
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  Step();
  EXPECT_EQ(killer->log.size(), 4u);
}

TEST_F(PhysicsTest, DisabledComponentsStillHearContacts) {
  // As in the engine the scenes come from: a script can wake itself up on a contact.
  Node* gate = StaticBox("Gate", {0, 0, 0}, Vec3::One(), true);
  auto* gateLog = Listen(gate);
  // This disables the listening component alone. The gate's collider stays enabled, so the overlap
  // is still found and the hook still called.
  gateLog->SetEnabled(false);
  StaticBox("Thing", {0, 0, 0});
  Step();
  EXPECT_EQ(gateLog->log, (Log{"in+Thing"}));
}

TEST_F(PhysicsTest, DeactivatingARiderEndsItsWeaponsOverlapsForWeaponAndRider) {
  StaticBox("Thing", {0, 0, 1});
  Node* rider = Node_("Rider", {0, 0, 0});
  Body(rider);
  auto* riderLog = Listen(rider);
  Node* weapon = Node_("Weapon", {0, 0, 1}, rider);
  Box(weapon, {0.2f, 0.2f, 1}, true);
  auto* weaponLog = Listen(weapon);
  Step();
  ASSERT_EQ(riderLog->log, (Log{"in+Thing"}));
  // No step follows before the checks: the ends are delivered inside this call, and they reach the
  // rider and the weapon although both nodes are now inactive.
  rider->SetActive(false);
  EXPECT_EQ(riderLog->log, (Log{"in+Thing", "in-Thing"}));
  EXPECT_EQ(weaponLog->log, (Log{"in+Thing", "in-Thing"}));
}

// ---------------------------------------------------------------- leaving the world

TEST_F(PhysicsTest, DisablingOrDeactivatingAColliderEndsItsContactsAtOnce) {
  struct Case {
    const char* name;
    // The two ways of taking a collider out, switching off the component or its whole node, must
    // look the same to the other side, so both run through the same checks.
    void (*off)(Node*);
    void (*on)(Node*);
  };
  const Case cases[] = {
      {"disabled", [](Node* n) { n->GetComponent<BoxCollider>()->SetEnabled(false); },
       [](Node* n) { n->GetComponent<BoxCollider>()->SetEnabled(true); }},
      {"deactivated", [](Node* n) { n->SetActive(false); }, [](Node* n) { n->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Scene local;
    Node* gate = local.CreateNode("Gate");
    gate->AddComponent<BoxCollider>()->SetTrigger(true);
    auto* gateLog = gate->AddComponent<ContactLog>();
    Node* thing = local.CreateNode("Thing");
    thing->AddComponent<BoxCollider>();
    auto* thingLog = thing->AddComponent<ContactLog>();
    local.Frame(Time::kFixedDeltaTime);
    ASSERT_EQ(gateLog->log, (Log{"in+Thing"}));
    c.off(thing);
    EXPECT_EQ(gateLog->log, (Log{"in+Thing", "in-Thing"}));  // delivered at once
    EXPECT_EQ(thingLog->log, (Log{"in+Gate", "in-Gate"}));
    local.Frame(Time::kFixedDeltaTime);
    EXPECT_EQ(gateLog->log.size(), 2u);  // and only once
    // The sphere lies inside both boxes, so a count of one shows that the switched-off collider
    // has left queries too and only the gate remains.
    EXPECT_TRUE(local.System<PhysicsWorld>().OverlapSphere({}, 0.1f).size() == 1);
    // Coming back is not symmetric with leaving: the new begin is expected after the next frame,
    // not inside this call.
    c.on(thing);
    local.Frame(Time::kFixedDeltaTime);
    EXPECT_EQ(gateLog->log, (Log{"in+Thing", "in-Thing", "in+Thing"}));
  }
}

TEST_F(PhysicsTest, DestroyingANodeEndsItsContactsForTheOthersOnly) {
  Node* gate = StaticBox("Gate", {0, 0, 0}, Vec3::One(), true);
  auto* gateLog = Listen(gate);
  Node* unit = Node_("Unit", {0, 0, 0});
  Body(unit, true);
  Node* joint = Node_("Joint", {0, 0, 0}, unit);
  Box(joint, {0.5f, 0.5f, 0.5f});
  Log unitHeard;
  // The log component dies with the unit, so what it heard is read from the list outside the
  // scene.
  Listen(unit)->sink = &unitHeard;
  Step();
  ASSERT_EQ(gateLog->log, (Log{"in+Joint"}));
  ASSERT_EQ(unitHeard, (Log{"in+Gate"}));
  scene.Destroy(unit);
  Step();  // the destruction happens at the end of this frame
  EXPECT_EQ(gateLog->log, (Log{"in+Joint", "in-Joint"}));
  EXPECT_EQ(unitHeard, (Log{"in+Gate"}));  // the unit is gone: no end for it
  Step();
  EXPECT_EQ(gateLog->log.size(), 2u);
  // The joint was a child of the destroyed unit, so its collider must be gone as well, leaving the
  // gate as the single result.
  EXPECT_TRUE(world().OverlapSphere({}, 2).size() == 1);
}

TEST_F(PhysicsTest, RemovingTheRigidbodyLeavesItsCollidersStatic) {
  Node* crate = Node_("Crate", {0, 5, 0});
  auto* box = Box(crate);
  Rigidbody* rb = Body(crate, false, true);
  Step(10);
  // The height is read before the body is destroyed, so the exact comparison further down also
  // requires that the frame carrying out the destruction does not move the crate. The ten steps so
  // far dropped it by 9.81 * 0.0004 * 55, about 0.22.
  float y = crate->position().y;
  EXPECT_LT(y, 4.9f);
  scene.Destroy(rb);
  Step();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  Step(10);
  EXPECT_FLOAT_EQ(crate->position().y, y);
  EXPECT_EQ(Names(world().OverlapSphere({0, y, 0}, 0.1f)), (std::vector<std::string>{"Crate"}));
}

// ---------------------------------------------------------------- bodies

TEST_F(PhysicsTest, GravityAndVelocityIntegrateOncePerFixedStep) {
  Node* falling = Node_("Falling", {0, 10, 0});
  falling->AddComponent<SphereCollider>();
  Rigidbody* fall = Body(falling, false, true);
  Node* sliding = Node_("Sliding", {0, 10, 5});
  sliding->AddComponent<SphereCollider>();
  Rigidbody* slide = Body(sliding);
  slide->SetVelocity({3, 0, 0});
  // The numbers 1 to 50 add up to 1275, so the fall is 9.81 * 0.0004 * 1275 = 5.0031. The
  // continuous formula would give 4.905, far outside the tolerance, so the check tells the
  // stepping schemes apart.
  Step(50);  // one second
  EXPECT_NEAR(fall->velocity().y, -9.81f, 1e-3f);
  // Semi-implicit Euler: each step adds g*dt to the velocity, then moves by it.
  EXPECT_NEAR(falling->position().y, 10 - 9.81f * 0.02f * 0.02f * 50 * 51 / 2, 1e-3f);
  EXPECT_NEAR(sliding->position().x, 3, 1e-4f);
  EXPECT_NEAR(sliding->position().y, 10, 1e-6f);
  EXPECT_NEAR(world().gravity().y, -9.81f, 1e-6f);
}

TEST_F(PhysicsTest, ABodyWithOnlyTriggersFallsThroughTheFloor) {
  // A small fragment: its only collider is a trigger, so nothing holds it up.
  StaticBox("Floor", {0, -0.5f, 0}, {10, 1, 10});
  Node* bit = Node_("Bit", {0, 1, 0});
  Box(bit, {0.2f, 0.2f, 0.2f}, true);
  Body(bit, false, true);
  auto* bitLog = Listen(bit);
  // One second of free fall takes the fragment about 5 down, from y = 1 to about -4. That is well
  // clear of the floor's underside at -1, so the overlap has both begun and ended.
  Step(50);
  EXPECT_LT(bit->position().y, -2);
  EXPECT_EQ(bitLog->log, (Log{"in+Floor", "in-Floor"}));
}

TEST_F(PhysicsTest, AFrozenAxisNeitherMovesNorKeepsVelocity) {
  Node* n = Node_("Locked", {0, 0, 0});
  n->AddComponent<SphereCollider>();
  Rigidbody* rb = Body(n, false, true);
  // Set before the velocities, so that the setter below already knows which axes are locked.
  // Gravity is on for this body and must not act along the frozen y either.
  rb->SetConstraints(RigidbodyConstraints::FreezePositionY | RigidbodyConstraints::FreezeRotation);
  rb->SetVelocity({1, 2, 0});
  rb->SetAngularVelocity({1, 1, 1});
  // The frozen part is dropped when the velocity is set, before any step: (1, 2, 0) reads back as
  // (1, 0, 0).
  EXPECT_EQ(rb->velocity(), (Vec3{1, 0, 0}));
  Step(50);
  EXPECT_NEAR(n->position().x, 1, 1e-4f);
  EXPECT_FLOAT_EQ(n->position().y, 0);
  EXPECT_EQ(n->rotation(), Quat::Identity());
}

TEST_F(PhysicsTest, KinematicBodiesMoveOnlyWhenTheirNodeMoves) {
  Node* platform = Node_("Platform", {0, 0, 0});
  Box(platform, {2, 0.2f, 2});
  Rigidbody* rb = Body(platform, true, true);
  rb->SetVelocity({5, 0, 0});  // ignored by a kinematic body
  Step(20);
  EXPECT_EQ(platform->position(), (Vec3{0, 0, 0}));
  EXPECT_EQ(Names(world().RaycastAll({0, 5, 0}, {0, -1, 0})), (std::vector<std::string>{"Platform"}));
  platform->SetPosition({10, 0, 0});
  Step();
  EXPECT_EQ(platform->position(), (Vec3{10, 0, 0}));
  EXPECT_TRUE(world().RaycastAll({0, 5, 0}, {0, -1, 0}).empty());
  EXPECT_EQ(Names(world().RaycastAll({10, 5, 0}, {0, -1, 0})), (std::vector<std::string>{"Platform"}));
}

TEST_F(PhysicsTest, AKinematicBodyCarriesADynamicOneItLiftsUnder) {
  Node* lift = Node_("Lift", {0, 0, 0});
  Box(lift, {4, 0.2f, 4});
  Body(lift, true);
  Node* crate = Node_("Crate", {0, 0.6f, 0});
  Box(crate);
  Body(crate, false, true);
  Step(25);
  float rest = crate->position().y;
  EXPECT_NEAR(rest, 0.6f, 0.05f);
  for (int i = 0; i < 25; ++i) {
    // The targets are absolute heights rising 0.02 a step, so after 25 steps the lift stands at
    // 0.5. A crate that was merely overlapped and not carried would miss the check on its height.
    lift->GetComponent<Rigidbody>()->MovePosition({0, 0.02f * (i + 1), 0});
    Step();
  }
  EXPECT_NEAR(lift->position().y, 0.5f, 1e-5f);
  EXPECT_GT(crate->position().y, rest + 0.4f);
}

TEST_F(PhysicsTest, ARigidbodyAddedAtRunTimeTakesTheCollidersBelowIt) {
  Node* prop = Node_("Prop", {0, 3, 0});
  Node* part = Node_("Part", {1, 0, 0}, prop);
  auto* box = Box(part);
  Node* inner = Node_("Inner", {0, 0, 0}, part);
  auto* innerBox = Box(inner, {0.5f, 0.5f, 0.5f});
  Rigidbody* own = Body(inner);  // a nearer body keeps its collider
  Step();
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  // The new body takes the colliders below it at once, as the checks before the next step show,
  // but stops at a child that has a body of its own.
  Rigidbody* rb = Body(prop, false, true);
  EXPECT_EQ(box->attachedRigidbody(), rb);
  EXPECT_EQ(innerBox->attachedRigidbody(), own);
  // Free fall over 25 steps is 9.81 * 0.0004 * 325, about 1.28, which brings the prop from 3 to
  // about 1.72.
  Step(25);
  EXPECT_LT(prop->position().y, 2.0f);
  EXPECT_NEAR(part->position().y - prop->position().y, -3, 1e-4f);  // carried along
}

// Ownership follows the hierarchy in both directions: the collider joins the body above its new
// parent, and has none again once it is back at the top of the scene.
TEST_F(PhysicsTest, ReparentingUnderABodyMakesTheColliderPartOfIt) {
  Node* mount = Node_("Mount", {0, 0, 0});
  Box(mount);
  Rigidbody* rb = Body(mount, true);
  Node* loose = StaticBox("Loose", {5, 0, 0});
  Step();
  loose->SetParent(mount, true);
  Step();
  EXPECT_EQ(loose->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
  loose->SetParent(nullptr, true);
  Step();
  EXPECT_EQ(loose->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
}

TEST_F(PhysicsTest, ForcesDragAndVelocityChangesActAsTheirModeSays) {
  struct Case {
    ForceMode mode;
    float expected;  // x velocity after one step, mass 2, vector (10, 0, 0)
  };
  // With mass 2 and a step of 0.02 s, the four modes give 0.1, 0.2, 5 and 10. Mass counts for
  // Force and Impulse, the step's length for Force and Acceleration.
  const Case cases[] = {
      {ForceMode::Force, 10 / 2.0f * 0.02f},
      {ForceMode::Acceleration, 10 * 0.02f},
      {ForceMode::Impulse, 10 / 2.0f},
      {ForceMode::VelocityChange, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Scene local;
    Node* n = local.CreateNode("Crate");
    n->AddComponent<SphereCollider>();
    auto* rb = n->AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetMass(2);
    local.Frame(Time::kFixedDeltaTime);
    rb->AddForce({10, 0, 0}, c.mode);
    local.Frame(Time::kFixedDeltaTime);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);
    local.Frame(Time::kFixedDeltaTime);
    EXPECT_NEAR(rb->velocity().x, c.expected, 1e-4f);  // a force lasts one step
  }
  Node* n = Node_("Sled", {0, 0, 0});
  n->AddComponent<SphereCollider>();
  Rigidbody* rb = Body(n);
  rb->SetDrag(1);
  rb->SetVelocity({1, 0, 0});
  // Each step divides the speed by 1 + drag * 0.02, which leaves about 0.3715 after 50 steps.
  // Multiplying by 0.98 instead would leave about 0.3642, and the tolerance of 0.001 separates the
  // two.
  Step(50);
  EXPECT_NEAR(rb->velocity().x, std::pow(1 / 1.02f, 50), 1e-3f);
}

TEST_F(PhysicsTest, AMountedRiderKeepsItsOwnBodyAndFollowsItsMount) {
  // A rider climbs on: its node goes under the mount's waist, its body turns kinematic and its
  // joints become triggers; the mount's body keeps only its own colliders.
  Node* floor = StaticBox("Floor", {0, -0.5f, 0}, {40, 1, 40});
  floor->SetTag("Floor");
  Node* mount = Node_("Mount", {0, 0.5f, 0});
  Rigidbody* mountBody = Body(mount, false, true);
  mountBody->SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  auto* mountBox = Box(mount);
  // The height is in world space, so the waist sits 0.7 above the mount's origin at 0.5. The later
  // check on the rider's height uses that 0.7.
  Node* waist = Node_("Waist", {0, 1.2f, 0}, mount);
  Node* rider = Node_("Rider", {3, 0.5f, 0});
  Rigidbody* riderBody = Body(rider, false, true);
  auto* joint = Box(rider, {0.5f, 1, 0.5f});
  Step(10);
  rider->SetParent(waist, true);
  rider->SetLocalPosition({});
  riderBody->SetVelocity({});
  riderBody->SetKinematic(true);
  // Seated, the rider's box spans y from 0.7 to 1.7 while the mount's box reaches 1.0. As a
  // trigger it can overlap the mount by that 0.3 without the two pushing each other apart.
  joint->SetTrigger(true);
  Step();
  // The rider's body is nearer to the joint than the mount's, so the joint stays with it even
  // though the mount is now an ancestor.
  EXPECT_EQ(joint->attachedRigidbody(), riderBody);
  EXPECT_EQ(mountBox->attachedRigidbody(), mountBody);
  for (int i = 0; i < 20; ++i) {
    mount->SetPosition(mount->position() + Vec3{0.1f, 0, 0});
    Step();
  }
  EXPECT_NEAR(rider->position().x, mount->position().x, 1e-4f);
  EXPECT_NEAR(rider->position().y, mount->position().y + 0.7f, 1e-3f);  // the waist's height
  // Seen from above, the tops lie at about 1.7 for the rider, 1.0 for the mount and 0 for the
  // floor, which fixes the order of the hits.
  auto hits = world().RaycastAll({mount->position().x, 10, 0}, {0, -1, 0});
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Rider", "Mount", "Floor"}));
  // Off again: a dynamic body of its own that falls to the floor.
  rider->SetParent(nullptr, true);
  // Set down 0.1 above its resting height of 0.5, so that it has to fall as a dynamic body to pass
  // the last check.
  rider->SetPosition({-3, 0.6f, 0});
  riderBody->SetKinematic(false);
  joint->SetTrigger(false);
  Step(50);
  EXPECT_NEAR(rider->position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsTest, QueriesSeeATeleportedDynamicBodyBeforeTheStep) {
  Node* crate = Node_("Crate", {0, 0, 0});
  Box(crate);
  Body(crate);
  Step();
  // No step runs before the queries below, so they must pick up the node's new place themselves.
  // The later exact check also requires that the step does not pull the body back to where it was
  // simulated before.
  crate->SetPosition({0, 0, 8});
  EXPECT_EQ(Names(world().OverlapSphere({0, 0, 8}, 0.1f)), (std::vector<std::string>{"Crate"}));
  EXPECT_TRUE(world().OverlapSphere({0, 0, 0}, 0.1f).empty());
  Step();
  EXPECT_EQ(crate->position(), (Vec3{0, 0, 8}));
}

TEST_F(PhysicsTest, IdenticalScenesStepIdentically) {
  auto run = [](std::vector<float>& out) {
    Scene s;
    Node* floor = s.CreateNode("Floor");
    floor->SetPosition({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    for (int i = 0; i < 8; ++i) {
      Node* n = s.CreateNode("Crate");
      n->SetPosition({0.3f * i, 1.0f + 1.1f * i, 0.1f * i});
      n->SetRotation(Quat::Euler(10.0f * i, 20.0f * i, 5.0f * i));
      n->AddComponent<BoxCollider>();
      n->AddComponent<Rigidbody>()->SetAngularVelocity({0.5f, 0.1f * i, 0});
    }
    // A frame of 1/60 s is shorter than the fixed step, so some frames run no step and time is
    // carried over between frames. The run thus also covers that bookkeeping, for 2.5 seconds in
    // all.
    for (int f = 0; f < 150; ++f) s.Frame(1 / 60.f);
    for (auto& r : s.roots()) {
      Vec3 p = r->position();
      Quat q = r->rotation();
      out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
  };
  std::vector<float> a, b;
  run(a);
  run(b);
  // Compared without a tolerance, seven numbers for each root node: the slightest difference in
  // the order of pairs or in rounding between two runs would show.
  EXPECT_EQ(a, b);
}

// ---------------------------------------------------------------- scale and shapes

TEST_F(PhysicsTest, CollidersFollowTheirNodesScaleAndSize) {
  Node* prop = StaticBox("Prop", {0, 0, 0});
  auto hitX = [&] {
    auto hits = world().RaycastAll({-10, 0, 0}, {1, 0, 0});
    return hits.empty() ? 0.0f : hits[0].point.x;
  };
  EXPECT_NEAR(hitX(), -0.5f, 1e-3f);
  // There is no step in this test, so each change of scale, size or centre has to reach the ray
  // query directly.
  prop->SetLocalScale({4, 1, 1});
  EXPECT_NEAR(hitX(), -2.0f, 1e-3f);
  prop->GetComponent<BoxCollider>()->SetSize({2, 1, 1});
  EXPECT_NEAR(hitX(), -4.0f, 1e-3f);
  // The box is 2 * 4 = 8 long and its centre moves to -1 * 4 = -4, so it spans x from -8 to 0.
  prop->GetComponent<BoxCollider>()->SetCenter({-1, 0, 0});  // in local units: 4 world units
  EXPECT_NEAR(hitX(), -8.0f, 1e-3f);
  // The centre now lands at -1 * -4 = 4 while the length stays 8, so the box spans 0 to 8 and the
  // ray meets it at 0.
  prop->SetLocalScale({-4, 1, 1});  // mirrored: the centre swaps sides, the box keeps its size
  EXPECT_NEAR(hitX(), 0.0f, 1e-3f);
}

TEST_F(PhysicsTest, AGrowingWeaponStartsOverlappingAtTheNextStep) {
  // A weapon grows on every hit: the node's scale and the box's size both change.
  Node* thing = StaticBox("Thing", {0, 0, 3});
  auto* thingLog = Listen(thing);
  Node* rider = Node_("Rider", {0, 0, 0});
  Body(rider, true);
  Node* weapon = Node_("Weapon", {0, 0, 0}, rider);
  auto* blade = Box(weapon, {0.2f, 0.2f, 2}, true);
  // The weapon reaches z = 1, short of Thing, whose near face is at 2.5.
  Step();
  EXPECT_EQ(thingLog->log, Log{});
  weapon->SetLocalScale({1, 1, 2});  // reaches z = 2
  Step();
  EXPECT_EQ(thingLog->log, Log{});
  blade->SetSize({0.2f, 0.2f, 3});  // reaches z = 3
  Step();
  EXPECT_EQ(thingLog->log, (Log{"in+Weapon"}));
  // The parent's scale multiplies in: the blade is 3 * 2 * 0.5 = 3 long and reaches z = 1.5, so it
  // no longer touches.
  rider->SetLocalScale({0.5f, 0.5f, 0.5f});  // the rider shrinks, and its weapon with it
  Step();
  EXPECT_EQ(thingLog->log, (Log{"in+Weapon", "in-Weapon"}));
}

TEST_F(PhysicsTest, SphereAndCapsuleScaleWithTheirNodes) {
  Node* ball = Node_("Ball", {0, 0, 0});
  ball->AddComponent<SphereCollider>()->SetRadius(1);
  ball->SetLocalScale({1, 3, 2});  // the largest axis sets the radius
  Node* pill = Node_("Pill", {0, 0, 20});
  auto* cap = pill->AddComponent<CapsuleCollider>();
  cap->SetRadius(0.5f);
  cap->SetHeight(4);
  cap->SetDirection(0);  // along x
  // Only the axis along the capsule is stretched: the height becomes 8, with ends at x = -4 and 4,
  // while the radius follows the other axes and stays 0.5.
  pill->SetLocalScale({2, 1, 1});
  auto first = [&](Vec3 from, Vec3 dir) {
    auto hits = world().RaycastAll(from, dir);
    // A miss returns a point far from every expected value, so it fails the check instead of
    // passing by chance.
    return hits.empty() ? Vec3{999, 999, 999} : hits[0].point;
  };
  EXPECT_NEAR(first({-10, 0, 0}, {1, 0, 0}).x, -3, 1e-3f);
  EXPECT_NEAR(first({-10, 0, 20}, {1, 0, 0}).x, -4, 1e-3f);
  EXPECT_NEAR(first({0, 10, 20}, {0, -1, 0}).y, 0.5f, 1e-3f);
}

TEST_F(PhysicsTest, MeshCollidersUseTheSurfaceOrItsHull) {
  // An open bowl: a floor square and one wall at +x.
  auto mesh = std::make_shared<Mesh>();
  mesh->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}, {1, 2, -1}, {1, 2, 1}};
  // Four triangles, wound so that the floor faces up and the wall faces -x, both toward the inside
  // of the bowl. The wall rises to y = 2 along x = 1.
  mesh->submeshes = {{0, 2, 1, 0, 3, 2, 1, 2, 5, 1, 5, 4}};
  mesh->RecalculateBounds();
  Node* surface = Node_("Surface", {0, 0, 0});
  surface->AddComponent<MeshCollider>()->SetMesh(mesh);
  Node* hull = Node_("Hull", {0, 0, 10});
  auto* hc = hull->AddComponent<MeshCollider>();
  hc->SetMesh(mesh);
  hc->SetConvex(true);
  // From above the floor at x = 0 a ray meets the surface's floor, but the hull's slanted top.
  auto down = [&](float z) {
    auto hits = world().RaycastAll({0, 5, z}, {0, -1, 0});
    return hits.empty() ? -99.0f : hits[0].point.y;
  };
  EXPECT_NEAR(down(0), 0, 1e-3f);
  // The hull closes the bowl with a slope from y = 0 at x = -1 to y = 2 at x = 1, so it is 1 high
  // at x = 0. Doubling the y scale below raises that to 2.
  EXPECT_NEAR(down(10), 1, 0.02f);
  surface->SetLocalScale({1, 1, 1});
  hull->SetLocalScale({1, 2, 1});
  EXPECT_NEAR(down(10), 2, 0.03f);
}

// ---------------------------------------------------------------- queries

TEST_F(PhysicsTest, RaycastAllReturnsHitsInOrderAndSkipsLayerTwoByDefault) {
  StaticBox("Far", {6, 0, 0});
  StaticBox("Near", {2, 0, 0});
  Node* ignored = StaticBox("Ignored", {4, 0, 0});
  ignored->SetLayer(2);
  StaticBox("Gate", {8, 0, 0}, Vec3::One(), true);
  StaticBox("Aside", {4, 3, 0});

  // The direction is given with length 2 on purpose for the distances below: 1.5 to the near face
  // shows that they are in world units and not multiples of the vector. Far was created before
  // Near, so creation order would give a different list.
  auto hits = world().RaycastAll({0, 0, 0}, {2, 0, 0});
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Near", "Far", "Gate"}));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_NEAR(hits[0].distance, 1.5f, 1e-3f);
  EXPECT_NEAR(hits[1].distance, 5.5f, 1e-3f);
  EXPECT_NEAR(hits[0].point.x, 1.5f, 1e-3f);
  EXPECT_NEAR(hits[0].normal.x, -1, 1e-3f);
  EXPECT_EQ(hits[0].rigidbody(), nullptr);

  EXPECT_EQ(Names(world().RaycastAll({0, 0, 0}, {1, 0, 0}, 20, PhysicsWorld::kAllLayers)),
            (std::vector<std::string>{"Near", "Ignored", "Far", "Gate"}));
  EXPECT_EQ(Names(world().RaycastAll({0, 0, 0}, {1, 0, 0}, 20, Layers::kDefaultQueryMask, false)),
            (std::vector<std::string>{"Near", "Far"}));
  // The length limits the hits: Near is met at 1.5, while Far would be met at 5.5, past the limit
  // of 4.
  EXPECT_EQ(Names(world().RaycastAll({0, 0, 0}, {1, 0, 0}, 4)), (std::vector<std::string>{"Near"}));
  EXPECT_EQ(Names(Physics::RaycastAll(scene, {0, 0, 0}, {1, 0, 0}, 4)), (std::vector<std::string>{"Near"}));
  RaycastHit nearest;
  // Cast from the other side, where the trigger's face at x = 8.5 comes first, so the single-hit
  // query counts triggers by default as well.
  ASSERT_TRUE(Physics::Raycast(scene, {10, 0, 0}, {-1, 0, 0}, nearest));
  EXPECT_EQ(nearest.node()->name(), "Gate");
}

TEST_F(PhysicsTest, RaysReportEachColliderOfABodySeparately) {
  Node* rider = Node_("Rider", {0, 0, 0});
  Body(rider, true);
  Box(Node_("Back", {-1, 0, 0}, rider), {0.5f, 0.5f, 0.5f});
  Box(Node_("Front", {1, 0, 0}, rider), {0.5f, 0.5f, 0.5f});
  // One ray through one body gives a hit for each collider it crosses, ordered by distance, and
  // each hit leads back to the shared body.
  auto hits = world().RaycastAll({-5, 0, 0}, {1, 0, 0});
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Back", "Front"}));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].rigidbody(), rider->GetComponent<Rigidbody>());
}

TEST_F(PhysicsTest, OverlapSphereFindsWhatTouchesItOnAnyLayer) {
  StaticBox("Touching", {1.4f, 0, 0});  // its face is at 0.9
  StaticBox("Apart", {2.0f, 0, 0});     // its face is at 1.5
  Node* hidden = StaticBox("Hidden", {0, 0, -1});
  hidden->SetLayer(2);
  StaticBox("Gate", {0, 0, 1}, Vec3::One(), true);
  Node* unit = Node_("Unit", {0, 0, 0});
  Body(unit);
  unit->AddComponent<SphereCollider>()->SetRadius(0.2f);

  // Results come in order of creation, not by distance, and the default here includes layer 2,
  // unlike the ray query. The check below passes a mask and turns triggers off, which removes
  // Hidden and Gate respectively.
  EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1)),
            (std::vector<std::string>{"Touching", "Hidden", "Gate", "Unit"}));
  EXPECT_EQ(Names(world().OverlapSphere({0, 0, 0}, 1, Layers::kDefaultQueryMask, false)),
            (std::vector<std::string>{"Touching", "Unit"}));
  EXPECT_EQ(Names(Physics::OverlapSphere(scene, {10, 0, 0}, 1)), std::vector<std::string>{});
}

TEST_F(PhysicsTest, BoxCastAllOrdersHitsByDistanceWithStartOverlapsFirst) {
  // The boxes are created out of order along the sweep, so that sorting by distance is needed to
  // pass.
  StaticBox("Third", {0, 0, 9});
  StaticBox("Second", {0.9f, 0, 5});  // only the sweep's edge reaches it
  StaticBox("First", {0, 0, 3});
  StaticBox("Start", {0, 0, 0});
  StaticBox("Missed", {3, 0, 5});
  Node* ignored = StaticBox("Ignored", {0, 0, 7});
  ignored->SetLayer(2);
  auto hits = world().BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Identity(), 10);
  EXPECT_EQ(Names(hits), (std::vector<std::string>{"Start", "First", "Second", "Third"}));
  ASSERT_EQ(hits.size(), 4u);
  // A box already overlapped at the start gets distance 0, and its normal points straight back
  // against the cast, as there is no surface the sweep arrived at.
  EXPECT_EQ(hits[0].distance, 0);
  EXPECT_EQ(hits[0].normal, (Vec3{0, 0, -1}));
  // Distances are what the box travels, not what separates the centres: First's face is at z = 2.5
  // and the moving box reaches 0.5 ahead, so it stops after 2.
  EXPECT_NEAR(hits[1].distance, 2, 0.02f);
  EXPECT_NEAR(hits[2].distance, 4, 0.02f);
  EXPECT_NEAR(hits[3].distance, 8, 0.02f);
  // Turned 45 degrees about y, the box's corner reaches "Second" (faces at z = 5.5) from z = 6.2.
  auto straight = world().BoxCastAll({0.9f, 0, 6.2f}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, Quat::Identity(), 0.01f);
  EXPECT_EQ(Names(straight), std::vector<std::string>{});
  // Unturned, the box ends at z = 5.7, short of the face at 5.5. Turned, its corner reaches 6.2 -
  // 0.707 = 5.493, just past the face. The cast is 0.01 long, so the turn and not the travel
  // decides.
  auto turned =
      world().BoxCastAll({0.9f, 0, 6.2f}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, Quat::Euler(0, 45, 0), 0.01f);
  EXPECT_EQ(Names(turned), (std::vector<std::string>{"Second"}));
}

// A cast told which colliders it wants answers as the full cast with the others struck out: in the
// same order and at the same distances, whether a left-out collider overlaps the start, stands in
// front, or shares a body with a wanted one.
TEST_F(PhysicsTest, BoxCastAllWithAChoiceIsTheFullCastWithTheOthersStruckOut) {
  StaticBox("SkipStart", {0, 0, 0});
  StaticBox("KeepStart", {0.3f, 0, 0.2f});
  StaticBox("SkipFront", {0, 0, 2});
  StaticBox("KeepBehind", {0.4f, 0, 4});
  Node* rider = Node_("Rider", {0, 0, 7});
  Body(rider);
  // Both children are placed in world space, at z = -0.5 and 0.5, so each reaches into the box at
  // its start. One body therefore offers a wanted and an unwanted collider at once, and must not
  // be accepted or rejected as a whole.
  Box(Node_("SkipBack", {0, 0, -0.5f}, rider), {0.4f, 0.4f, 0.4f});
  Box(Node_("KeepFront", {0, 0, 0.5f}, rider), {0.4f, 0.4f, 0.4f});
  Node* others = Node_("Others", {0, 0, 9});
  Body(others);
  Box(Node_("SkipOnly", {0, 0, 0}, others), {0.4f, 0.4f, 0.4f});
  // Searching from position 0 only and comparing with 0 is a test for the prefix Keep.
  auto keep = [](const Collider* c) { return c->node()->name().rfind("Keep", 0) == 0; };
  std::vector<RaycastHit> all, kept;
  for (Quat turn : {Quat::Identity(), Quat::Euler(0, 30, 0)}) {
    world().BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, turn, 12, Layers::kDefaultQueryMask, true,
                       all);
    world().BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, turn, 12, Layers::kDefaultQueryMask, true,
                       kept, keep);
    std::vector<RaycastHit> expected;
    for (const RaycastHit& h : all)
      if (keep(h.collider)) expected.push_back(h);
    // Makes sure that the full cast did find unwanted colliders, since otherwise the comparison
    // would prove nothing about the choice.
    EXPECT_GT(all.size(), expected.size());
    ASSERT_EQ(Names(kept), Names(expected));
    EXPECT_EQ(kept.size(), 3u);  // every wanted one, the body's too
    for (size_t i = 0; i < kept.size(); ++i) {
      // Exact equality: leaving colliders out must not change how the remaining ones are computed,
      // not even in rounding.
      EXPECT_EQ(kept[i].distance, expected[i].distance) << i;
      EXPECT_EQ(kept[i].point, expected[i].point) << i;
      EXPECT_EQ(kept[i].normal, expected[i].normal) << i;
    }
  }
}

// The queries reuse their working lists and can answer into the caller's: a list from an earlier,
// different query is cleared first, and answers stay the same from one query to the next.
TEST_F(PhysicsTest, QueriesIntoAKeptListAnswerAsTheReturningOnes) {
  StaticBox("Near", {0, 0, 2});
  StaticBox("Far", {0, 0, 6});
  StaticBox("Side", {3, 0, 0});
  // These two lists are declared outside the loop, so each query below receives one still filled
  // by the query before it.
  std::vector<RaycastHit> hits;
  std::vector<Collider*> found;
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    world().BoxCastAll({0, 0, -2}, {0.5f, 0.5f, 0.5f}, {0, 0, 1}, Quat::Identity(), 10,
                       Layers::kDefaultQueryMask, true, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Near", "Far"}));
    world().BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0}, Quat::Identity(), 10,
                       Layers::kDefaultQueryMask, true, hits);
    EXPECT_EQ(Names(hits), (std::vector<std::string>{"Side"}));
    EXPECT_EQ(Names(hits), Names(world().BoxCastAll({0, 0, 0}, {0.5f, 0.5f, 0.5f}, {1, 0, 0})));
    // The sphere sits midway between Near and Far, 1.5 from the facing side of each, and stays
    // clear of Side.
    world().OverlapSphere({0, 0, 4}, 2.6f, PhysicsWorld::kAllLayers, true, found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Near", "Far"}));
    world().OverlapSphere({3, 0, 0}, 0.1f, PhysicsWorld::kAllLayers, true, found);
    EXPECT_EQ(Names(found), (std::vector<std::string>{"Side"}));
    // Finding nothing must also empty the list, which still holds Side from the call before.
    world().OverlapSphere({-9, 0, 0}, 0.1f, PhysicsWorld::kAllLayers, true, found);
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(Names(world().RaycastAll({0, 0, -5}, {0, 0, 1})), (std::vector<std::string>{"Near", "Far"}));
  }
}

TEST_F(PhysicsTest, OverlapsWithSceneryAndWithBodiesComeInOneOrder) {
  // The zone meets static things and bodies by turns of serial: their begins and ends interleave
  // by serial whichever kind they are.
  Node* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto* log = Listen(zone);
  Log begins, ends;
  for (int i = 0; i < 6; ++i) {
    const std::string name = (i % 2 ? "Body" : "Rock") + std::to_string(i);
    Node* n = StaticBox(name, {-1.5f + 0.6f * static_cast<float>(i), 0, 0}, {0.2f, 0.2f, 0.2f});
    // The body is added after the collider exists. Every second box becomes kinematic in this way,
    // and its place in the order must still be that of its creation.
    if (i % 2) Body(n, true);
    begins.push_back("in+" + name);
    ends.push_back("in-" + name);
  }
  // More steps than the begins need, so an overlap reported again on a later step would show as an
  // extra entry.
  Step(3);
  EXPECT_EQ(log->log, begins);
  log->log.clear();
  zone->SetPosition({0, 100, 0});
  Step(2);
  EXPECT_EQ(log->log, ends);
}

TEST_F(PhysicsTest, AnOverlapWithSceneryLastsThroughRebuildsOfEitherSideUntilItParts) {
  Node* zone = StaticBox("Zone", {0, 0, 0}, Vec3::One(), true);
  auto* log = Listen(zone);
  Node* rock = StaticBox("Rock", {0.6f, 0, 0});
  Step(2);
  EXPECT_EQ(log->log, (Log{"in+Rock"}));
  // Each new size rebuilds a side: Bullet drops the pair and makes it anew, still touching.
  zone->GetComponent<BoxCollider>()->SetSize({1.1f, 1.1f, 1.1f});
  Step();
  // The rock now spans x from 0.5 to 0.7 and the zone reaches 0.55, so they still touch by 0.05
  // and no end may be reported for the rebuild.
  rock->GetComponent<BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
  Step(2);
  EXPECT_EQ(log->log, (Log{"in+Rock"}));
  zone->GetComponent<BoxCollider>()->SetSize({0.5f, 0.5f, 0.5f});  // now they part
  Step();
  EXPECT_EQ(log->log, (Log{"in+Rock", "in-Rock"}));
  zone->GetComponent<BoxCollider>()->SetSize({2, 2, 2});
  Step();
  // Deactivation ends the overlap inside the call, as the check right after it shows, and the two
  // steps below must not report it again.
  rock->SetActive(false);
  EXPECT_EQ(log->log, (Log{"in+Rock", "in-Rock", "in+Rock", "in-Rock"}));
  Step(2);
  EXPECT_EQ(log->log.size(), 4u);
}

TEST_F(PhysicsTest, ABodysColliderTurnedTriggerInsideAZoneStaysInIt) {
  // As a small fragment's boxes turn into triggers: the overlap goes on, with no end and begin.
  Node* zone = StaticBox("Zone", {0, 0, 0}, {4, 4, 4}, true);
  auto* log = Listen(zone);
  Node* crate = StaticBox("Crate", {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
  Body(crate, true);
  Step(2);
  EXPECT_EQ(log->log, (Log{"in+Crate"}));
  // The zone is a trigger whichever way the crate is set, so the pair remains an overlap. A pair
  // of solid colliders differs: there the switch turns a hit into an overlap, with an end and a
  // begin.
  crate->GetComponent<BoxCollider>()->SetTrigger(true);
  Step(2);
  crate->GetComponent<BoxCollider>()->SetTrigger(false);
  Step(2);
  EXPECT_EQ(log->log, (Log{"in+Crate"}));
  crate->SetPosition({0, 50, 0});
  Step(2);
  EXPECT_EQ(log->log, (Log{"in+Crate", "in-Crate"}));
}

TEST_F(PhysicsTest, QueriesSeeAMovedStaticColliderAtOnce) {
  Node* post = StaticBox("Post", {0, 0, 0});
  Step();
  // No step follows before the queries, so the collider must be found at its new place and no
  // longer at the old one straight away.
  post->SetPosition({5, 0, 0});
  EXPECT_TRUE(world().OverlapSphere({0, 0, 0}, 0.2f).empty());
  EXPECT_EQ(Names(world().OverlapSphere({5, 0, 0}, 0.2f)), (std::vector<std::string>{"Post"}));
  Node* holder = Node_("Holder", {0, 0, 0});
  post->SetParent(holder, true);
  holder->SetPosition({0, 0, 5});  // a moved parent moves it too
  EXPECT_EQ(Names(world().RaycastAll({5, 10, 5}, {0, -1, 0})), (std::vector<std::string>{"Post"}));
}

TEST_F(PhysicsTest, AMovedStaticTriggerOverlapsAtItsNewPlace) {
  Node* zone = StaticBox("Zone", {0, 0, 0}, Vec3::One(), true);
  auto* zoneLog = Listen(zone);
  StaticBox("Thing", {10, 0, 0});
  Step();
  EXPECT_EQ(zoneLog->log, Log{});
  zone->SetPosition({10, 0, 0});
  Step();
  EXPECT_EQ(zoneLog->log, (Log{"in+Thing"}));
}

TEST_F(PhysicsTest, AStaticTriggerTurnedInPlaceFollowsItsShapeNotItsLastAnswer) {
  // The bounds keep overlapping throughout, so the pair stays; only the shapes say which way it is.
  Node* zone = StaticBox("Zone", {0, 0, 0}, Vec3::One(), true);
  auto* zoneLog = Listen(zone);
  // This box starts at 0.45 in x and in z, so it overlaps the zone's corner at (0.5, 0.5) by 0.05
  // each way.
  StaticBox("Corner", {0.95f, 0, 0.95f});
  Step(2);
  EXPECT_EQ(zoneLog->log, (Log{"in+Corner"}));
  // Turned, the zone covers the points with |x| + |z| up to 0.707. The nearest corner of the other
  // box has 0.45 + 0.45 = 0.9 and is outside, although the zone's bounds now reach 0.707 along
  // both axes.
  zone->SetRotation(Quat::Euler(0, 45, 0));
  Step(2);
  EXPECT_EQ(zoneLog->log, (Log{"in+Corner", "in-Corner"}));
  zone->SetRotation(Quat::Identity());
  Step();
  EXPECT_EQ(zoneLog->log, (Log{"in+Corner", "in-Corner", "in+Corner"}));
}

// ---------------------------------------------------------------- scene data and copies

TEST_F(PhysicsTest, SceneDataAndTemplateCopiesCarryTheSettings) {
  SceneLoader loader(scene);
  loader.AddTemplateJson(R"({"name": "Crate", "components": [
      {"type": "BoxCollider", "size": [2, 1, 1], "center": [0, 0.5, 0], "isTrigger": false},
      {"type": "Rigidbody", "mass": 3, "useGravity": false, "isKinematic": true, "constraints": 80}]})",
                         "crate.json");
  // Finish comes before the template is looked up, and a failure prints the first loading error,
  // if there is one.
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  Node* copy = scene.Instantiate(scene.FindTemplate("Crate"), {0, 0, 4}, Quat::Identity());
  auto* box = copy->GetComponent<BoxCollider>();
  auto* rb = copy->GetComponent<Rigidbody>();
  ASSERT_TRUE(box && rb);
  EXPECT_EQ(box->size(), (Vec3{2, 1, 1}));
  EXPECT_EQ(box->center(), (Vec3{0, 0.5f, 0}));
  EXPECT_EQ(rb->mass(), 3);
  EXPECT_TRUE(rb->isKinematic());
  // The number 80 in the scene data is a bit mask, read back here as the two rotation flags
  // combined.
  EXPECT_EQ(rb->constraints(), RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  // The copy's collider must belong to the copy's own body, not to the body of the template it was
  // made from.
  EXPECT_EQ(box->attachedRigidbody(), rb);
  auto hits = world().RaycastAll({-10, 0.5f, 4}, {1, 0, 0});
  ASSERT_EQ(hits.size(), 1u);
  // The copy stands at x = 0 with a box 2 wide, so the ray meets it at -1. The ray runs at y =
  // 0.5, the height the box's centre gives it.
  EXPECT_NEAR(hits[0].point.x, -1, 1e-3f);
}

}  // namespace
}  // namespace morvane
