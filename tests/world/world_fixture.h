// A live scene with the hub, the device profile and the manager's scene anchors, and builders of
// cube things, for the world tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "framework/Public.h"
#include "framework/Sundries.h"
#include "framework/ZorevevBase.h"
#include "mesh_fixtures.h"
#include "units/_2_UnitBase.h"

namespace morvane::test {

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hub = scene.CreateNode("Public")->AddComponent<Public>();
    profile = scene.CreateNode("Zorevev")->AddComponent<ZorevevBase>();
    profile->phonePerformance = Performance::Height;
    things = scene.CreateNode("Things");
    flagments = scene.CreateNode("Flagments");
    sundries.AddObjectGroup("SceneObject").Add("Things", things);
    sundries.AddObjectGroup("SceneObject").Add("Flagments", flagments);
    body = std::make_shared<Material>();
    body->name = "Body";
    cut = std::make_shared<Material>();
    cut->name = "Cut";
    Frames(1);  // a frame time for the actions started outside frames
  }

  void Frames(int n, float dt = 0.02f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }

  /// A node drawing mesh with the body material, under parent.
  Node* MeshNode(const std::string& name, MeshRef mesh, Node* parent = nullptr) {
    Node* n = scene.CreateNode(name, parent);
    n->AddComponent<MeshFilter>()->SetSharedMesh(std::move(mesh));
    n->AddComponent<MeshRenderer>()->SetSharedMaterials({body});
    return n;
  }

  /// A unit-cube thing (a _2_UnitBase of kind Thing) cut with the cut material.
  _2_UnitBase* CubeThing(const std::string& name, Node* parent = nullptr) {
    Node* n = MeshNode(name, testmesh::UnitCube(), parent);
    auto* unit = n->AddComponent<_2_UnitBase>();
    unit->crossSectionMaterial = cut;
    return unit;
  }

  Scene scene;
  Public* hub = nullptr;
  ZorevevBase* profile = nullptr;
  Node* things = nullptr;
  Node* flagments = nullptr;
  Sundries sundries;
  MaterialRef body, cut;
};

}  // namespace morvane::test
