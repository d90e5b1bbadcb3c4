// Bad values in scene and template files: each is reported with the file and the field, and leaves
// the field as it was, instead of being taken in silently or breaking the load.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/scene_data/SceneLoader.h"

namespace morvane {

// Feeds the scene loader broken JSON, one fault per case, and checks that Finish returns false and
// that an expected piece of text is among the errors. Except for faults of a whole file, the cases
// also check that the node, component or template copy was still built and holds its defaults.
// Component fields are tested through Gauge, which offers one field for each kind of value. The
// tables share one pattern: paste a fragment into a JSON frame, load, finish, then search the
// errors. Each case has its own Scene and SceneLoader, so a message left by one case cannot
// satisfy the next.
enum class GaugeKind { Low, Mid, High };
MORVANE_ENUM_NAMES(GaugeKind, "Low", "Mid", "High")

namespace {

// No default here is zero or empty, so a field that the loader cleared instead of leaving alone
// fails the comparison with a fresh Gauge just as an overwritten one does.
class Gauge : public Component {
  MORVANE_COMPONENT(Gauge)
 public:
  bool on = true;
  int32_t count = 7;
  int64_t total = 8;
  float level = 0.5f;
  std::string label = "keep";
  Vec3 offset{1, 2, 3};
  Rgba tint{0.25f, 0.5f, 0.75f, 1};
  GaugeKind kind = GaugeKind::Mid;
  std::vector<float> steps{1, 2};
  // These names are the JSON keys of the cases and also the part after "Gauge>." in the expected
  // messages, so renaming one means changing the table too.
  void Reflect(Reflector& r) override {
    r.Field("on", on);
    r.Field("count", count);
    r.Field("total", total);
    r.Field("level", level);
    r.Field("label", label);
    r.Field("offset", offset);
    r.Field("tint", tint);
    r.Field("kind", kind);
    r.Field("steps", steps);
  }
};
// The JSON refers to this class only by the string "Gauge" in "type", so the loader depends on
// this registration to create it.
MORVANE_REGISTER_COMPONENT(Gauge);

// Matches a substring of a single message, so a case may give just the telling part, such as
// "expected a whole number" without the range. Further errors beside the matching one go
// unnoticed.
bool AnyErrorHas(const SceneLoader& loader, const std::string& text) {
  for (auto& e : loader.errors())
    if (e.find(text) != std::string::npos) return true;
  return false;
}

// The placeholder keeps a failure readable when the loader reported nothing at all.
std::string AllErrors(const SceneLoader& loader) {
  std::string all;
  for (auto& e : loader.errors()) all += e + "\n";
  return all.empty() ? "(no errors)" : all;
}

TEST(LoaderBadValues, ComponentFieldsOfTheWrongTypeOrOutOfRangeAreReportedAndKeepTheirValue) {
  struct Case {
    const char* fields;  // inside the component object
    const char* error;   // part of the message
  } cases[] = {
      {R"("count": 1e300)", "Gauge>.count: expected a whole number from -2147483648 to 2147483647"},
      // Found by the scene fuzzer, as a round mode's "EnemyCount": converting it was undefined.
      {R"("count": 166666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666666)",
       "Gauge>.count: expected a whole number"},
      {R"("count": -2147483649)", "Gauge>.count: expected a whole number"},
      {R"("count": 2.5)", "Gauge>.count: expected a whole number"},
      {R"("count": "7")", "Gauge>.count: expected a whole number"},
      {R"("total": 1e19)", "Gauge>.total: expected a whole number"},
      {R"("total": 18446744073709551615)", "Gauge>.total: expected a whole number"},
      {R"("total": -1e300)", "Gauge>.total: expected a whole number"},
      {R"("level": 1e39)", "Gauge>.level: expected a number"},
      {R"("level": -1e300)", "Gauge>.level: expected a number"},
      {R"("level": true)", "Gauge>.level: expected a number"},
      {R"("on": "yes")", "Gauge>.on: expected a bool"},
      {R"("label": 5)", "Gauge>.label: expected a string"},
      {R"("offset": [1, 2, 1e39])", "Gauge>.offset: expected [x, y, z]"},
      {R"("offset": [1, 2])", "Gauge>.offset: expected [x, y, z]"},
      {R"("offset": {})", "Gauge>.offset: expected [x, y, z]"},
      {R"("tint": [1, 1, 1e40, 1])", "Gauge>.tint: expected a colour"},
      {R"("tint": "#12345")", "Gauge>.tint: expected a colour"},
      {R"("tint": "#zz0000")", "Gauge>.tint: expected a colour"},
      {R"("kind": 3)", "Gauge>.kind: expected one of Low, Mid, High"},
      {R"("kind": -1)", "Gauge>.kind: expected one of Low, Mid, High"},
      {R"("kind": "Huge")", "Gauge>.kind: expected one of Low, Mid, High"},
      {R"("kind": 1.5)", "Gauge>.kind: expected one of Low, Mid, High"},
      {R"("steps": 3)", "Gauge>.steps: expected an array"},
  };
  // A table row is one complete load; the trace names the row, since a failing line below is the
  // same for all of them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    Scene scene;
    SceneLoader loader(scene);
    // The fragment follows the comma after "type", so a row becomes {"type":"Gauge","count": 2.5}.
    // It has to be valid JSON members without a trailing comma, or the whole text would fail to
    // parse and the row would test something else.
    loader.AddSceneJson(
        std::string(R"({"nodes":[{"name":"G","components":[{"type":"Gauge",)") + c.fields + "}]}]}",
        "bad.json");
    EXPECT_FALSE(loader.Finish());
    // The place is checked apart from the reason: file, node name, then component type. The row's
    // own text then adds the field and what was expected there.
    EXPECT_TRUE(AnyErrorHas(loader, "bad.json: G<Gauge>")) << AllErrors(loader);
    EXPECT_TRUE(AnyErrorHas(loader, c.error)) << AllErrors(loader);
    const Node* g = scene.FindRoot("G");
    // A bad field must not cost the node or its component. ASSERT ends the test here because the
    // pointer is used right after.
    ASSERT_NE(g, nullptr);
    const Gauge* gauge = g->GetComponent<Gauge>();
    ASSERT_NE(gauge, nullptr);
    // The expected values come from a default-constructed Gauge, so changing a default needs no
    // change here. The comparison covers the other fields as well as the bad one, which shows a
    // value landing in the wrong place.
    const Gauge fresh;
    EXPECT_EQ(gauge->on, fresh.on);
    EXPECT_EQ(gauge->count, fresh.count);
    EXPECT_EQ(gauge->total, fresh.total);
    EXPECT_EQ(gauge->level, fresh.level);
    EXPECT_EQ(gauge->label, fresh.label);
    EXPECT_EQ(gauge->offset, fresh.offset);
    // The colour row with the too-large number, [1, 1, 1e40, 1], has it in this channel, whose
    // default is 0.75.
    EXPECT_EQ(gauge->tint.b, fresh.tint.b);
    EXPECT_EQ(gauge->kind, fresh.kind);
    EXPECT_EQ(gauge->steps, fresh.steps);
  }
}

// The counterpart of the table above, with values just inside the limits: -2147483648 is taken
// where -2147483649 is refused, and 3.0e38 still fits a float, whose largest value is about
// 3.4e38, where 1e39 does not.
TEST(LoaderBadValues, GoodValuesAtTheEdgesOfTheirRangeAreTaken) {
  Scene scene;
  SceneLoader loader(scene);
  loader.AddSceneJson(R"({"nodes":[{"name":"G","components":[{"type":"Gauge","count":-2147483648,
      "total":9223372036854775807,"level":3.0e38,"kind":2,"tint":"#ff000080","offset":[0,-1e38,1e38]}]}]})",
                      "good.json");
  // The lines below use the node and component without null checks, so a failed load has to end
  // the test here.
  ASSERT_TRUE(loader.Finish()) << AllErrors(loader);
  const Gauge* g = scene.FindRoot("G")->GetComponent<Gauge>();
  EXPECT_EQ(g->count, INT32_MIN);
  EXPECT_EQ(g->total, INT64_MAX);
  EXPECT_FLOAT_EQ(g->level, 3.0e38f);
  // An enum may be given as a number counted from 0: 2 is the last of the three names, and 3 is
  // refused in the table above.
  EXPECT_EQ(g->kind, GaugeKind::High);
  // The fourth pair of hex digits is alpha: 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_FLOAT_EQ(g->tint.a, 128 / 255.0f);
  EXPECT_FLOAT_EQ(g->offset.y, -1e38f);
}

