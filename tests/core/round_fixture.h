// A small round for the round-flow tests: the hub, a game manager that is never started (its hooks
// stay off, so nothing but the test drives it), the round mode, a camera, the player controller,
// the interface pieces the mode and the attachments look up, and riders made from the shipped
// templates. Events reach the manager first and the mode second, as in the game.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/EventRecorder.h"
#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "engine/host/ScriptedHost.h"
#include "engine/io/PrefsStore.h"
#include "engine/io/Resources.h"
#include "engine/mesh/MeshLoader.h"
#include "engine/render/Camera.h"
#include "engine/scene_data/SceneLoader.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/ObjectDatas.h"
#include "framework/Public.h"
#include "framework/Timer.h"
#include "framework/_2_ZorevevManager.h"
#include "legacy/_1_ViceUiController.h"
#include "progression/Goods.h"
#include "progression/_2_PlayerData.h"
#include "ui/_2_UiController.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"
#include "world/_2_CameraController.h"

namespace morvane::test {

/// Runs the round's per-unit upkeep each frame as the manager does in Gaming: attachments first,
/// then the unit's Life(), for every unit not dead. Opponents' decisions stay off.
class RoundDriver : public Component {
  // Shares its name with the RoundDriver from core/RoundDriver.h that plays whole recorded rounds;
  // this one sits in morvane::test and only does upkeep.
  MORVANE_COMPONENT(RoundDriver)
 public:
  // Not owned. OnFrame() uses it without a null check, so it has to be set before the first frame
  // runs; SetUp() assigns it in the same statement that adds the component.
  _2_GameManager* gm = nullptr;
  void OnFrame() override {
    // Walking by index and reading the size again on each pass keeps the loop in bounds even if an
    // upkeep call changes the list.
    for (size_t i = 0; i < gm->Units.size(); ++i) {
      _2_UnitController* u = gm->Units[i].Get();
      // Dead means Hp below zero here: a unit at exactly 0 still gets its upkeep. An empty handle
      // in the list is skipped as well.
      if (!u || u->Hp < 0) continue;
      gm->UpdateUnitAttachments(u);
      u->Life();
    }
  }
};

// gtest builds a fresh object for each test, so scene, host, store and recorder are not shared
// between tests. Derived tests find a running round with one armed player unit and add opponents
// through Opponent().
class RoundFixture : public ::testing::Test {
 protected:
  static constexpr float kDt = 1.0f / 60.0f;

  // Loads the scene first, then fills the lookup tables by hand, wires the events, and only then
  // spawns a unit, because spawning draws on what the earlier steps put in place. A failed ASSERT
  // leaves SetUp() early, and gtest then skips the test body.
  void SetUp() override {
    MeshLoader::SetAssetsRoot(Resources::BuiltInRoot());
    MeshLoader::Install();
    scene.SetHost(&host);
    prefs.Open();  // in memory
    scene.SetPrefs(&prefs);
    SceneLoader loader(scene);
    // The shipped rider and weapon; the interface pieces are this file's own small ones.
    for (const char* t : {"Rider_Base", "Weapon_Sword"})
      loader.AddTemplateFile(Resources::BuiltInRoot() + "/prefabs/" + t + ".json");
    // The settlement rows in kScene are built from the Row template in kTemplates, so both texts
    // must go to the same loader before Finish().
    loader.AddTemplateJson(kTemplates, "round_templates.json");
    loader.AddSceneJson(kScene, "round_scene.json");
    // The check for an empty error list keeps the message itself from indexing a vector with no
    // elements.
    ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? std::string() : loader.errors()[0]);
    // The Instance pointers belong to components that sit on nodes of kScene, so this one and
    // those further down are read only after the scene has loaded.
    hub = Public::Instance;
    ASSERT_NE(hub, nullptr);

    Node* managerNode = scene.FindPath("Manager");
    gm = managerNode->AddComponent<_2_GameManager>();
    gm->SetEnabled(false);  // no start-up: the test sets the state it needs
    mode = managerNode->AddComponent<_2_DefaultMode>();
    // Added before any frame has run, with its manager set at once, so its first OnFrame() already
    // has a list to walk.
    managerNode->AddComponent<RoundDriver>()->gm = gm;
    mode->Init(gm);
    mode->EnemyCount = 20;
    mode->LevelDistance = {20, 60, 200};
    gm->Map.MainMap.Name = "Meadow";
    gm->Map.MainMap.Mode = mode;
    gm->Map.MainMap.creatPoint = scene.FindPath("SpawnPoint");
    gm->Map.MainMap.creatDistance = 25;

