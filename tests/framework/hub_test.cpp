/*
 * Exercises the Public hub component, mostly through its static calls: publishing itself as
 * Public::Instance, passing events and lookups to subscribers, pooling nodes by class and group,
 * playing sounds on a list of channels, and finding, opening or closing child nodes. The HubTest
 * cases use the fixture's scene and hub, and the pool and voice fixtures call HubTest::SetUp
 * before adding their own data to both. Time moves only when a test calls scene.Frame, so checks
 * on destroyed nodes and on running sounds come after one or more frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene_data/SceneLoader.h"
#include "framework/Timer.h"
#include "hub_fixture.h"
#include "units/UnitBase.h"

namespace morvane {
namespace {

using test::ActivationProbe;
using test::HubTest;

// Adds nothing to UnitBase; it gives events a target and a source whose pointers can be told
// apart.
class TestUnit : public UnitBase {
  MORVANE_COMPONENT(TestUnit)
};

// --- lifecycle ---

TEST(HubLifecycle, PublishesItselfAndRequestsItsFrameRate) {
  Scene scene;
  Node* n = scene.CreateNode("Public");
  // The node is switched off before the component is added, so Fps can be set before the hub
  // wakes. Instance stays null until SetActive(true), and the scene then gets the 30 set here.
  n->SetActive(false);
  Public* hub = n->AddComponent<Public>();
  hub->Fps = 30;
  EXPECT_EQ(Public::Instance, nullptr);
  n->SetActive(true);
  EXPECT_EQ(Public::Instance, hub);
  EXPECT_EQ(scene.time().targetFrameRate(), 30);
  scene.Destroy(n);
  // The check for a null Instance comes after a frame, once the destroyed node and its hub are
  // gone.
  scene.Frame(0.02f);
  EXPECT_EQ(Public::Instance, nullptr);
}

TEST(HubLifecycle, SceneDataSetsTheFrameRateAndTheSoundChannels) {
  Scene scene;
  SceneLoader loader(scene);
  // Node references in scene data are paths from a root, so "Voices/V1" means the child V1 of the
  // root Voices. The pack's floatNumber 2 is what GetTimer("T") must give back below.
  loader.AddSceneJson(R"({"nodes":[
    {"name":"Voices","children":[{"name":"V0","components":[{"type":"AudioSource"}]},
                                 {"name":"V1","components":[{"type":"AudioSource"}]}]},
    {"name":"Public","components":[{"type":"Public","Fps":45,"VoiceSources":["Voices/V0","Voices/V1"]},
                                   {"type":"Timer","timer":{"numberPacks":[{"Name":"T","floatNumber":2}]}}]}]})",
                      "scene.json");
  // The error list may be empty even on failure, so it is tested before its first message is read.
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  ASSERT_NE(Public::Instance, nullptr);
  EXPECT_EQ(scene.time().targetFrameRate(), 45);
  ASSERT_EQ(Public::Instance->VoiceSources.size(), 2u);
  EXPECT_EQ(Public::Instance->VoiceSources[1].Get(),
            scene.FindPath("Voices/V1")->GetComponent<AudioSource>());
  ASSERT_NE(Timer::Instance, nullptr);
  EXPECT_EQ(Timer::Instance->GetTimer("T"), 2);
}

// --- game events ---

TEST_F(HubTest, EventsReachEveryHandlerInSubscriptionOrder) {
  Public::Event("Kill", nullptr, nullptr);  // no subscriber: nothing happens
  TestUnit* target = scene.CreateNode("T")->AddComponent<TestUnit>();
  TestUnit* source = scene.CreateNode("S")->AddComponent<TestUnit>();
  std::vector<std::string> calls;
  hub->event_UnitAndUnit.Subscribe(
      [&](const std::string& name, UnitBase* t, UnitBase* s, const BoxedValue& v) {
        calls.push_back("manager:" + name);
        // This name check also ends the recursion: the nested WeaponSizeChange enters this same
        // handler again but raises nothing further.
        if (name == "AfterKill") {
          EXPECT_EQ(t, target);
          EXPECT_EQ(s, source);
          EXPECT_EQ(BoxedInt(v), 3);
          Public::Event("WeaponSizeChange", s, s, 1.5f);  // handled at once, nested
        }
        if (name == "WeaponSizeChange") {
          EXPECT_EQ(BoxedFloat(v), 1.5f);
        }
      });
  HandlerToken mode =
      hub->event_UnitAndUnit.Subscribe([&](const std::string& name, UnitBase*, UnitBase*, const BoxedValue&) {
        calls.push_back("mode:" + name);
      });
  Public::Event("AfterKill", target, source, int32_t{3});
  // The nested raise runs to its end inside the first handler, before the outer raise reaches the
  // second. That is why "mode" sees WeaponSizeChange before AfterKill, though AfterKill was raised
  // first.
  EXPECT_EQ(calls, (std::vector<std::string>{"manager:AfterKill", "manager:WeaponSizeChange",
                                             "mode:WeaponSizeChange", "mode:AfterKill"}));

  // The map change drops the old mode's handler.
  EXPECT_TRUE(hub->event_UnitAndUnit.Unsubscribe(mode));
  // A token works once; using it again returns false and leaves the remaining handler alone.
  EXPECT_FALSE(hub->event_UnitAndUnit.Unsubscribe(mode));
  calls.clear();
  Public::Event("Touch", target, source);
  EXPECT_EQ(calls, (std::vector<std::string>{"manager:Touch"}));
}

TEST_F(HubTest, HandlersChangedDuringARaiseTakeEffectSafely) {
  std::vector<std::string> calls;
  // Zero stands for "no token yet". The first handler captures this variable by reference, so it
  // sees the token assigned after its own subscription.
  HandlerToken late = 0;
  hub->event_UnitAndUnit.Subscribe([&](const std::string&, UnitBase*, UnitBase*, const BoxedValue&) {
    calls.push_back("first");
    if (late) hub->event_UnitAndUnit.Unsubscribe(late);
    hub->event_UnitAndUnit.Subscribe(
        [&](const std::string&, UnitBase*, UnitBase*, const BoxedValue&) { calls.push_back("added"); });
  });
  late = hub->event_UnitAndUnit.Subscribe(
      [&](const std::string&, UnitBase*, UnitBase*, const BoxedValue&) { calls.push_back("late"); });
  Public::Event("X", nullptr, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));  // late was dropped, added waits
  // Keeps the second raise from unsubscribing a token that is already spent.
  late = 0;
  calls.clear();
  Public::Event("X", nullptr, nullptr);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "added"}));
  // The first handler plus one "added" from each of the two raises. The second "added" has not run
  // yet, because it was subscribed during the raise that just ended.
  EXPECT_EQ(hub->event_UnitAndUnit.size(), 3u);
}

TEST_F(HubTest, LookupChannelAnswersWithTheLastHandlersNode) {
  // Two strings select the lookup overload, which returns a node; with no subscriber the answer is
  // null.
  EXPECT_EQ(Public::Event("SceneObject", "WeaponsPoint"), nullptr);
  Node* a = scene.CreateNode("A");
  Node* b = scene.CreateNode("WeaponsPoint");
  hub->event_getSundries.Subscribe([&](const std::string&, const std::string&) -> Node* { return a; });
  EXPECT_EQ(Public::Event("SceneObject", "WeaponsPoint"), a);
  hub->event_getSundries.Subscribe([&](const std::string& c, const std::string& n) -> Node* {
    return c == "SceneObject" && n == "WeaponsPoint" ? b : nullptr;
  });
  EXPECT_EQ(Public::Event("SceneObject", "WeaponsPoint"), b);
  // The last handler's answer counts even when it is null: the first handler still returns A here,
  // but the second one replaces it with null.
  EXPECT_EQ(Public::Event("SceneObject", "Other"), nullptr);
}

// Reading converts between the two number kinds: 2.7f read as an int is cut to 2, and the int 4
// reads as 4.0f. An empty box reads as 0 but is still told apart from a box that holds 0.0f.
TEST(BoxedValueTest, ReadsAsIntOrFloat) {
  EXPECT_TRUE(BoxedIsNone(BoxedValue{}));
  EXPECT_EQ(BoxedInt(BoxedValue{}), 0);
  EXPECT_EQ(BoxedInt(BoxedValue{2.7f}), 2);
  EXPECT_EQ(BoxedFloat(BoxedValue{int32_t{4}}), 4.0f);
  EXPECT_FALSE(BoxedIsNone(BoxedValue{0.0f}));
}

// --- pools ---

class PoolTest : public HubTest {
 protected:
  // The template is inactive and has scale 2, so a spawned node that is active shows that Creat
  // switched it on, and a scale of 2 shows that it came from the template. The base SetUp goes
  // first because the scene is used right after it.
  void SetUp() override {
    HubTest::SetUp();
    auto t = scene.NewTemplateRoot("Effect");
    t->SetLocalScale({2, 2, 2});
    t->SetActive(false);
    templ = scene.AddTemplate("Effect", std::move(t));
  }
  // Uses one fixed class, group and position, so repeated calls compete for the same pooled nodes.
  Node* Spawn(bool isNew = false, float size = 0, Node* parent = nullptr) {
    return Public::Creat("Effect", "Hit", templ, {1, 2, 3}, isNew, size, parent);
  }
  // Lists active and inactive nodes alike, so its size counts the nodes held by the group and not
  // those free for reuse.
  const std::vector<NodeRef>& Group() { return hub->Pool["Effect"]["Hit"]; }
  Node* templ = nullptr;
};

TEST_F(PoolTest, ActiveNodesAreNotReusedAndClearedOnesAreInListOrder) {
  Node* first = Spawn();
  // The first node is still active and so not free, which forces a second one to be built.
  Node* second = Spawn();
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first->activeSelf());
  EXPECT_EQ(first->position(), Vec3(1, 2, 3));
  EXPECT_EQ(Group().size(), 2u);
  Public::ClearGroup("Effect", "Hit");
  EXPECT_FALSE(first->activeSelf());
  EXPECT_FALSE(second->activeSelf());
  // GetPool takes nothing out and leaves the node inactive: the Creat call below still finds the
  // same first node.
  EXPECT_EQ(Public::GetPool("Effect", "Hit"), first);
  first->SetLocalRotation(Quat::Euler(0, 90, 0));  // a reused node keeps its rotation
  Node* again = Public::Creat("Effect", "Hit", templ, {5, 0, 0}, false, 0, nullptr);
  EXPECT_EQ(again, first);
  EXPECT_TRUE(again->activeSelf());
  EXPECT_EQ(again->position(), Vec3(5, 0, 0));
  EXPECT_LT(Quat::Angle(again->localRotation(), Quat::Euler(0, 90, 0)), 0.01f);
  // The first node is in use again, so the next inactive one in the list is handed out and the
  // group stays at two.
  EXPECT_EQ(Spawn(), second);
  EXPECT_EQ(Group().size(), 2u);
}

TEST_F(PoolTest, IsNewDestroysTheWholeGroupBeforeBuildingAFreshNode) {
  // NodeRef and not Node*, since these are tested after the nodes are destroyed: a reference then
  // reads false, where a raw pointer would dangle.
  NodeRef a = Spawn();
  NodeRef b = Spawn();
  // Makes both nodes free for reuse, so only the isNew flag can be the reason that they are passed
  // over.
  Public::ClearGroup("Effect", "Hit");
  NodeRef fresh = Spawn(true);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  // The old entries leave the list within the Creat call itself, before a frame has run.
  ASSERT_EQ(Group().size(), 1u);
  EXPECT_EQ(Group()[0], fresh);
  scene.Frame(0.02f);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_TRUE(fresh);
}

TEST_F(PoolTest, SizeZeroKeepsTheTemplateScaleAndAPositiveSizeIsUniform) {
  // One requested size and the local scale it must lead to.
  struct SizeCase {
    float size;
    Vec3 scale;
  };
  // Zero and negative sizes both mean "keep the template's scale", here 2; only the positive 1.5
  // is applied, to all three axes.
  const SizeCase cases[] = {{0, {2, 2, 2}}, {-1, {2, 2, 2}}, {1.5f, {1.5f, 1.5f, 1.5f}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    Node* n = Spawn(false, c.size);
    EXPECT_EQ(n->localScale(), c.scale);
    // Spoils the scale so that reuse has to restore it. For size 0 the node must go back to the
    // template's 2 and not stay at 7.
    n->SetLocalScale({7, 7, 7});
    Public::ClearGroup("Effect", "Hit");
    EXPECT_EQ(Spawn(false, c.size)->localScale(), c.scale);  // reused: scale set again
    // Frees the node again, so one node serves all three cases and the later ones start with a
    // reused node.
    Public::ClearGroup("Effect", "Hit");
  }
}

TEST_F(PoolTest, ParentKeepsTheWorldPositionAndTheSetupStepRuns) {
  Node* parent = scene.CreateNode("Case");
  // Were the position taken as local, this parent would put the node at (10 + 2*1, 2*2, 2*3) =
  // (12, 4, 6). The test expects the world position (1, 2, 3), while the size is set as local
  // scale and is not corrected for the parent's 2.
  parent->SetPosition({10, 0, 0});
  parent->SetLocalScale({2, 2, 2});
  Node* seen = nullptr;
  // The last argument is called with the new node, the same one that Creat returns.
  Node* n = Public::Creat("Effect", "Hit", templ, {1, 2, 3}, false, 1, parent, [&](Node* x) { seen = x; });
  EXPECT_EQ(seen, n);
  EXPECT_EQ(n->parent(), parent);
  EXPECT_NEAR(Vec3::Distance(n->position(), Vec3(1, 2, 3)), 0, 1e-4f);
  EXPECT_EQ(n->localScale(), Vec3(1, 1, 1));
}

TEST_F(PoolTest, AddPoolKeepsOneEntryPerNodeAndGetPoolNeedsAnInactiveOne) {
  Node* a = scene.CreateNode("A");
  Public::AddPool("UiObject", "Mark", a);
  // Adding the same node again is a no-op, which keeps it from being listed twice.
  Public::AddPool("UiObject", "Mark", a);
  EXPECT_EQ(hub->Pool["UiObject"]["Mark"].size(), 1u);
  EXPECT_EQ(Public::GetPool("UiObject", "Mark"), nullptr);  // active
  a->SetActive(false);
  EXPECT_EQ(Public::GetPool("UiObject", "Mark"), a);
  EXPECT_EQ(Public::GetPool("UiObject", "Other"), nullptr);
  EXPECT_EQ(Public::GetPool("Nope", "Mark"), nullptr);
  // An unknown class or group is accepted by all four calls and leaves the existing "Mark" group
  // as it was.
  Public::ClearGroup("Nope", "Mark");
  Public::ClearClass("Nope");
  Public::DestroyGroup("UiObject", "Nope");
  Public::DestroyClass("Nope");
  EXPECT_EQ(hub->Pool["UiObject"]["Mark"].size(), 1u);
}

TEST_F(PoolTest, ClassOperationsCoverEveryGroup) {
  Node* hit = Spawn();
  Node* boom = Public::Creat("Effect", "Boom", templ, {}, false, 0, nullptr);
  // Belongs to another class and must survive both the clear and the destroy of "Effect".
  Node* unit = Public::Creat("Unit", "Unit_0", templ, {}, false, 0, nullptr);
  Public::ClearClass("Effect");
  EXPECT_FALSE(hit->activeSelf());
  EXPECT_FALSE(boom->activeSelf());
  EXPECT_TRUE(unit->activeSelf());
  EXPECT_EQ(hub->Pool["Effect"].size(), 2u);  // still pooled

  // References are taken while the nodes still exist, because the raw pointers may not be used
  // after the destroy.
  NodeRef h = hit, b = boom, u = unit;
  Public::DestroyClass("Effect");
  // The class key itself is removed, not just emptied; the Spawn at the end has to create it
  // again.
  EXPECT_EQ(hub->Pool.count("Effect"), 0u);
  scene.Frame(0.02f);
  EXPECT_FALSE(h);
  EXPECT_FALSE(b);
  EXPECT_TRUE(u);
  EXPECT_NE(Spawn(), nullptr);  // the class is made anew
}

TEST_F(PoolTest, DestroyedPooledNodesAreNeverHandedOut) {
  NodeRef n = Spawn();
  // An inactive node would normally be reused, so only its destruction can keep it from being
  // handed out. This is checked both before and after the frame.
  n->SetActive(false);
  scene.Destroy(n.Get());
  EXPECT_EQ(Public::GetPool("Effect", "Hit"), nullptr);
  scene.Frame(0.02f);
  EXPECT_EQ(Public::GetPool("Effect", "Hit"), nullptr);
  Node* made = Spawn();
  EXPECT_NE(made, nullptr);
  EXPECT_TRUE(made->activeSelf());
}

// --- sound ---

class VoiceTest : public HubTest {
 protected:
  // With two channels, the third sound started finds none free. The clip lasts five frames of 0.02
  // s, which the tests use to tell a playing channel from a finished one.
  void SetUp() override {
    HubTest::SetUp();
    for (int i = 0; i < 2; ++i)
      hub->VoiceSources.push_back(scene.CreateNode("Voice" + std::to_string(i))->AddComponent<AudioSource>());
    clip = std::make_shared<AudioClip>();
    clip->sampleRate = 100;
    clip->samples.assign(10, 0.0f);  // 0.1 s
    scene.Frame(0.02f);
  }
  AudioSource* Channel(int i) { return hub->VoiceSources[static_cast<size_t>(i)].Get(); }
  AudioClipRef clip;
};

TEST_F(VoiceTest, PlaysOnTheFirstFreeChannelAndDropsWhenAllAreBusy) {
  // Without a target the sound stays where the call puts it, with a spatialBlend of 0.
  Public::PlayVoice(clip, 0.5f, 1.25f, {1, 0, 0});
  EXPECT_TRUE(Channel(0)->isPlaying());
  EXPECT_FALSE(Channel(1)->isPlaying());
  EXPECT_EQ(Channel(0)->volume, 0.5f);
  EXPECT_EQ(Channel(0)->pitch, 1.25f);
  EXPECT_EQ(Channel(0)->spatialBlend, 0.0f);
  EXPECT_EQ(Channel(0)->node()->position(), Vec3(1, 0, 0));
  // No frame has passed, so the first channel is still busy and the second is taken.
  Public::PlayVoice(clip, 1, 1, {2, 0, 0});
  EXPECT_TRUE(Channel(1)->isPlaying());
  // A clip of its own, so that a channel taken over by the third call would show up in the checks
  // below.
  auto other = std::make_shared<AudioClip>();
  Public::PlayVoice(other, 1, 1, {3, 0, 0});  // both busy: dropped
  EXPECT_EQ(Channel(0)->clip, clip);
  EXPECT_EQ(Channel(1)->clip, clip);
  EXPECT_EQ(Channel(1)->node()->position(), Vec3(2, 0, 0));
}

TEST_F(VoiceTest, FollowsTheTargetWhilePlaying) {
  Node* target = scene.CreateNode("Rider");
  target->SetPosition({4, 0, 0});
  // The target's position wins over the one passed in: the channel goes to (4, 0, 0), not to the
  // origin. A target also raises spatialBlend from 0 to 0.7.
  Public::PlayVoice(clip, 1, 1, {0, 0, 0}, target);
  EXPECT_EQ(Channel(0)->spatialBlend, 0.7f);
  EXPECT_EQ(Channel(0)->node()->position(), Vec3(4, 0, 0));  // the condition runs at once
  target->SetPosition({5, 0, 0});
  scene.Frame(0.02f);
  EXPECT_EQ(Channel(0)->node()->position(), Vec3(5, 0, 0));
  // Ten more frames are 0.2 s, well past the 0.1 s clip, so the channel has stopped by now.
  for (int i = 0; i < 10; ++i) scene.Frame(0.02f);
  EXPECT_FALSE(Channel(0)->isPlaying());
  target->SetPosition({9, 0, 0});
  scene.Frame(0.02f);
  EXPECT_NE(Channel(0)->node()->position(), Vec3(9, 0, 0));
  // Following runs as a delayed action, which must end with the sound; otherwise it would go on
  // moving a channel that is free for others.
  EXPECT_EQ(scene.System<DelayedActionSystem>().runningCount(), 0u);
}

// --- node helpers ---

TEST_F(HubTest, GetChildWalksPreOrderWithInactiveNodesAndChecksTheFather) {
  // Builds Panel > Other > Text and Panel > MoneyData_Case > Text, the latter branch inactive. A
  // pre-order walk meets the Text under Other first, so only the father's name leads to the second
  // one.
  Node* root = scene.CreateNode("Panel");
  Node* other = scene.CreateNode("Other", root);
  Node* stray = scene.CreateNode("Text", other);
  Node* money = scene.CreateNode("MoneyData_Case", root);
  money->SetActive(false);
  Node* text = scene.CreateNode("Text", money);
  text->AddComponent<ActivationProbe>();

  EXPECT_EQ(Public::GetChild(root, "Text", "MoneyData_Case"), text);
  EXPECT_EQ(Public::GetChild(root, "Text"), stray);
  EXPECT_EQ(Public::GetChild(root, "Panel"), root);  // the walk starts with the node itself
  // Panel is a root without a parent, so a required father name cannot match.
  EXPECT_EQ(Public::GetChild(root, "Panel", "Anything"), nullptr);
  EXPECT_EQ(Public::GetChild(root, "Missing"), nullptr);
  EXPECT_EQ(Public::GetChild<ActivationProbe>(root, "Text", "MoneyData_Case"),
            text->GetComponent<ActivationProbe>());
  // The typed search settles on the first node by name, the one under Other, and gives null
  // because that node has no probe; it does not go on to the second Text.
  EXPECT_EQ(Public::GetChild<ActivationProbe>(root, "Text"), nullptr);
}

TEST_F(HubTest, OpenOnceChildOpensTheNamedChildAndOptionallyClosesTheRest) {
  // Each pass builds its own Father, so nothing opened or closed in the first pass affects the
  // second.
  for (bool closeOther : {false, true}) {
    SCOPED_TRACE(closeOther);
    Node* father = scene.CreateNode("Father");
    Node* x = scene.CreateNode("X", father);
    Node* y = scene.CreateNode("Y", father);
    // A second child of the same name: both are opened, and the last one is returned.
    Node* x2 = scene.CreateNode("X", father);
    x->SetActive(false);
    x2->SetActive(false);
    EXPECT_EQ(Public::OpenOnceChild(father, "X", closeOther), x2);
    EXPECT_TRUE(x->activeSelf());
    EXPECT_TRUE(x2->activeSelf());
    EXPECT_EQ(y->activeSelf(), !closeOther);
  }
  EXPECT_EQ(Public::OpenOnceChild(scene.CreateNode("Empty"), "X", true), nullptr);
}

TEST_F(HubTest, OpenOnlyChildsLeavesExactlyTheNamedChildrenActive) {
  Node* father = scene.CreateNode("Father");
  Node* a = Probed("A", father);
  Probed("B", father);
  Node* c = Probed("C", father);
  a->SetActive(false);
  // Drops what was logged while the nodes were set up, so the list compared below holds only the
  // hooks of the call.
  hooks.clear();
  // Goes child by child, trying the names in turn: A matches at once, B is switched off by the
  // miss on "A" and on by "B", and C misses both but logs only one change. The result is the first
  // child opened, whereas OpenOnceChild returns the last.
  EXPECT_EQ(Public::OpenOnlyChilds(father, {"A", "B"}), a);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_TRUE(father->Find("B")->activeSelf());
  EXPECT_FALSE(c->activeSelf());
  // B is matched only by the later name: switched off and on again within the call.
  EXPECT_EQ(hooks, (std::vector<std::string>{"A+", "B-", "B+", "C-"}));

  hooks.clear();
  EXPECT_EQ(Public::OpenOnlyChilds(father, {}), nullptr);
  EXPECT_EQ(Public::OpenOnlyChilds(father, {"Missing"}), nullptr);
  EXPECT_FALSE(a->activeSelf());
}

TEST_F(HubTest, CloseChildClosesOnlyTheNamedDirectChildren) {
  Node* father = scene.CreateNode("Father");
  Node* a = scene.CreateNode("A", father);
  Node* b = scene.CreateNode("B", father);
  Node* deep = scene.CreateNode("A", b);
  // "Z" matches no child and is ignored. The A below B is not a direct child and stays on.
  Public::CloseChild(father, {"A", "Z"});
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  EXPECT_TRUE(deep->activeSelf());
}

}  // namespace
}  // namespace morvane