// Two kinds of layer message are told apart: 32 and -1 are numbers outside the range, while
// 4294967296 is not accepted as a layer number at all. That value is 2 to the power 32, so cutting
// it to 32 bits would give 0, a valid layer.
TEST(LoaderBadValues, NodePropertiesOfTheWrongTypeOrOutOfRangeAreReported) {
  struct Case {
    const char* node;  // members after "name"
    const char* error;
  } cases[] = {
      {R"("layer": 32)", "N: layer 32 is not from 0 to 31"},
      {R"("layer": -1)", "N: layer -1 is not from 0 to 31"},
      {R"("layer": 4294967296)", "N: \"layer\" is not a layer number or name"},
      {R"("layer": "NoSuchLayer")", "unknown layer NoSuchLayer"},
      {R"("layer": true)", "N: \"layer\" is not a layer number or name"},
      {R"("tag": 5)", "N: \"tag\" is not a string"},
      {R"("active": "no")", "N: \"active\" is not a bool"},
      {R"("position": [0, 1e39, 0])", "N: \"position\" is not [x, y, z]"},
      {R"("position": "up")", "N: \"position\" is not [x, y, z]"},
      {R"("rotation": [0, 0])", "N: \"rotation\" is not Euler angles [x, y, z]"},
      {R"("scale": 1e39)", "N: \"scale\" is not a number or [x, y, z]"},
      {R"("scale": null)", "N: \"scale\" is not a number or [x, y, z]"},
      {R"("children": {"name": "C"})", "N: \"children\" is not an array"},
      {R"("components": {"type": "Gauge"})", "\"components\" of N is not an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    Scene scene;
    SceneLoader loader(scene);
    loader.AddSceneJson(std::string(R"({"nodes":[{"name":"N",)") + c.node + "}]}", "bad.json");
    EXPECT_FALSE(loader.Finish());
    EXPECT_TRUE(AnyErrorHas(loader, c.error)) << AllErrors(loader);
    const Node* n = scene.FindRoot("N");
    ASSERT_NE(n, nullptr);
    // These are the defaults of a node, checked after every row, so a refused property must
    // neither be applied in part nor disturb another.
    EXPECT_EQ(n->layer(), 0);
    EXPECT_TRUE(n->activeSelf());
    EXPECT_EQ(n->localPosition(), Vec3{});
    EXPECT_EQ(n->localScale(), Vec3::One());
  }
}

// Only the messages are checked, as several of these texts describe no node to look at. A layer
// key has to be a number as a whole: "8x" is refused although it starts with a digit.
TEST(LoaderBadValues, BadFilesAndTemplateCopiesAreReported) {
  struct Case {
    // True loads the text as a scene, false as a template file.
    bool scene;
    const char* text;
    const char* error;
  } cases[] = {
      {true, "", "bad.json: empty"},
      {true, "{\"nodes\": [", "bad.json: not valid JSON"},
      {true, "[]", "bad.json: no \"nodes\" array"},
      {true, R"({"nodes": {}})", "bad.json: no \"nodes\" array"},
      {true, R"({"nodes": [5]})", "bad.json: a node is not an object"},
      {true, R"({"nodes": [{"name": 5}]})", "\"name\" is not a string"},
      {true, R"({"layers": {"32": "X"}, "nodes": []})", "bad.json: layer 32 is not from 0 to 31"},
      {true, R"({"layers": {"8x": "X"}, "nodes": []})", "bad.json: layer \"8x\" is not a layer number"},
      {true, R"({"layers": {"9": 5}, "nodes": []})", "bad.json: the name of layer 9 is not a string"},
      {true, R"({"layers": [], "nodes": []})", "bad.json: \"layers\" is not an object"},
      {false, R"({"templates": [{"template": 5}]})", "bad.json: a copy's \"template\" is not a string"},
      {false, R"({"templates": [{"template": "Nowhere"}]})", "bad.json: unknown template Nowhere"},
      {false, R"({"templates": [{"name": "T", "children": [{"template": "T"}]}]})",
       "template T contains a copy of itself"},
      {false, R"({"templates": 5})", "bad.json: no \"templates\" array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Scene scene;
    SceneLoader loader(scene);
    if (c.scene)
      loader.AddSceneJson(c.text, "bad.json");
    else
      loader.AddTemplateJson(c.text, "bad.json");
    EXPECT_FALSE(loader.Finish());
    EXPECT_TRUE(AnyErrorHas(loader, c.error)) << AllErrors(loader);
  }
}

// The template in t.json is good, so the fault lies in the copy alone. The last row puts
// "children" directly on the copy instead of inside "set".
TEST(LoaderBadValues, SetsOnACopyThatAreNotObjectsAreReported) {
  struct Case {
    const char* set;
    const char* error;
  } cases[] = {
      {R"("set": [])", "Copy: \"set\" is not an object"},
      {R"("set": {"Kid": 5})", "Copy: the set of Kid is not an object"},
      {R"("set": {"Kid": {"Gauge": 5}})", "Kid<Gauge>: the fields are not an object"},
      {R"("set": {"Kid": {"children": {}}})", "Copy: the children set on Kid are not an array"},
      {R"("children": 5)", "Copy: \"children\" is not an array"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    Scene scene;
    SceneLoader loader(scene);
    loader.AddTemplateJson(R"({"name":"T","children":[{"name":"Kid","components":[{"type":"Gauge"}]}]})",
                           "t.json");
    loader.AddTemplateJson(std::string(R"({"template":"T","name":"Copy",)") + c.set + "}", "bad.json");
    EXPECT_FALSE(loader.Finish());
    EXPECT_TRUE(AnyErrorHas(loader, c.error)) << AllErrors(loader);
    // The copy is still made, with the template's nodes in it, although its overrides were
    // refused.
    const Node* copy = scene.FindTemplate("Copy");
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->FindPath("Kid"), nullptr);
    // The template gives its Gauge no fields, so 7 is the default from the class.
    EXPECT_EQ(copy->FindPath("Kid")->GetComponent<Gauge>()->count, 7);
  }
}

}  // namespace
}  // namespace morvane
