// A small arena for the unit tests: the hub and the timers, a floor tagged "Floor", four walls
// tagged "Wall", a holder of spare weapon models, and riders made from the shipped templates.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/EventRecorder.h"
#include "engine/core/Scene.h"
#include "engine/io/Resources.h"
#include "engine/mesh/MeshLoader.h"
#include "engine/physics/Physics.h"
#include "engine/scene_data/SceneLoader.h"
#include "framework/Public.h"
#include "framework/Timer.h"
#include "units/_2_UnitBase.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"

namespace morvane::test {

class Arena : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  void SetUp() override {
    MeshLoader::SetAssetsRoot(Resources::BuiltInRoot());
    MeshLoader::Install();
    SceneLoader loader(scene);
    loader.AddTemplateDir(Resources::BuiltInRoot() + "/prefabs");
    loader.AddSceneJson(R"({"nodes": [
      {"name": "Hub", "components": [{"type": "Public"}, {"type": "Timer"}]},
      {"name": "Floor", "tag": "Floor", "position": [0, -0.5, 0],
       "components": [{"type": "BoxCollider", "size": [80, 1, 80]}]},
      {"name": "WallN", "tag": "Wall", "position": [0, 1, 30], "components": [{"type": "BoxCollider", "size": [60, 2, 1]}]},
      {"name": "WallS", "tag": "Wall", "position": [0, 1, -30], "components": [{"type": "BoxCollider", "size": [60, 2, 1]}]},
      {"name": "WallE", "tag": "Wall", "position": [30, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 60]}]},
      {"name": "WallW", "tag": "Wall", "position": [-30, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 60]}]},
      {"name": "WeaponsPoint", "position": [0, -20, 0]},
      {"name": "UnitsCase"}
    ]})",
                        "arena.json");
    ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? std::string() : loader.errors()[0]);
    // Every field the templates set is one the components know.
    EXPECT_TRUE(loader.warnings().empty()) << loader.warnings()[0];
    hub = Public::Instance;
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(Timer::Instance, nullptr);
    ASSERT_NE(scene.FindTemplate("Rider_Base"), nullptr);
    weaponsPoint = scene.FindPath("WeaponsPoint");
    unitsCase = scene.FindPath("UnitsCase");
    events.Listen(*hub);
    hub->event_getSundries.Subscribe([this](const std::string& cls, const std::string& name) -> Node* {
      return cls == "SceneObject" && name == "WeaponsPoint" ? weaponsPoint : nullptr;
    });
  }

  /// A rider from the template at pos, facing yaw degrees (0 is +z), initialised as a spawn is,
  /// with its weapon at size 1. Its heading is its facing.
  _2_UnitController* Rider(Vec3 pos, float yaw = 0) {
    Node* n = scene.Instantiate(scene.FindTemplate("Rider_Base"), pos, Quat::Euler(0, yaw, 0), unitsCase);
    auto* u = n->GetComponent<_2_UnitController>();
    u->Init(1, false, n->forward(), 0, 0);
    u->SetWeapon(1.0f);
    return u;
  }

  /// A rider that fell: a free mount.
  _2_UnitController* Mount(Vec3 pos, float yaw = 0) {
    _2_UnitController* m = Rider(pos, yaw);
    m->Fall();
    return m;
  }

  /// A choppable scenery thing: a static box with a plain unit.
  _2_UnitBase* Thing(Vec3 pos) {
    Node* n = scene.CreateNode("Thing", nullptr);
    n->SetPosition(pos);
    n->AddComponent<BoxCollider>();
    auto* t = n->AddComponent<_2_UnitBase>();
    t->unitType = _2_UnitType::Thing;
    return t;
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kDt);
  }

  /// The events of that name, in order.
  std::vector<RecordedEvent> Events(const std::string& name) const { return events.Named(name); }
  int Count(const std::string& name) const { return events.Count(name); }

  float TimerLeft(_2_UnitController* u, const char* word) { return Timer::Instance->GetTimer(u->Key(word)); }
  bool TimerRunning(_2_UnitController* u, const char* word) {
    NumberPack* p = Timer::Instance->timer.Get(u->Key(word));
    return p && p->intNumber == 0;
  }

  Scene scene;
  Public* hub = nullptr;
  Node* weaponsPoint = nullptr;
  Node* unitsCase = nullptr;
  EventRecorder events;
};

}  // namespace morvane::test