    auto& objects = gm->sundries.AddObjectGroup("SceneObject");
    // Each name serves both as lookup key and as scene path. That works because these five nodes
    // stand at the root of kScene; a nested node would need its full path.
    for (const char* n : {"UnitsCase", "WorldUi", "Effect_Case", "CenterPoint", "ClearPlace"})
      objects.Add(n, scene.FindPath(n));
    auto& prefabs = gm->sundries.AddObjectGroup("Prefab");
    // These names must match entries in kTemplates exactly, since the same string finds the
    // template and becomes its key.
    for (const char* n :
         {"AttackRange_Case", "DataCircle_Image", "DeadEffect_Particle", "StarExplosion_Group",
          "BeAttackedEffect_Particle", "AttackEffect_Sprite", "AttackEffect_Particle"})
      prefabs.Add(n, scene.FindTemplate(n));
    // Five opaque colours that differ only in red: 0.1, 0.3, 0.5, 0.7 and 0.9. That is enough for
    // a test to tell them apart.
    for (int i = 0; i < 5; ++i)
      gm->sundries.colorGroup.colorPacks.push_back(
          {"c" + std::to_string(i), {0.1f + 0.2f * static_cast<float>(i), 0.5f, 0.25f, 1}});
    gm->UnitDatas->objectDatas.push_back({"Rider_Base", scene.FindTemplate("Rider_Base")});
    gm->WeaponDatas->objectDatas.push_back({"Weapon_Sword", scene.FindTemplate("Weapon_Sword")});
    // Ten skins, Skin0 to Skin9, with only the name filled in. SetUp() spawns the player from
    // index 0 and Opponent() uses index 1, while the saved selection below names Skin2.
    for (int i = 0; i < 10; ++i) {
      UnitGoods g;
      g.Name = "Skin" + std::to_string(i);
      gm->shop->unitGoodsGroup.push_back(g);
    }
    WeaponGoods sword;
    sword.Name = "Sword";
    gm->shop->weaponGoodsGroup.push_back(sword);

    ui = _2_UiController::Instance;
    ASSERT_NE(ui, nullptr);
    // Here key and path differ: the key is the bare panel name, the path starts at the Ui root.
    for (const char* p : {"MenuPanel", "PublicPanel", "BasePanel", "GamingPanel", "EndPanel"})
      ui->uiPanels.Add(p, scene.FindPath(std::string("Ui/") + p));
    // This Vice is the text node under GamingPanel. The root node of the same name, which carries
    // the _1_ViceUiController, is a different one.
    ui->sundries.AddObjectGroup("SceneObject")
        .Add("ViceCountDownTime_Text", scene.FindPath("Ui/GamingPanel/Vice"));
    ui->sundries.AddObjectGroup("SceneObject")
        .Add("CountDownTime_Text", scene.FindPath("Ui/GamingPanel/Clock"));
    ui->sundries.AddObjectGroup("Prefab").Add("RankStrip_Case", scene.FindTemplate("RankStrip_Case"));
    vice = _1_ViceUiController::Instance;
    ASSERT_NE(vice, nullptr);
    vice->sundries.AddObjectGroup("Prefab").Add("Mark_Image", scene.FindTemplate("Mark_Image"));
    vice->sundries.AddObjectGroup("Prefab").Add("NameData_Case", scene.FindTemplate("NameData_Case"));
    vice->sundries.AddObjectGroup("SceneObject").Add("Mark_Case", scene.FindPath("Vice/Mark_Case"));
    vice->sundries.AddObjectGroup("SceneObject").Add("Name_Case", scene.FindPath("Vice/Name_Case"));

    // The node is not checked for null, so renaming Camera in kScene crashes the tests here
    // instead of failing them with a message.
    camera = scene.FindPath("Camera")->GetComponent<_2_CameraController>();
    gm->MainCamera = camera;
    // This node is made in code and is not part of kScene. The two selected names have to exist in
    // the shop lists filled above: Skin2 from the loop and Sword as the single weapon.
    playerData = scene.CreateNode("PlayerData")->AddComponent<_2_PlayerData>();
    playerData->SelctUnitName = "Skin2";
    playerData->SelctWeaponName = "Sword";
    playerData->Load();
    controller = _2_PlayerController::Instance;
    ASSERT_NE(controller, nullptr);

