#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {
namespace {

// A probe that records the hooks it receives, in order.
class Probe : public Component {
  MORVANE_COMPONENT(Probe)
 public:
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
  }
  std::string tag = "p";
  NodeRef other;
  Ref<Probe> peer;
  int frames = 0;
  void OnCreated() override { Calls().push_back(tag + ":created"); }
  void OnEnabled() override { Calls().push_back(tag + ":enabled"); }
  void OnDisabled() override { Calls().push_back(tag + ":disabled"); }
  void OnFirstFrame() override { Calls().push_back(tag + ":first"); }
  void OnFrame() override {
    ++frames;
    Calls().push_back(tag + ":frame");
  }
  void OnDestroyed() override { Calls().push_back(tag + ":destroyed"); }
  void Reflect(Reflector& r) override {
    r.Field("tag", tag);
    r.Field("other", other);
    r.Field("peer", peer);
  }
};
MORVANE_REGISTER_COMPONENT(Probe);

// A small family of components for lookups by base type.
class Shape : public Component {
  MORVANE_ABSTRACT_COMPONENT(Shape)
};
class Round final : public Shape {
  MORVANE_COMPONENT(Round)
};
class Square : public Shape {
  MORVANE_COMPONENT(Square)
};
class Plain : public Component {
  MORVANE_COMPONENT(Plain)
};

TEST(Components, LookupsByTypeAnswerAsACastWouldInListOrder) {
  // Lookups learn per concrete type what it is; each answer must stay with the type asked for.
  Scene scene;
  Node* a = scene.CreateNode("A");
  auto* plain = a->AddComponent<Plain>();
  auto* square = a->AddComponent<Square>();
  auto* round = a->AddComponent<Round>();
  Node* b = scene.CreateNode("B");
  auto* round2 = b->AddComponent<Round>();
  for (int pass = 0; pass < 2; ++pass) {  // the second pass answers from what the first learnt
    SCOPED_TRACE(pass);
    EXPECT_EQ(a->GetComponent<Shape>(), square);
    EXPECT_EQ(a->GetComponent<Plain>(), plain);
    EXPECT_EQ(a->GetComponent<Round>(), round);
    EXPECT_EQ(a->GetComponent<Square>(), square);
    EXPECT_EQ(b->GetComponent<Shape>(), round2);
    EXPECT_EQ(b->GetComponent<Square>(), nullptr);
    EXPECT_EQ(b->GetComponent<Plain>(), nullptr);
    std::vector<Shape*> shapes;
    a->GetComponents<Shape>(shapes);
    EXPECT_EQ(shapes, (std::vector<Shape*>{square, round}));
  }
  scene.Destroy(square);  // skipped from now on, before it goes
  EXPECT_EQ(a->GetComponent<Shape>(), round);
  EXPECT_EQ(a->GetComponent<Square>(), nullptr);
}

TEST(Handles, ReadNullOnceTheTargetIsDestroyedAtTheEndOfTheFrame) {
  Scene scene;
  Node* a = scene.CreateNode("A");
  NodeRef ref = a;
  scene.Destroy(a);
  EXPECT_TRUE(ref);  // deferred: still there during the frame
  scene.Frame(1 / 60.f);
  EXPECT_FALSE(ref);
}

TEST(Hooks, RunInLifecycleOrderAndNotOnInactiveNodes) {
  Probe::Calls().clear();
  Scene scene;
  Node* a = scene.CreateNode("A");
  a->AddComponent<Probe>()->tag = "a";
  Node* b = scene.CreateNode("B");
  b->SetActive(false);
  b->AddComponent<Probe>()->tag = "b";
  scene.Frame(1 / 60.f);
  scene.Frame(1 / 60.f);
  b->SetActive(true);
  scene.Frame(1 / 60.f);
  std::vector<std::string> want = {"p:created", "p:enabled", "a:first", "a:frame", "a:frame",
                                   "b:created", "b:enabled", "b:first", "a:frame", "b:frame"};
  EXPECT_EQ(Probe::Calls(), want);
}

