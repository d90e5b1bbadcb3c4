// Template copies that add nodes deep inside the copied tree (a skin's hat under the rider's head).
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {
namespace {

// Loads a template and a copy of it from separate JSON texts and checks that the copy's "set" can
// add children at a path inside the copied tree, with their own components and children. The
// source template must stay as it was, and a path that the copy does not have must make Finish
// return false.
TEST(LoaderCopyChildren, SetAddsNodesBelowAPathOfTheCopyAndLeavesTheTemplateAlone) {
  Scene scene;
  SceneLoader loader(scene);
  loader.AddTemplateJson(R"({"name":"Body","children":[{"name":"Neck","children":[{"name":"Head"}]}]})",
                         "body.json");
  loader.AddTemplateJson(R"({"template":"Body","name":"Knight","set":{
      "Neck/Head":{"children":[{"name":"Helmet","position":[0,0.2,0],
                                "components":[{"type":"Light","intensity":2}],
                                "children":[{"name":"Plume"}]}]}}})",
                         "knight.json");
  // The test for empty comes first because the message is built from element 0.
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);

  const Node* knight = scene.FindTemplate("Knight");
  ASSERT_NE(knight, nullptr);
  // The path starts below the node it is called on, so "Knight" is not part of it.
  const Node* helmet = knight->FindPath("Neck/Head/Helmet");
  ASSERT_NE(helmet, nullptr);
  EXPECT_EQ(helmet->localPosition(), (Vec3{0, 0.2f, 0}));
  EXPECT_NE(knight->FindPath("Neck/Head/Helmet/Plume"), nullptr);
  ASSERT_NE(helmet->GetComponent<Light>(), nullptr);
  EXPECT_FLOAT_EQ(helmet->GetComponent<Light>()->intensity, 2.0f);
  // Had the copy shared its Head with the template, this count would be 1.
  EXPECT_EQ(scene.FindTemplate("Body")->FindPath("Neck/Head")->childCount(), 0);
}

TEST(LoaderCopyChildren, ChildrenForAMissingPathAreAnError) {
  Scene scene;
  SceneLoader loader(scene);
  loader.AddTemplateJson(R"({"name":"Body","children":[{"name":"Head"}]})", "body.json");
  // Body has only a Head, so "Tail" leads nowhere.
  loader.AddTemplateJson(R"({"template":"Body","name":"Odd","set":{"Tail":{"children":[{"name":"Bow"}]}}})",
                         "odd.json");
  EXPECT_FALSE(loader.Finish());
}

}  // namespace
}  // namespace morvane