    // The recorder hears each event first, then the manager's handler, then the mode's.
    seen.Listen(*hub);
    // Both handlers capture the fixture and read its pointers when an event fires. They are
    // subscribed before the first unit is created, so events raised by spawning reach them too.
    hub->event_UnitAndUnit.Subscribe([this](const std::string& n, UnitBase* t, UnitBase* s,
                                            const BoxedValue& v) { gm->Event(n, t, s, v); });
    hub->event_UnitAndUnit.Subscribe([this](const std::string& n, UnitBase* t, UnitBase* s,
                                            const BoxedValue& v) { mode->Event(n, t, s, v); });

    // The first of the four flags is false here and true in Opponent(); the other three are the
    // same for both.
    P = gm->CreatUnit(gm->shop->unitGoodsGroup[0], {0, 0, 0}, Rgba::White(), "Me", false, true, true, true);
    ASSERT_NE(P, nullptr);
    // The controller needs its unit before the first frame, because that is when it initialises
    // the unit it holds.
    controller->Unit = P;
    P->SetWeapon(gm->WeaponDatas->objectDatas[0], 1.0f, false);
    gm->UnitAddRankUi(P, "Me", Rgba::Clear());
    // Set directly, as the disabled manager does not run its own start-up. It comes after the
    // unit, weapon and rank strip exist, so the first frame already sees a complete player.
    gm->gameState = GameState::Gaming;
    // First frames run once here (the stick re-initialises its unit on its first frame).
    Frames(1);
    // Given a second time because the first frame initialises the unit again; tests thus begin
    // with the weapon at size 1 whatever that frame changed.
    P->SetWeapon(gm->WeaponDatas->objectDatas[0], 1.0f, false);
  }

  /// An opponent spawned as the round spawns them, at pos, facing yaw degrees.
  _2_UnitController* Opponent(Vec3 pos, const std::string& name = "Foe", Rgba color = {1, 0, 0, 1}) {
    // Opponents share skin entry 1, so two of them differ only by what the caller passes in:
    // place, name and colour.
    _2_UnitController* u =
        gm->CreatUnit(gm->shop->unitGoodsGroup[1], pos, color, name, true, true, true, true);
    // Sets the opponent up as the round does, yet it makes no decisions afterwards, since
    // RoundDriver runs only the upkeep.
    gm->UnitEnemyAiInit(u);
    u->SetWeapon(gm->WeaponDatas->objectDatas[0], 1.0f, false);
    return u;
  }