TEST(Templates, CopiesRemapReferencesInsideTheTreeAndKeepOutsideOnes) {
  Scene scene;
  Node* outside = scene.CreateNode("Outside");
  auto root = scene.NewTemplateRoot("T");
  Node* child = root->AddChild(std::make_unique<Node>("Child"));
  auto* p = root->AddComponent<Probe>();
  auto* q = child->AddComponent<Probe>();
  p->other = child;
  p->peer = q;
  q->other = outside;
  Node* t = scene.AddTemplate("T", std::move(root));
  Node* copy = scene.Instantiate(t);
  auto* cp = copy->GetComponent<Probe>();
  auto* cq = copy->Find("Child")->GetComponent<Probe>();
  EXPECT_EQ(cp->other.Get(), copy->Find("Child"));
  EXPECT_EQ(cp->peer.Get(), cq);
  EXPECT_EQ(cq->other.Get(), outside);
  EXPECT_TRUE(copy->activeInHierarchy());
  EXPECT_FALSE(t->activeInHierarchy());
}

TEST(Templates, ACopyMadeAheadIsTakenByTheNextInstantiateAndStartsOnlyThen) {
  Probe::Calls().clear();
  const size_t live = LiveObjectCount();
  {
    Scene scene;
    Node* parent = scene.CreateNode("Parent");
    Node* outside = scene.CreateNode("Outside");
    auto root = scene.NewTemplateRoot("T");
    root->SetActive(true);
    Node* child = root->AddChild(std::make_unique<Node>("Child"));
    auto* p = root->AddComponent<Probe>();
    p->tag = "t";
    p->other = child;
    child->AddComponent<Probe>()->other = outside;
    Node* t = scene.AddTemplate("T", std::move(root));

    EXPECT_EQ(scene.PrepareInstance(t), 2u);
    EXPECT_EQ(scene.PrepareInstance(t), 2u);
    EXPECT_EQ(scene.PreparedCount(t), 2u);
    EXPECT_TRUE(Probe::Calls().empty());  // a copy made ahead is in no scene: no hooks yet
    // Live nodes may change before they are copied, so they are never copied ahead.
    EXPECT_EQ(scene.PrepareInstance(outside), 0u);
    EXPECT_EQ(scene.PreparedCount(outside), 0u);

    Node* a = scene.Instantiate(t, Vec3{1, 2, 3}, Quat::Identity(), parent);
    EXPECT_EQ(scene.PreparedCount(t), 1u);
    EXPECT_EQ(a->parent(), parent);
    EXPECT_EQ(a->position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(a->GetComponent<Probe>()->other.Get(), a->Find("Child"));
    EXPECT_EQ(a->Find("Child")->GetComponent<Probe>()->other.Get(), outside);
    std::vector<std::string> started = {"t:created", "t:enabled", "p:created", "p:enabled"};
    EXPECT_EQ(Probe::Calls(), started);

    scene.Instantiate(t);
    Node* fresh = scene.Instantiate(t);  // none left: copied now, as without copies ahead
    EXPECT_EQ(scene.PreparedCount(t), 0u);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetComponent<Probe>()->other.Get(), fresh->Find("Child"));
    EXPECT_EQ(Probe::Calls().size(), 3 * started.size());

    scene.PrepareInstance(t);  // left untaken when the scene goes
    Probe::Calls().clear();
  }
  // The three copies in the scene hear their end; the untaken one never started, so it hears
  // nothing, and it goes with the scene.
  EXPECT_EQ(std::count(Probe::Calls().begin(), Probe::Calls().end(), "t:destroyed"), 3);
  EXPECT_EQ(LiveObjectCount(), live);
}

TEST(Transform, EulerOrderIsZThenXThenY) {
  Quat q = Quat::Euler(90, 90, 0);
  // x turns forward down onto -y... then y turns it: forward (0,0,1) -> x90 -> (0,-1,0) -> y90 -> (0,-1,0).
  Vec3 f = q * Vec3::Forward();
  EXPECT_NEAR(f.y, -1, 1e-5);
  Vec3 r = Quat::Euler(0, 90, 0) * Vec3::Forward();
  EXPECT_NEAR(r.x, 1, 1e-5);
  Vec3 e = Quat::Euler(30, 120, 45).EulerAngles();
  EXPECT_NEAR(e.x, 30, 1e-3);
  EXPECT_NEAR(e.y, 120, 1e-3);
  EXPECT_NEAR(e.z, 45, 1e-3);
}

