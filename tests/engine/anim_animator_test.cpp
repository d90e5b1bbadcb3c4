/*
 * Checks the animator on a small chain of nodes, from state changes and blending to its link with
 * the scene. SetUp registers four clips, builds the nodes and gives the animator a controller
 * parsed from JSON. Most tests then call Play or set a parameter, step the animator by hand with
 * Update and compare the state's time with the pose of nodes A and B. Play changes state and time
 * at once, while the pose follows on the next Update, which is why Update(0) often stands before a
 * pose check. The last two tests step the whole scene instead.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace morvane {
namespace {

// Puts the clip into the shared AssetLibrary under the name by which the controllers refer to it,
// so it has to run before a controller using that clip is played. It returns nothing because
// ASSERT works only in void functions.
void AddClip(const char* name, const char* json) {
  std::string err;
  auto clip = AnimationClip::FromJson(nlohmann::json::parse(json), &err);
  ASSERT_TRUE(clip) << err;
  clip->name = name;
  AssetLibrary::Get().Add(clip);
}

// Returns a value, so it can only use EXPECT: on a parse error the test is marked as failed and
// the caller gets a null controller.
AnimatorControllerRef MakeController(const std::string& json) {
  std::string err;
  auto c = AnimatorController::FromJson(nlohmann::json::parse(json), &err);
  EXPECT_TRUE(c) << err;
  if (c) c->name = "Test";
  return c;
}

// Root/A/B with an animator on Root. "Move" slides A along x, "Once" pushes A along z once,
// "Blend" turns and lifts B by the float "Mix", "Fast" is "Move" at double speed.
class AnimatorTest : public ::testing::Test {
 protected:
  // The clips use round numbers so that poses can be worked out by hand: "T_Move" covers 1 unit of
  // x per second, "T_Once" 10 units of z per second for half a second, and the other two hold one
  // constant pose each.
  void SetUp() override {
    AddClip("T_Move",
            R"({"length": 1, "loop": true, "tracks": {"A": {"position": [[0, 0, 0, 0], [1, 1, 0, 0]]}}})");
    AddClip("T_Once", R"({"length": 0.5, "tracks": {"A": {"position": [[0, 0, 0, 0], [0.5, 0, 0, 5]]}}})");
    AddClip("T_Low", R"({"length": 1, "loop": true, "tracks": {"A/B": {"rotation": [[0, 0, 0, 0]],
                                                                        "position": [[0, 0, 0, 0]]}}})");
    AddClip("T_High", R"({"length": 3, "loop": true, "tracks": {"A/B": {"rotation": [[0, 0, 90, 0]],
                                                                         "position": [[0, 0, 2, 0]]}}})");
    root = scene.CreateNode("Root");
    a = scene.CreateNode("A", root);
    b = scene.CreateNode("B", a);
    a->SetLocalPosition({0, 7, 0});  // its rest pose, which "Blend" leaves alone
    anim = root->AddComponent<Animator>();
    anim->controller = MakeController(Controller(0));
  }
  // The cross-fade time is a parameter because only one test wants a fade. The blend lists its
  // higher threshold first, so the motions aren't in ascending order. The transition has its own
  // duration of 0 and switches without a fade.
  static std::string Controller(float crossFade) {
    return R"({"parameters": {"Flag": {"type": "bool", "default": true}, "Mix": {"type": "float"}},
               "defaultState": "Move", "crossFade": )" +
           std::to_string(crossFade) + R"(,
               "states": {"Move": {"clip": "T_Move"}, "Fast": {"clip": "T_Move", "speed": 2},
                          "Once": {"clip": "T_Once"},
                          "Blend": {"blend": "Mix", "motions": [{"clip": "T_High", "threshold": 1},
                                                                {"clip": "T_Low", "threshold": 0}]}},
               "transitions": [{"from": "Blend", "to": "Move", "bool": "Flag", "value": true, "duration": 0}]})";
  }
  std::string State() const { return anim->GetCurrentAnimatorStateInfo(0).name; }
  float Time() const { return anim->GetCurrentAnimatorStateInfo(0).normalizedTime; }

  Scene scene;
  Node* root = nullptr;
  Node* a = nullptr;
  Node* b = nullptr;
  Animator* anim = nullptr;
};

TEST_F(AnimatorTest, StartsInTheDefaultStateWithParameterDefaults) {
  EXPECT_EQ(State(), "Move");
  EXPECT_TRUE(anim->GetBool("Flag"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Mix"), 0);
  EXPECT_TRUE(anim->HasState("Once"));
  EXPECT_FALSE(anim->HasState("Nope"));
}

TEST_F(AnimatorTest, PlaysFromANormalisedTimeThatKeepsGrowingWhileTheStateLoops) {
  anim->Play("Move", 0, 0.25f);
  EXPECT_FLOAT_EQ(Time(), 0.25f);
  // A step of zero applies the pose for the current time without moving it on.
  anim->Update(0);
  EXPECT_NEAR(a->localPosition().x, 0.25f, 1e-5f);
  anim->Update(0.5f);
  EXPECT_NEAR(Time(), 0.75f, 1e-5f);
  anim->Update(0.5f);
  // The reported time counts full loops, while the pose uses only the fraction: 1.25 puts A at x =
  // 0.25 again.
  EXPECT_NEAR(Time(), 1.25f, 1e-5f);
  EXPECT_NEAR(a->localPosition().x, 0.25f, 1e-4f);
  auto clips = anim->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip->name, "T_Move");
  EXPECT_FLOAT_EQ(clips[0].weight, 1);
}

TEST_F(AnimatorTest, PlayingTheCurrentStateGoesOnUnlessATimeIsGiven) {
  anim->Play("Move", 0, 0.5f);
  // Without a time, playing the running state is no restart, so game code may call it every frame.
  // Giving a time makes it jump, as the next call does.
  anim->Play("Move");
  EXPECT_FLOAT_EQ(Time(), 0.5f);
  anim->Play("Move", 0, 0.1f);
  EXPECT_FLOAT_EQ(Time(), 0.1f);
  anim->Play("Once");
  EXPECT_EQ(State(), "Once");
  EXPECT_FLOAT_EQ(Time(), 0);
  EXPECT_EQ(anim->GetCurrentAnimatorClipInfo(0)[0].clip->name, "T_Once");
}

TEST_F(AnimatorTest, ANonLoopingStateHoldsItsLastPoseWhileItsTimeGrows) {
  anim->Play("Once");
  anim->Update(0.25f);
  EXPECT_NEAR(a->localPosition().z, 2.5f, 1e-4f);
  anim->Update(0.75f);
  // One second in a clip of half a second gives a normalised time of 2, while the pose stays at
  // the last key, z = 5.
  EXPECT_NEAR(Time(), 2.0f, 1e-4f);
  EXPECT_NEAR(a->localPosition().z, 5, 1e-4f);
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).loop);
}

TEST_F(AnimatorTest, BlendWeightsFollowTheFloatAndAreClampedToTheThresholds) {
  // "Flag" is true by default and would send "Blend" back to "Move" on the next Update, so it is
  // cleared before the state is played.
  anim->SetBool("Flag", false);
  anim->Play("Blend");
  anim->SetFloat("Mix", 0.25f);
  anim->Update(0);
  // A quarter of the way from y = 0 to y = 2.
  EXPECT_NEAR(b->localPosition().y, 0.5f, 1e-5f);
  // The angle is read from the turned forward vector. The exact share of 90 degrees is 22.5, while
  // a normalised linear mix of the quaternions gives about 21.6; one degree of tolerance accepts
  // both.
  float yaw = std::atan2((b->localRotation() * Vec3::Forward()).x, (b->localRotation() * Vec3::Forward()).z);
  EXPECT_NEAR(yaw * kRad2Deg, 22.5f, 1.0f);
  auto clips = anim->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 2u);
  EXPECT_EQ(clips[0].clip->name, "T_Low");  // the heavier first
  EXPECT_FLOAT_EQ(clips[0].weight, 0.75f);
  EXPECT_EQ(clips[1].clip->name, "T_High");
  // Lengths blend too: 1 s and 3 s at a quarter make a 1.5 s state.
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).length, 1.5f);
  anim->Update(0.75f);
  // 0.75 s of the blended length of 1.5 s is half the state.
  EXPECT_NEAR(Time(), 0.5f, 1e-5f);

  // 3 lies above the top threshold and counts as 1, so "T_High" has the full weight and the other
  // clip drops out of the list.
  anim->SetFloat("Mix", 3);
  anim->Update(0);
  EXPECT_NEAR(b->localPosition().y, 2, 1e-5f);
  clips = anim->GetCurrentAnimatorClipInfo(0);
  ASSERT_EQ(clips.size(), 1u);
  EXPECT_EQ(clips[0].clip->name, "T_High");
}

// Both speeds multiply: 0.25 s at animator speed 2 moves "Move" by 0.5, and "Fast" with its own
// speed of 2 moves by 1.0. The state info reports only the state's own speed. An animator speed of
// 0 freezes the time.
TEST_F(AnimatorTest, SpeedOfTheAnimatorAndOfTheStateScaleTime) {
  anim->speed = 2;
  anim->Update(0.25f);
  EXPECT_NEAR(Time(), 0.5f, 1e-5f);
  anim->Play("Fast");
  anim->Update(0.25f);
  EXPECT_NEAR(Time(), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(anim->GetCurrentAnimatorStateInfo(0).speed, 2);
  anim->speed = 0;
  anim->Update(1);
  EXPECT_NEAR(Time(), 1.0f, 1e-5f);
}

TEST_F(AnimatorTest, ChannelsAStateDoesNotAnimateGoBackToTheirRestValues) {
  anim->Play("Once", 0, 1);
  anim->Update(0);
  // A position track replaces the whole vector, so the resting height of 7 is gone while "Once"
  // plays.
  EXPECT_EQ(a->localPosition(), Vec3(0, 0, 5));
  anim->SetBool("Flag", false);
  anim->Play("Blend");
  anim->Update(0);
  // "Blend" has tracks for B only, so A returns to its rest position instead of keeping the last
  // pose of "Once".
  EXPECT_EQ(a->localPosition(), Vec3(0, 7, 0));
}

TEST_F(AnimatorTest, RebindFindsNodesAgainAndResetsStateAndParameters) {
  // Tracks find their nodes by name path. With B renamed, "A/B" leads nowhere and only A is bound;
  // giving the old name back isn't enough until Rebind searches again.
  b->SetName("Renamed");
  anim->Update(0);
  EXPECT_EQ(anim->boundNodeCount(), 1);
  // State, time and both parameters are moved off their defaults, so the checks after Rebind show
  // that each one was reset.
  anim->Play("Once", 0, 0.5f);
  anim->SetFloat("Mix", 0.7f);
  anim->SetBool("Flag", false);
  anim->Update(0.1f);

  b->SetName("B");
  anim->Rebind();
  EXPECT_EQ(anim->boundNodeCount(), 2);
  EXPECT_EQ(State(), "Move");
  EXPECT_FLOAT_EQ(Time(), 0);
  EXPECT_FLOAT_EQ(anim->GetFloat("Mix"), 0);
  EXPECT_TRUE(anim->GetBool("Flag"));
  EXPECT_EQ(a->localPosition(), Vec3(0, 0, 0));  // the default state's first frame, at once
  anim->SetBool("Flag", false);
  anim->Play("Blend");
  anim->SetFloat("Mix", 1);
  anim->Update(0);
  EXPECT_NEAR(b->localPosition().y, 2, 1e-5f);
  // The rest pose survives the rebind although the nodes were posed when it ran.
  EXPECT_EQ(a->localPosition(), Vec3(0, 7, 0));
}

TEST_F(AnimatorTest, AMissingStateOrParameterIsLoggedOnceAndChangesNothing) {
  anim->Play("Move", 0, 0.3f);
  LogCapture log;
  anim->Play("Nope");
  // The time given with an unknown state must not reach the running one, so it stays at 0.3.
  anim->Play("Nope", 0, 0.9f);
  EXPECT_EQ(State(), "Move");
  EXPECT_FLOAT_EQ(Time(), 0.3f);
  anim->SetFloat("Missing", 3);
  anim->SetFloat("Missing", 4);
  EXPECT_FLOAT_EQ(anim->GetFloat("Missing"), 0);
  // Setting a parameter through the wrong type is ignored, so the bool keeps its value.
  anim->SetFloat("Flag", 1);  // a bool, not a float
  EXPECT_TRUE(anim->GetBool("Flag"));
  int nope = 0, missing = 0;
  // Each wrong name was used more than once but may appear in only one log line. The comparison
  // gives 0 or 1, which is added to the count.
  for (const auto& l : log.lines()) {
    nope += l.find("\"Nope\"") != std::string::npos;
    missing += l.find("\"Missing\"") != std::string::npos;
  }
  EXPECT_EQ(nope, 1);
  EXPECT_EQ(missing, 1);
}

TEST_F(AnimatorTest, ABoolTransitionSwitchesStateOnTheNextUpdate) {
  anim->SetBool("Flag", false);
  anim->Play("Blend");
  anim->Update(0.1f);
  EXPECT_EQ(State(), "Blend");
  // Setting the flag alone changes nothing, because transitions are tested inside Update. The new
  // state then advances by that same step, so its time is already 0.1 and not 0.
  anim->SetBool("Flag", true);
  EXPECT_EQ(State(), "Blend");
  anim->Update(0.1f);
  EXPECT_EQ(State(), "Move");
  EXPECT_NEAR(Time(), 0.1f, 1e-5f);
}

TEST_F(AnimatorTest, CrossFadeBlendsThePoseButReportsTheNewState) {
  // Replaces the controller from SetUp with one that fades over 0.2 s.
  anim->controller = MakeController(Controller(0.2f));
  anim->Play("Move", 0, 0.5f);
  anim->Update(0);
  anim->Play("Once");
  EXPECT_EQ(State(), "Once");
  EXPECT_FLOAT_EQ(Time(), 0);
  anim->Update(0.1f);
  EXPECT_TRUE(anim->IsInTransition(0));
  // The time belongs to the new state: 0.1 s of a 0.5 s clip is 0.2. The old state also goes on
  // during the fade, from 0.5 to 0.6.
  EXPECT_NEAR(Time(), 0.2f, 1e-5f);
  // Half way: x from "Move" (0.6) and z from "Once" (1.0), each at half weight.
  EXPECT_NEAR(a->localPosition().x, 0.3f, 1e-4f);
  EXPECT_NEAR(a->localPosition().z, 0.5f, 1e-4f);
  // The fade ends here, so the share of "Move" is gone: x is 0, and z is 2 after 0.2 s of "Once".
  anim->Update(0.1f);
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_NEAR(a->localPosition().x, 0, 1e-5f);
  EXPECT_NEAR(a->localPosition().z, 2, 1e-4f);
}

TEST_F(AnimatorTest, TheSceneAdvancesEnabledAnimatorsOnActiveNodesWithScaledTime) {
  scene.Frame(0.1f);
  EXPECT_NEAR(Time(), 0.1f, 1e-5f);
  // At half scale a frame of 0.1 s adds only 0.05 to the time.
  scene.time().SetTimeScale(0.5f);
  scene.Frame(0.1f);
  EXPECT_NEAR(Time(), 0.15f, 1e-5f);
  // An inactive node or a disabled animator stops the time but doesn't reset it: after both are
  // switched back on, it goes on from 0.15.
  root->SetActive(false);
  scene.Frame(0.1f);
  EXPECT_NEAR(Time(), 0.15f, 1e-5f);
  root->SetActive(true);
  anim->SetEnabled(false);
  scene.Frame(0.1f);
  EXPECT_NEAR(Time(), 0.15f, 1e-5f);
  anim->SetEnabled(true);
  scene.Frame(0.1f);
  EXPECT_NEAR(Time(), 0.2f, 1e-5f);
  EXPECT_NEAR(a->localPosition().x, 0.2f, 1e-5f);

  auto* system = scene.FindSystem<AnimationSystem>();
  ASSERT_TRUE(system);
  EXPECT_EQ(system->animatorCount(), 1u);
  scene.Destroy(root);
  // The count is read after another frame, once the scene has dealt with the destroyed node.
  scene.Frame(0.1f);
  EXPECT_EQ(system->animatorCount(), 0u);
}

TEST_F(AnimatorTest, ACopyFromATemplateAnimatesItsOwnNodes) {
  auto tmpl = scene.NewTemplateRoot("Rig");
  Node* ta = tmpl->AddChild(std::make_unique<Node>("A"));
  Animator* tanim = tmpl->AddComponent<Animator>();
  tanim->controller = anim->controller;
  tanim->speed = 3;
  // The scene takes ownership of the template here, so from now on it is reached through the
  // returned pointer and "ta", not through "tmpl".
  Node* t = scene.AddTemplate("Rig", std::move(tmpl));

  Node* copy = scene.Instantiate(t);
  Animator* canim = copy->GetComponent<Animator>();
  ASSERT_TRUE(canim);
  EXPECT_FLOAT_EQ(canim->speed, 3);
  scene.Frame(0.1f);
  // Speed 3 was copied along with the component, so 0.1 s moves the copy's A to x = 0.3. The
  // template's own A stays at the origin, which shows that the copy is bound to its own nodes.
  EXPECT_NEAR(copy->Find("A")->localPosition().x, 0.3f, 1e-5f);
  EXPECT_EQ(ta->localPosition(), Vec3(0, 0, 0));
}

}  // namespace
}  // namespace morvane