  // Each step passes the same kDt, so a test covers the same frame times on any machine and does
  // not wait for real time. Seconds(0.5f) comes to 30 frames, the added 0.5 rounding to the
  // nearest whole frame.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene.Frame(kDt);
  }
  /// Frames until t seconds of frame time have passed.
  void Seconds(float t) { Frames(static_cast<int>(t / kDt + 0.5f)); }

  // Counts from the moment SetUp() attached the recorder, so events raised while the player was
  // spawned are included. Compare with an earlier count to test a single action.
  int Count(const std::string& name) const { return seen.Count(name); }

  // Looks up a component on one of the unit's attached interface nodes by group and name. A
  // missing data component, group, entry, node or component gives null, so a test can also check
  // that something is absent; the unit itself must not be null.
  template <class K>
  static K* Attachment(UnitBase* u, const char* group, const char* name) {
    auto* d = u->node()->GetComponent<_2_UnitUiData>();
    ObjectGroup* g = d ? d->Ui.GetObjectGroup(group) : nullptr;
    ObjectPack* p = g ? g->Get(name) : nullptr;
    Node* n = p ? p->gameObject.Get() : nullptr;
    return n ? n->GetComponent<K>() : nullptr;
  }

  PrefsStore prefs;
  Scene scene;
  ScriptedHost host;
  // The pointers from here to the recorder own nothing. They point at components living in the
  // scene and are null until SetUp() has filled them.
  _2_PlayerData* playerData = nullptr;
  Public* hub = nullptr;
  _2_GameManager* gm = nullptr;
  _2_DefaultMode* mode = nullptr;
  _2_UiController* ui = nullptr;
  _1_ViceUiController* vice = nullptr;
  _2_CameraController* camera = nullptr;
  _2_PlayerController* controller = nullptr;
  _2_UnitController* P = nullptr;
  EventRecorder seen;

  // The interface templates reduced to the nodes and components looked up by name. SetUp() finds
  // them through FindTemplate(), so a renamed entry must be changed there too.
  static constexpr const char* kTemplates = R"({"templates": [
    {"name": "RankStrip_Case", "components": [{"type": "RectTransform", "sizeDelta": [300, 40]}], "children": [
      {"name": "UserName_Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
      {"name": "Mark_Image", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
      {"name": "Score_Text", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "AttackRange_Case", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "DataCircle_Image", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Mark_Image", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "NameData_Case", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "DeadEffect_Particle"},
    {"name": "StarExplosion_Group", "children": [{"name": "Star"}]},
    {"name": "BeAttackedEffect_Particle"},
    {"name": "AttackEffect_Sprite", "components": [{"type": "SpriteRenderer"}]},
    {"name": "AttackEffect_Particle", "components": [{"type": "ParticleSystem"}]},
    {"name": "Row", "children": [
      {"name": "Name_Text", "components": [{"type": "Text"}]},
      {"name": "Number_Text", "components": [{"type": "Text"}]},
      {"name": "Explain_Text", "components": [{"type": "Text"}]},
      {"name": "GainMoney_Text", "components": [{"type": "Text"}]},
      {"name": "Coin_Image", "components": [{"type": "Image"}]}]}
  ]})";

  // The floor box is 1 high and centred at -0.5, so its top lies at y = 0, where the player
  // spawns. The camera is 20 up and 20 back with a pitch of 45 degrees, which aims it at the
  // origin. Row0 to Row7 give the settlement the eight rows that PlanSettlement() fills at most.
  static constexpr const char* kScene = R"({"nodes": [
    {"name": "Hub", "components": [{"type": "Public"}, {"type": "Timer"}]},
    {"name": "Floor", "tag": "Floor", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
    {"name": "Manager"},
    {"name": "UnitsCase"}, {"name": "WeaponsPoint", "position": [0, -20, 0]}, {"name": "Effect_Case"},
    {"name": "WorldUi", "children": [{"name": "AttackRanges_Case"}, {"name": "DataCircles_Case"}]},
    {"name": "CenterPoint"}, {"name": "ClearPlace"}, {"name": "SpawnPoint"},
    {"name": "Camera", "position": [0, 20, -20], "rotation": [45, 0, 0],
     "components": [{"type": "Camera"}, {"type": "_2_CameraController"}]},
    {"name": "Player", "components": [{"type": "_2_PlayerController"}]},
    {"name": "Vice", "components": [{"type": "_1_ViceUiController"}],
     "children": [{"name": "Mark_Case"}, {"name": "Name_Case"}]},
    {"name": "Ui", "components": [{"type": "_2_UiController"}], "children": [
      {"name": "MenuPanel", "children": [
        {"name": "TitleBackGround_Image", "components": [{"type": "Image"}]},
        {"name": "Title_Image", "components": [{"type": "Image"}]}]},
      {"name": "PublicPanel"}, {"name": "BasePanel"},
      {"name": "GamingPanel", "children": [
        {"name": "Rank_Case", "components": [{"type": "RectTransform"}]},
        {"name": "Vice", "components": [{"type": "Text"}]},
        {"name": "Clock", "components": [{"type": "Text"}]}]},
      {"name": "EndPanel", "children": [
        {"name": "Relife_Case"}, {"name": "Background_Image"},
        {"name": "Default_Settlement_Case", "children": [
          {"name": "Title_Text", "components": [{"type": "Text"}]},
          {"name": "Rank_Case", "children": [
            {"template": "Row", "name": "Row0"}, {"template": "Row", "name": "Row1"},
            {"template": "Row", "name": "Row2"}, {"template": "Row", "name": "Row3"},
            {"template": "Row", "name": "Row4"}, {"template": "Row", "name": "Row5"},
            {"template": "Row", "name": "Row6"}, {"template": "Row", "name": "Row7"}]},
          {"name": "Buttons_Case", "children": [
            {"name": "Home_Button"}, {"name": "AdsAccept_Button"}, {"name": "Share_Button"}]}]}]}]}
  ]})";
};

}  // namespace morvane::test
