/*
 * Checks the rider's controller by the poses it produces rather than by its key data. The fixture
 * builds the skeleton, attaches an Animator with the library's "Rider" controller, and Pose puts
 * the body into one state at one moment. The tests then compare joint positions, the blade's
 * direction or all local rotations with loose limits, so clips can be retouched as long as each
 * pose keeps its meaning. The rider faces +z with its right side towards +x, and heights are
 * measured from the root at the origin.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "engine/anim/Animator.h"
#include "engine/anim/RiderSkeleton.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {
namespace {

const char* const kRiderStates[] = {"Defence",       "WalkToAttack", "Climb", "Idle_Climb",
                                    "RideAndAttack", "Fall",         "Dance"};

// A rider root at the origin with the skeleton and the rider controller.
class RiderTest : public ::testing::Test {
 protected:
  // The skeleton is built before the Animator is added, so the nodes its clips address already
  // exist. A failed ASSERT here makes gtest skip the test body, so tests may use root and anim
  // unchecked.
  void SetUp() override {
    root = scene.CreateNode("Rider");
    ASSERT_EQ(BuildSkeleton(root, RiderSkeleton()), static_cast<int>(RiderSkeleton().size()));
    anim = root->AddComponent<Animator>();
    anim->controller = AssetLibrary::Get().Find<AnimatorController>("Rider");
    ASSERT_TRUE(anim->controller);
  }
  // Finds the first node of that name in pre-order. The visit can't be cut short, so later matches
  // are ignored by the test on found. An unknown name gives null, which the tests dereference
  // directly, so a renamed joint must be renamed here too.
  Node* J(const char* name) const {
    Node* found = nullptr;
    root->VisitPreOrder([&](Node* n) {
      if (!found && n->name() == name) found = n;
    });
    return found;
  }
  // The pose of a state at a normalised time, with no cross-fade from the previous one.
  void Pose(const char* state, float t, float walkToAttack = 1) {
    // Rebind clears what an earlier Pose left behind, so one test can pose several times. Defence
    // is set to false because a walk would otherwise give way to the guard during the long update
    // below.
    anim->Rebind();
    anim->SetFloat("WalkToAttack", walkToAttack);
    anim->SetBool("Defence", false);
    anim->Play(state);
    anim->Update(1);  // past the cross-fade from the default state
    // The second Play sets the wanted time after the fade has run out, and the update by zero
    // applies the pose without moving past that time.
    anim->Play(state, 0, t);
    anim->Update(0);
  }
  // Where the blade points: the hand's +z.
  Vec3 Blade() const { return J("HandR")->rotation() * Vec3::Forward(); }
  // Pre-order over an unchanged tree gives the same node the same index every time, so two results
  // can be compared entry by entry.
  std::vector<Quat> LocalRotations() const {
    std::vector<Quat> out;
    root->VisitPreOrder([&](Node* n) { out.push_back(n->localRotation()); });
    return out;
  }

  // The scene owns the nodes and components; the two pointers below are only views into it and
  // live no longer than it does.
  Scene scene;
  Node* root = nullptr;
  Animator* anim = nullptr;
};

TEST_F(RiderTest, ControllerHasTheGamesParametersAndStates) {
  // Read before any update, so these are the controller's own defaults: the guard state, with its
  // flag set and the blend at 1.
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Defence");
  EXPECT_TRUE(anim->GetBool("Defence"));
  EXPECT_FLOAT_EQ(anim->GetFloat("WalkToAttack"), 1);
  for (const char* s : kRiderStates) EXPECT_TRUE(anim->HasState(s)) << s;
}

TEST_F(RiderTest, EveryClipAnimatesNodesOfTheSkeleton) {
  std::set<std::string> layout;
  for (const auto& j : RiderSkeleton()) layout.insert(j.path);
  // Capturing starts before Rebind so that a complaint about a path without a node, logged while
  // binding, is caught.
  LogCapture log;
  anim->Rebind();
  EXPECT_EQ(anim->boundNodeCount(), static_cast<int>(anim->controller->paths.size()));
  for (const auto& p : anim->controller->paths) EXPECT_TRUE(layout.count(p)) << p;
  for (const auto& l : log.lines()) EXPECT_EQ(l.find("no node"), std::string::npos) << l;
}

TEST_F(RiderTest, EveryStatePosesTheBodyAndTheLoopingOnesMove) {
  // Taken before the first update, while the joints still have the rotations the skeleton was
  // built with.
  const std::vector<Quat> rest = LocalRotations();
  for (const char* s : kRiderStates) {
    Pose(s, 0.1f);
    std::vector<Quat> a = LocalRotations();
    int posed = 0;
    // Each comparison adds 0 or 1, so this counts the joints turned by more than 5 from rest.
    for (size_t i = 0; i < a.size(); ++i) posed += Quat::Angle(a[i], rest[i]) > 5;
    EXPECT_GE(posed, 4) << s << " leaves the body in its rest pose";
    // Only looping states must show movement between 0.1 and 0.6; a state that plays once may hold
    // still.
    if (!anim->GetCurrentAnimatorStateInfo(0).loop) continue;
    Pose(s, 0.6f);
    std::vector<Quat> b = LocalRotations();
    float most = 0;
    for (size_t i = 0; i < a.size(); ++i) most = std::max(most, Quat::Angle(a[i], b[i]));
    EXPECT_GT(most, 1.5f) << s << " stands still";
  }
}

TEST_F(RiderTest, SingleClipStatesReportAClipNamedLikeTheState) {
  // A swapped body plays the state named like the old body's clip ("Defence" at rest, where its
  // blend is all guard).
  for (const char* s : {"Defence", "Climb", "Idle_Climb", "Fall", "Dance"}) {
    anim->Play(s);
    auto clips = anim->GetCurrentAnimatorClipInfo(0);
    ASSERT_EQ(clips.size(), 1u) << s;
    EXPECT_EQ(clips[0].clip->name, s);
  }
}

TEST_F(RiderTest, GuardHoldsTheWeaponUpAndAStandingSwingStartsBehindTheHead) {
  // With the blend at its default of 1 this is the guard; the same state at 0 below is the swing.
  // The blade is a unit vector, so y above 0.7 means it points more than about 44 degrees upwards,
  // and z below -0.5 means clearly backwards.
  Pose("Defence", 0.3f);
  EXPECT_GT(J("Head")->position().y, 1.4f);
  EXPECT_GT(Blade().y, 0.7f);
  Pose("Defence", 0.3f, 0);
  EXPECT_GT(J("HandR")->position().y, J("Head")->position().y);
  EXPECT_LT(Blade().z, -0.5f);
}

TEST_F(RiderTest, WalkToAttackRaisesTheWeaponAtZeroAndStrikesDownAtOne) {
  Pose("WalkToAttack", 0.3f, 0);
  EXPECT_GT(J("HandR")->position().y, J("Head")->position().y);
  EXPECT_LT(Blade().z, -0.5f);  // cocked behind the head
  Pose("WalkToAttack", 0.3f, 1);
  EXPECT_LT(J("HandR")->position().y, J("Neck")->position().y);
  EXPECT_GT(Blade().z, 0.5f);
  EXPECT_LT(Blade().y, 0);  // forward and down
}

TEST_F(RiderTest, WalkingSwingsTheLegsInTurn) {
  // Times 0 and 0.5 are half a cycle apart, where the legs have changed places: the left shin
  // leads first, then the right one, so the difference changes sign.
  Pose("WalkToAttack", 0, 0.5f);
  float z0 = J("ShinL")->position().z - J("ShinR")->position().z;
  Pose("WalkToAttack", 0.5f, 0.5f);
  float z1 = J("ShinL")->position().z - J("ShinR")->position().z;
  EXPECT_GT(z0, 0.15f);
  EXPECT_LT(z1, -0.15f);
}

TEST_F(RiderTest, MountPosesAreOnAllFoursWithALevelBack) {
  // Naming std::pair in the first entry fixes the element type; the other braces convert to it.
  // Fall is checked at its end, where it has to match the mount poses.
  for (auto [state, t] : {std::pair{"Climb", 0.0f}, {"Climb", 0.5f}, {"Idle_Climb", 0.3f}, {"Fall", 1.0f}}) {
    Pose(state, t);
    SCOPED_TRACE(std::string(state) + " at " + std::to_string(t));
    EXPECT_LT(J("Hips")->position().y, 0.6f);
    // Up along the chest follows the spine, so a small y means the back is within about 20 degrees
    // of level.
    EXPECT_LT(std::fabs((J("Chest")->rotation() * Vec3::Up()).y), 0.35f);  // the back is level
    EXPECT_LT(J("ShinL")->position().y, 0.12f);                            // knees down
    EXPECT_LT(J("ShinR")->position().y, 0.12f);
    EXPECT_GT(J("ArmL")->position().z, J("Hips")->position().z + 0.3f);  // shoulders ahead of the hips
    Vec3 seat = J("Waist")->position();
    EXPECT_GT(seat.y, J("Hips")->position().y);  // the seat is on top of the back
  }
}

TEST_F(RiderTest, FallStartsStandingAndDoesNotLoop) {
  Pose("Fall", 0);
  EXPECT_GT(J("Head")->position().y, 1.4f);
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).loop);
  Pose("Fall", 1);
  float end = J("Hips")->position().y;
  // A time far past the end must hold the last pose, not wrap round to half way.
  Pose("Fall", 3.5f);
  EXPECT_FLOAT_EQ(J("Hips")->position().y, end);
}

TEST_F(RiderTest, RidingSitsOnTheRootWithTheLegsApart) {
  Pose("RideAndAttack", 0.2f);
  EXPECT_LT(J("Hips")->position().y, 0.3f);
  EXPECT_GT(J("Head")->position().y, 0.6f);
  EXPECT_GT(J("ShinR")->position().x - J("ShinL")->position().x, 0.4f);
  Pose("RideAndAttack", 0.2f, 0);
  EXPECT_GT(J("HandR")->position().y, J("Head")->position().y);  // the swing shows on a mount too
}

TEST_F(RiderTest, DanceWavesTheArmsOverTheHead) {
  // The clip is scanned and only its best moment counts, so the test doesn't depend on when in the
  // cycle the arms go up.
  float highest = -1;
  for (float t = 0; t < 1; t += 0.05f) {
    Pose("Dance", t);
    float head = J("Head")->position().y;
    highest = std::max(highest, std::max(J("ForearmL")->position().y, J("ForearmR")->position().y) - head);
  }
  EXPECT_GT(highest, 0.1f);  // an elbow above the head
}

TEST_F(RiderTest, StoppingAWalkWithDefenceSetReturnsToTheGuard) {
  anim->SetBool("Defence", false);
  anim->Play("WalkToAttack");
  anim->Update(0.1f);
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "WalkToAttack");
  // The flag takes effect on the next update, which leaves the walk. It stays set while Dance
  // plays below, which shows that Dance ignores it.
  anim->SetBool("Defence", true);
  anim->Update(0.1f);
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Defence");
  anim->Play("Dance");
  anim->Update(0.1f);
  EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).name, "Dance");  // only a walk gives way to the guard
}

// The JSON holds only the controller's name; after Finish the copy made from the template must
// point to the library's controller and carry the speed from the data.
TEST(RiderAssets, ATemplateNamesTheControllerAndCurveByName) {
  Scene scene;
  SceneLoader loader(scene);
  loader.AddTemplateJson(
      R"({"name": "R", "components": [{"type": "Animator", "controller": "Rider", "speed": 1.5}],
                            "children": [{"name": "Model"}]})",
      "rider.json");
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  Node* r = scene.Instantiate(scene.FindTemplate("R"));
  Animator* a = r->GetComponent<Animator>();
  ASSERT_TRUE(a && a->controller);
  EXPECT_EQ(a->controller->name, "Rider");
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
}

}  // namespace
}  // namespace morvane