TEST(Transform, SetParentKeepsWorldPlacement) {
  Scene scene;
  Node* p = scene.CreateNode("P");
  p->SetPosition({1, 2, 3});
  p->SetLocalScale({2, 2, 2});
  p->SetRotation(Quat::Euler(0, 90, 0));
  Node* c = scene.CreateNode("C");
  c->SetPosition({5, 0, 0});
  c->SetParent(p, true);
  EXPECT_NEAR(c->position().x, 5, 1e-4);
  EXPECT_NEAR(c->position().y, 0, 1e-4);
  EXPECT_NEAR(c->lossyScale().x, 1, 1e-4);
}

// Sibling indices stay right whatever moved since they were last asked: a sibling inserted
// before, one destroyed or re-parented, the node itself moved in the list or to another parent,
// and roots as well as children.
TEST(Hierarchy, SiblingIndicesFollowEveryChangeOfTheList) {
  Scene scene;
  Node* p = scene.CreateNode("P");
  std::vector<Node*> kids;
  for (int i = 0; i < 5; ++i) kids.push_back(scene.CreateNode("K", p));
  auto order = [&] {
    std::string s;
    for (Node* k : kids) s += std::to_string(k->GetSiblingIndex());
    return s;
  };
  EXPECT_EQ(order(), "01234");
  kids[4]->SetSiblingIndex(0);
  EXPECT_EQ(order(), "12340");
  kids[0]->SetParent(nullptr, false);
  EXPECT_EQ(order().substr(1), "1230");
  kids[0]->SetParent(p, false);
  EXPECT_EQ(order(), "41230");
  scene.Destroy(kids[2]);
  scene.Frame(1 / 60.0f);
  kids.erase(kids.begin() + 2);
  EXPECT_EQ(order(), "3120");
  Node* root = scene.CreateNode("R");
  const int at = root->GetSiblingIndex();
  p->SetSiblingIndex(at);
  EXPECT_EQ(root->GetSiblingIndex(), at - 1);
  EXPECT_EQ(p->GetSiblingIndex(), at);
}

TEST(Transform, CachedWorldValuesFollowAnAncestorWhicheverWasReadBefore) {
  // A chain moved after one of its values was read must agree with a chain built in place.
  auto chain = [](Scene& s, Vec3 rootPos, Quat rootRot) {
    Node* g = s.CreateNode("G");
    g->SetPosition(rootPos);
    g->SetRotation(rootRot);
    g->SetLocalScale({2, 1, 1});
    Node* p = s.CreateNode("P", g);
    p->SetLocalPosition({1, 0, 0});
    p->SetLocalRotation(Quat::Euler(0, 30, 0));
    Node* c = s.CreateNode("C", p);
    c->SetLocalPosition({0, 0, 2});
    c->SetLocalRotation(Quat::Euler(10, 0, 0));
    return c;
  };
  auto expectSame = [](Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  };
  const Vec3 movedPos{3, -1, 4};
  const Quat movedRot = Quat::Euler(0, 90, 20);
  Scene ref;
  Node* want = chain(ref, movedPos, movedRot);
  const Vec3 probe{0.5f, 1, -2};
  const char* reads[] = {"position", "rotation", "inverse", "all"};
  for (const char* read : reads) {
    SCOPED_TRACE(read);
    Scene s;
    Node* c = chain(s, {}, Quat::Identity());
    std::string r = read;
    if (r == "position" || r == "all") (void)c->position();
    if (r == "rotation" || r == "all") (void)c->rotation();
    if (r == "inverse" || r == "all") (void)c->InverseTransformPoint(probe);
    uint32_t before = c->transformVersion();
    Node* g = c->parent()->parent();
    g->SetPosition(movedPos);
    g->SetRotation(movedRot);
    EXPECT_NE(c->transformVersion(), before);
    expectSame(c->position(), want->position());
    expectSame(c->forward(), want->forward());
    expectSame(c->up(), want->up());
    expectSame(c->InverseTransformPoint(probe), want->InverseTransformPoint(probe));
  }
}

