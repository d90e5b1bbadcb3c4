// Copies of a template defined in the same template file, and copies that would contain themselves.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {
namespace {

// Checks how template copies find their source when definitions refer to each other. A copy must
// work whether its template stands before or after it in the same file, and copies that lead back
// to themselves must end in an error, within one file or across two. Both tests add the JSON first
// and judge the result only after Finish.
std::string Errors(const SceneLoader& loader) {
  std::string all;
  for (auto& e : loader.errors()) all += e + "\n";
  return all;
}

TEST(LoaderSameFile, ACopyMayUseATemplateDefinedBeforeOrAfterItInTheSameFile) {
  for (bool copyFirst : {false, true}) {
    SCOPED_TRACE(copyFirst ? "copy first" : "template first");
    const std::string lamp = R"({"name":"Lamp","components":[{"type":"Light","intensity":3}],
                                 "children":[{"name":"Bulb"}]})";
    // The path "." means the root of the copy itself. Only range is set, so an intensity of 3 can
    // come only from Lamp.
    const std::string copy = R"({"template":"Lamp","name":"BrightLamp","set":{".":{"Light":{"range":9}}}})";
    Scene scene;
    SceneLoader loader(scene);
    loader.AddTemplateJson("{\"templates\":[" + (copyFirst ? copy + "," + lamp : lamp + "," + copy) + "]}",
                           "lamps.json");
    ASSERT_TRUE(loader.Finish()) << Errors(loader);
    const Node* bright = scene.FindTemplate("BrightLamp");
    ASSERT_NE(bright, nullptr);
    ASSERT_NE(bright->GetComponent<Light>(), nullptr);
    EXPECT_FLOAT_EQ(bright->GetComponent<Light>()->intensity, 3);  // the template's own field came along
    EXPECT_FLOAT_EQ(bright->GetComponent<Light>()->range, 9);
    EXPECT_NE(bright->FindPath("Bulb"), nullptr);
    // The override must stay in the copy: Lamp keeps the default range.
    EXPECT_FLOAT_EQ(scene.FindTemplate("Lamp")->GetComponent<Light>()->range, Light{}.range);
  }
}

// In the longer cases A holds a copy of B and B a copy of A. The expected text leaves out the
// template's name there, so it does not matter which of the two is reported.
TEST(LoaderSameFile, CopiesThatWouldContainThemselvesAreReportedOnce) {
  struct Case {
    const char* a;
    const char* b;  // a second file, or ""
    const char* error;
  } cases[] = {
      {R"({"name":"T","children":[{"template":"T"}]})", "", "template T contains a copy of itself"},
      {R"({"templates":[{"name":"A","children":[{"template":"B"}]},{"name":"B","children":[{"template":"A"}]}]})",
       "", "contains a copy of itself"},
      {R"({"name":"A","children":[{"template":"B"}]})", R"({"name":"B","children":[{"template":"A"}]})",
       "contains a copy of itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    Scene scene;
    SceneLoader loader(scene);
    loader.AddTemplateJson(c.a, "a.json");
    // An empty string starts with its terminating zero, so this skips the second file.
    if (*c.b) loader.AddTemplateJson(c.b, "b.json");
    EXPECT_FALSE(loader.Finish());
    // A loop through two templates still counts as one fault. The ASSERT also guards the access to
    // element 0 below.
    ASSERT_EQ(loader.errors().size(), 1u) << Errors(loader);
    EXPECT_NE(loader.errors()[0].find(c.error), std::string::npos) << Errors(loader);
  }
}

}  // namespace
}  // namespace morvane
