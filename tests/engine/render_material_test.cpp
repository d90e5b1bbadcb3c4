/*
 * Checks a material's values and its JSON loading, from bare defaults up to lookup by name. The
 * first tests work on lone materials. The renderer test then follows one shared material through
 * node copies to see when a private instance appears. The loader tests parse text directly, then
 * go through the asset library and a temporary folder, which needs the assets root switched for
 * the duration and put back afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/mesh/MeshLoader.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/MaterialLoader.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace morvane {
namespace {

TEST(Material, TilingFloatsAndColoursWithTheirDefaults) {
  Material m("Standard");
  EXPECT_EQ(m.mainTextureScale(), Vec2(1, 1));  // no slot yet: untiled
  EXPECT_EQ(m.GetFloat("_Blend"), 0);
  EXPECT_EQ(m.color(), Rgba::White());
  uint32_t v = m.version();
  m.SetTextureScale("_MainTex", {9.99f, 19.98f});
  m.SetFloat("_Blend", 0.25f);
  m.SetColor("_SpaceColor", {0, 0, 0.2f, 1});
  EXPECT_GT(m.version(), v);
  EXPECT_EQ(m.GetTextureScale("_MainTex"), Vec2(9.99f, 19.98f));
  EXPECT_EQ(m.mainTextureScale(), Vec2(9.99f, 19.98f));
  EXPECT_EQ(m.GetFloat("_Blend"), 0.25f);
  // Setting the same name again replaces its entry, so the count below stays at 1.
  m.SetFloat("_Blend", 1);
  EXPECT_EQ(m.GetFloat("_Blend"), 1);
  EXPECT_EQ(m.floats().size(), 1u);
  EXPECT_TRUE(m.HasProperty("_SpaceColor"));
  EXPECT_FALSE(m.HasProperty("_Other"));
}

TEST(Material, ShadersSetQueueBlendAndCullingUnlessGivenExplicitly) {
  struct Case {
    const char* shader;
    int queue;
    BlendMode blend;
    bool transparent;
  };
  const Case cases[] = {{"Standard", 2000, BlendMode::Opaque, false},
                        {"Sky", 1000, BlendMode::Opaque, false},
                        {"Particle", 3000, BlendMode::Alpha, true},
                        {"Sprite", 3000, BlendMode::Alpha, true}};
  for (auto& c : cases) {
    Material m(c.shader);
    EXPECT_EQ(m.renderQueue(), c.queue) << c.shader;
    EXPECT_EQ(m.blend(), c.blend) << c.shader;
    EXPECT_EQ(m.transparent(), c.transparent) << c.shader;
  }
  Material m("Particle");
  m.SetBlend(BlendMode::Additive);
  // Sprite's own default is Alpha, as the table shows, so Additive surviving here proves that a
  // blend set by hand outlasts a shader change.
  m.SetShader("Sprite");
  EXPECT_EQ(m.blend(), BlendMode::Additive);
  // Transparency follows the queue and not the blend: at 2000 the material counts as opaque though
  // it still blends additively.
  m.SetRenderQueue(2000);
  EXPECT_FALSE(m.transparent());
}

TEST(Material, ClonesAreIndependent) {
  auto a = std::make_shared<Material>("Standard");
  a->name = "Wood";
  a->SetFloat("_Blend", 0.5f);
  auto b = a->Clone();
  b->SetFloat("_Blend", 1);
  EXPECT_EQ(a->GetFloat("_Blend"), 0.5f);
  EXPECT_EQ(b->name, "Wood (Instance)");
}

TEST(Material, RendererMaterialIsAnInstanceOnFirstUseAndSharedOtherwise) {
  Scene scene;
  auto shared = std::make_shared<Material>("Standard");
  Node* a = scene.CreateNode("A");
  a->AddComponent<MeshFilter>()->mesh = Primitives::Cube();
  auto* ra = a->AddComponent<MeshRenderer>();
  ra->SetSharedMaterial(shared);
  // Copied before material() is first called, so both renderers still point at the same shared
  // material.
  Node* b = scene.Instantiate(a);
  auto* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(rb->sharedMaterial(), shared);

  // The first call clones the shared material and puts the clone in its place on this renderer
  // alone; b keeps the original.
  MaterialRef inst = ra->material();
  EXPECT_NE(inst, shared);
  EXPECT_EQ(ra->material(), inst);  // made once
  inst->SetColor({1, 0, 0, 1});
  EXPECT_EQ(shared->color(), Rgba::White());
  EXPECT_EQ(rb->sharedMaterial(), shared);

  // A copy made after the instance gets its own instance on use, not the original's.
  Node* c = scene.Instantiate(a);
  auto* rc = c->GetComponent<MeshRenderer>();
  EXPECT_EQ(rc->sharedMaterial(), inst);
  // If the copy took the instance for its own, changing its colour would recolour a as well.
  EXPECT_NE(rc->material(), inst);
}

TEST(MaterialLoader, ReadsEveryFieldAndRejectsBadOnes) {
  std::vector<std::string> errors, warnings;
  MaterialRef m = MaterialLoader::FromJson(R"({"shader": "Sky", "color": "#336699",
      "textures": {"_MainTex": {"texture": "NoSuchTexture", "scale": [10, 20], "offset": [0.5, 0]}},
      "floats": {"_Blend": 0.3}, "colors": {"_SpaceColor": [0, 0, 0.1]}, "blend": "Additive",
      "cull": "Off", "zWrite": false, "renderQueue": 1100})",
                                           "sky", errors, warnings);
  ASSERT_TRUE(m) << (errors.empty() ? "" : errors[0]);
  EXPECT_EQ(m->shader(), "Sky");
  // Hex 66 is 102, and 102 / 255 = 0.4.
  EXPECT_NEAR(m->color().g, 0.4f, 1e-6f);
  EXPECT_EQ(m->mainTextureScale(), Vec2(10, 20));
  EXPECT_EQ(m->mainTextureOffset(), Vec2(0.5f, 0));
  EXPECT_FALSE(m->mainTexture());
  ASSERT_EQ(warnings.size(), 1u);  // the missing texture
  EXPECT_NEAR(m->GetFloat("_Blend"), 0.3f, 1e-6f);
  // The JSON gives three numbers; alpha is filled in as 1.
  EXPECT_EQ(m->GetColor("_SpaceColor"), Rgba(0, 0, 0.1f, 1));
  EXPECT_EQ(m->blend(), BlendMode::Additive);
  EXPECT_EQ(m->cull(), CullMode::Off);
  EXPECT_FALSE(m->zWrite());
  // Sky alone would give queue 1000 and Opaque, so 1100 and Additive can only come from the JSON.
  EXPECT_EQ(m->renderQueue(), 1100);

  const char* bad[] = {R"({"color": "blue"})", R"({"floats": {"_Blend": "half"}})",
                       R"({"blend": "Multiply"})", R"({"textures": {"_MainTex": {"scale": [1]}}})", "[1, 2]"};
  for (const char* text : bad) {
    // Fresh lists for each text, so an error left by an earlier one can't satisfy the check.
    std::vector<std::string> e, w;
    EXPECT_FALSE(MaterialLoader::FromJson(text, "m", e, w)) << text;
    EXPECT_FALSE(e.empty()) << text;
  }
}

TEST(MaterialLoader, LoadsByNameFromTheMaterialsFolder) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "morvane_material_loader_test";
  fs::create_directories(dir / "materials");
  // The unnamed stream closes at the end of this statement, so the file is complete before the
  // lookup reads it.
  std::ofstream(dir / "materials" / "Ground_Test.json")
      << R"({"shader": "Standard", "color": [0.2, 0.6, 0.2]})";
  std::string old = MeshLoader::AssetsRoot();
  MeshLoader::SetAssetsRoot(dir.string());
  auto m = AssetLibrary::Get().Find<Material>("Ground_Test");
  ASSERT_TRUE(m);
  // The JSON has no name, so this one comes from the name asked for.
  EXPECT_EQ(m->name, "Ground_Test");
  EXPECT_EQ(m->color(), Rgba(0.2f, 0.6f, 0.2f, 1));
  // A second lookup yields the same object, so a change made through one reference shows in the
  // other.
  EXPECT_EQ(AssetLibrary::Get().Find<Material>("Ground_Test"), m);
  {
    LogCapture log;
    // The failed lookup is expected to log; stderr is muted meanwhile to keep that out of the test
    // output.
    Log::SetStderr(false);
    EXPECT_FALSE(AssetLibrary::Get().Find<Material>("Missing_Test"));
    Log::SetStderr(true);
    EXPECT_TRUE(log.Contains("Missing_Test"));
  }
  MeshLoader::SetAssetsRoot(old);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace morvane