TEST(Transform, WorldMatricesAreTheFullProductsBitForBit) {
  // The rounds' outcomes hang on these floats: a node's world matrix is its parent's times its
  // local one as Mat4's own product makes it, down to the sign of a zero, at any depth, with
  // zero and negative scales, flat turns and far positions among them.
  Random rng(7);
  auto pick = [&rng](float lo, float hi) {
    switch (rng.Range(0, 6)) {
      case 0:
        return 0.0f;
      case 1:
        return -0.0f;
      default:
        return rng.Range(lo, hi);
    }
  };
  Scene s;
  for (int tree = 0; tree < 40; ++tree) {
    Node* n = nullptr;
    Mat4 want;
    for (int depth = 0; depth < 6; ++depth) {
      n = s.CreateNode("N", n);
      const Vec3 t{pick(-1e4f, 1e4f), pick(-3, 3), pick(-50, 50)};
      const Quat q = rng.Range(0, 4) == 0 ? Quat::Identity()
                                          : Quat::Euler(pick(-180, 180), pick(-180, 180), pick(-180, 180));
      const Vec3 sc{pick(-2, 3), pick(-2, 3), rng.Range(0, 3) == 0 ? 1.0f : pick(-2, 3)};
      n->SetLocalPosition(t);
      n->SetLocalRotation(q);
      n->SetLocalScale(sc);
      want = depth == 0 ? Mat4::TRS(t, q, sc) : want * Mat4::TRS(t, q, sc);
      const Mat4& got = n->localToWorld();
      for (int i = 0; i < 16; ++i) {
        uint32_t a, b;
        std::memcpy(&a, &got.m[i], 4);
        std::memcpy(&b, &want.m[i], 4);
        ASSERT_EQ(a, b) << "tree " << tree << " depth " << depth << " entry " << i;
      }
    }
  }
}

TEST(Transform, ChildrenTakenOverFromAnotherNodeFollowTheirNewParent) {
  Scene s;
  Node* host = s.CreateNode("Host");
  host->SetPosition({10, 0, 0});
  (void)host->position();
  host->SetPosition({20, 0, 0});  // stale again, as it was when the loader expands a copy into it
  auto other = s.NewTemplateRoot("Other");
  auto kid = std::make_unique<Node>("Kid");
  kid->SetLocalPosition({1, 0, 0});
  Node* k = other->AddChild(std::move(kid));
  EXPECT_NEAR(k->position().x, 1, 1e-5f);  // cached under the other node
  host->TakeContentsOf(std::move(other));
  EXPECT_EQ(k->parent(), host);
  EXPECT_NEAR(k->position().x, 21, 1e-5f);
}

TEST(Loader, BuildsTreesResolvesPathsAndCopiesTemplates) {
  Probe::Calls().clear();
  Scene scene;
  SceneLoader loader(scene);
  loader.AddTemplateJson(
      R"({"name":"Row","children":[{"name":"Text","components":[{"type":"Probe","tag":"row"}]}]})",
      "row.json");
  loader.AddSceneJson(R"({"nodes":[
    {"name":"Root","components":[{"type":"Probe","tag":"root","other":"Root/Rows/R1/Text","peer":"#Leaf"}],
     "children":[{"name":"Rows","children":[{"template":"Row","name":"R1","set":{"Text":{"Probe":{"tag":"r1"}}}}]},
                 {"name":"Leaf","active":false,"components":[{"type":"Probe","tag":"leaf"}]}]}]})",
                      "scene.json");
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  Node* root = scene.FindRoot("Root");
  ASSERT_TRUE(root);
  auto* p = root->GetComponent<Probe>();
  ASSERT_TRUE(p->other);
  EXPECT_EQ(p->other->name(), "Text");
  EXPECT_EQ(p->other->GetComponent<Probe>()->tag, "r1");
  EXPECT_EQ(p->peer->tag, "leaf");
  EXPECT_FALSE(p->peer->node()->activeInHierarchy());
}

TEST(Loader, ReportsUnknownTypesAndFields) {
  Scene scene;
  SceneLoader loader(scene);
  loader.AddSceneJson(
      R"({"nodes":[{"name":"A","components":[{"type":"Nope"},{"type":"Probe","tagg":"x"}]}]})", "s");
  EXPECT_FALSE(loader.Finish());
  ASSERT_EQ(loader.errors().size(), 2u);
}

}  // namespace
}  // namespace morvane

namespace morvane {
namespace {

TEST(Hooks, TearingTheSceneDownTellsEveryCreatedComponent) {
  Probe::Calls().clear();
  {
    Scene scene;
    scene.CreateNode("A")->AddComponent<Probe>()->tag = "a";
    Node* off = scene.CreateNode("B");
    off->SetActive(false);
    off->AddComponent<Probe>()->tag = "b";  // never created: hears nothing
  }
  std::vector<std::string> want = {"p:created", "p:enabled", "a:disabled", "a:destroyed"};
  EXPECT_EQ(Probe::Calls(), want);
}

}  // namespace
}  // namespace morvane
