/*
 * Checks the registries that hold nodes, sprites, sounds, numbers, colors and strings by name: how
 * lookups treat repeated names, how entries are added, changed and removed, and how scene JSON
 * fills them. Groups hold named entries, and Sundries and the teams hold lists of groups, so a
 * two-level lookup takes a group name and then an entry name. Names need not be unique, and many
 * cases are about which duplicate wins. Removing or clearing node entries switches the nodes off,
 * which the probes record in the fixture's log as text such as "A-".
 */
#include <gtest/gtest.h>

#include "engine/scene_data/ComponentRegistry.h"
#include "engine/scene_data/SceneLoader.h"
#include "framework/ObjectDatas.h"
#include "framework/StringGroup.h"
#include "framework/Sundries.h"
#include "hub_fixture.h"

namespace morvane {
namespace {

using test::ActivationProbe;

// An empty component whose presence on a node is what the typed lookups are tested with. It is
// added only from code, so unlike RegistryHolder it is not registered for scene data.
class Marker : public Component {
  MORVANE_COMPONENT(Marker)
};

// A component embedding the registries the way the game's components do, so scene data can fill them.
class RegistryHolder : public Component {
  MORVANE_COMPONENT(RegistryHolder)
 public:
  Sundries sundries;
  ObjectGroup uiPanels;
  ObjectDatas UnitDatas;
  VoiceTeam VoiceEffects;
  StringGroup VoiceDatas;
  // The strings are the keys that scene data must use, so changing one breaks the JSON in
  // SceneDataFillsEveryRegistryByItsFieldNames.
  void Reflect(Reflector& r) override {
    r.Field("sundries", sundries);
    r.Field("uiPanels", uiPanels);
    r.Field("UnitDatas", UnitDatas);
    r.Field("VoiceEffects", VoiceEffects);
    r.Field("VoiceDatas", VoiceDatas);
  }
};
// Lets the loader create this component from the "type" name in the scene JSON.
MORVANE_REGISTER_COMPONENT(RegistryHolder);

// Fills the list directly instead of through Add, which would merge entries of the same name.
// Entries keep the given order and get no action.
ObjectGroup Group(const std::string& name, std::vector<std::pair<std::string, Node*>> entries) {
  ObjectGroup g(name);
  for (auto& [n, node] : entries) g.objectPacks.push_back(ObjectPack{n, node, {}});
  return g;
}

// Gives each test a fresh scene and a log shared by the nodes that Probed makes.
class RegistryTest : public ::testing::Test {
 protected:
  // Makes a node whose probe writes its activation changes to hooks, in the order they happen.
  Node* Probed(const std::string& name) {
    Node* n = scene.CreateNode(name);
    n->AddComponent<ActivationProbe>()->log = &hooks;
    return n;
  }
  std::vector<std::string> hooks;  // before the scene: its teardown still logs here
  Scene scene;
};

TEST_F(RegistryTest, TwoLevelLookupGoesOnToTheNextGroupOfTheSameName) {
  Node* first = scene.CreateNode("First");
  Node* second = scene.CreateNode("Second");
  Node* other = scene.CreateNode("Other");
  Sundries s;
  s.objectGroups.push_back(Group("SceneObject", {{"A", first}}));
  s.objectGroups.push_back(Group("Prefab", {{"X", other}}));
  // Repeats the first group's name. "X" is found only here, while "A" is in both groups with
  // different nodes, so the two lookups below show both the going on and the order.
  s.objectGroups.push_back(Group("SceneObject", {{"X", second}, {"A", other}}));

  EXPECT_EQ(s.Get("SceneObject", "X"), second);
  EXPECT_EQ(s.Get("SceneObject", "A"), first);  // the first group's entry wins
  EXPECT_EQ(s.Get("Prefab", "X"), other);
  EXPECT_EQ(s.Get("SceneObject", "Missing"), nullptr);
  EXPECT_EQ(s.Get("Nope", "X"), nullptr);

  ObjectTeam team;
  // The same groups in an ObjectTeam must resolve in the same way as in Sundries.
  team.objectGroups = s.objectGroups;
  EXPECT_EQ(team.Get("SceneObject", "X"), second);
}

TEST_F(RegistryTest, TypedLookupEndsAtTheFirstEntryEvenWithoutTheComponent) {
  Node* bare = scene.CreateNode("Bare");
  Node* marked = scene.CreateNode("Marked");
  Marker* m = marked->AddComponent<Marker>();
  Sundries s;
  s.objectGroups.push_back(Group("G", {{"Y", marked}}));
  s.objectGroups.push_back(Group("G", {{"X", bare}}));
  s.objectGroups.push_back(Group("G", {{"X", marked}}));
  // The search is decided by name alone: it ends at the bare node in the second group, although
  // the third group has an "X" that does carry a Marker.
  EXPECT_EQ(s.Get<Marker>("G", "X"), nullptr);
  EXPECT_EQ(s.Get<Marker>("G", "Y"), m);
  EXPECT_EQ(s.objectGroups[0].Get<Marker>("Y"), m);
  EXPECT_EQ(s.objectGroups[1].Get<Marker>("X"), nullptr);
  // A missing entry and an entry without the component both give null, so a caller cannot tell
  // them apart.
  EXPECT_EQ(s.objectGroups[1].Get<Marker>("Z"), nullptr);
}

TEST_F(RegistryTest, SpriteTeamStopsAtTheFirstGroupWhileSpritesAndVoicesGoOn) {
  auto sprite = std::make_shared<Sprite>();
  // Two groups share one name and only the second has "Title". Their order decides whether a
  // lookup that stops at the first group succeeds.
  SpriteGroup lacking{"English", {SpritePack{"Other", nullptr}}};
  SpriteGroup holding{"English", {SpritePack{"Title", sprite}}};

  SpriteTeam team;
  team.SpriteGroups = {lacking, holding};
  // SpriteTeam looks only into the first group named "English", so it misses the sprite held by
  // the second.
  EXPECT_EQ(team.Get("English", "Title"), nullptr);
  EXPECT_EQ(SpriteTeam{}.Get("English", "Title"), nullptr);
  team.SpriteGroups = {holding, lacking};
  EXPECT_EQ(team.Get("English", "Title"), sprite);

  Sundries s;
  s.spriteGroups = {lacking, holding};
  // With the same two groups in the same order, Sundries goes on to the second one and finds the
  // sprite.
  EXPECT_EQ(s.GetSprite("English", "Title"), sprite);
  // The result points into spriteGroups itself, so it is good only as long as that list is not
  // changed.
  EXPECT_EQ(s.GetSpriteGroup("English"), &s.spriteGroups[0]);
  EXPECT_EQ(s.GetSpriteGroup("Chinese"), nullptr);

  auto clip = std::make_shared<AudioClip>();
  VoiceTeam voices;
  // The wanted sound is in the second "Default" group, so finding it proves that VoiceTeam goes on
  // past the first.
  voices.voiceGroups = {VoiceGroup{"Default", {VoicePack{"Dead", nullptr, 1, 1}}},
                        VoiceGroup{"Default", {VoicePack{"BeAttacked", clip, 0.5f, 2}}}};
  ASSERT_NE(voices.Get("Default", "BeAttacked"), nullptr);
  EXPECT_EQ(voices.Get("Default", "BeAttacked")->voice, clip);
  EXPECT_EQ(voices.Get("Other", "Dead"), nullptr);
}

TEST_F(RegistryTest, AddUpdatesAnExistingEntryInPlace) {
  Node* a = scene.CreateNode("A");
  Node* b = scene.CreateNode("B");
  ObjectGroup g("G");
  // Puts another entry in front, so the update has to find "Dialog" by name and not by being
  // first.
  g.Add("Other", a);
  ObjectPack& first = g.Add("Dialog", a);
  const ObjectPack* firstAddress = &first;
  int ran = 0;
  // The name exists already, so node and action are replaced in the same entry. No entry is
  // inserted, which is why the reference taken before stays valid and can be compared.
  ObjectPack& again = g.Add("Dialog", b, [&] { ++ran; });
  EXPECT_EQ(&again, firstAddress);
  EXPECT_EQ(g.objectPacks.size(), 2u);
  EXPECT_EQ(again.gameObject, b);
  ASSERT_TRUE(again.action);
  again.action();
  EXPECT_EQ(ran, 1);
  // Updating without an action clears the old one.
  EXPECT_FALSE(g.Add("Dialog", a).action);
}

TEST_F(RegistryTest, RemoveDeactivatesAndDropsOnlyTheFirstEntryOfTheName) {
  Node* a = Probed("A");
  Node* b = Probed("B");
  ObjectGroup g("G");
  // Assigned directly because two entries named "X" could not be made with Add.
  g.objectPacks = {ObjectPack{"X", a, {}}, ObjectPack{"X", b, {}}};
  g.Remove("X");
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(b->activeSelf());
  ASSERT_EQ(g.objectPacks.size(), 1u);
  // With the first entry gone, the second of that name becomes the one that lookups find.
  EXPECT_EQ(g.Get("X")->gameObject, b);
  g.Remove("Missing");
  EXPECT_EQ(g.objectPacks.size(), 1u);
  EXPECT_TRUE(a->ref());  // never destroyed
}

TEST_F(RegistryTest, ClearDeactivatesLastEntryFirstAndLeavesAnEmptyGroup) {
  ObjectGroup g("G");
  // Gives each entry a probed node, so the log shows in which order Clear switches them off.
  for (const char* n : {"A", "B", "C"}) g.Add(n, Probed(n));
  g.Add("Gone", nullptr);  // an entry whose node no longer exists is just removed
  g.Clear();
  EXPECT_EQ(hooks, (std::vector<std::string>{"C-", "B-", "A-"}));
  EXPECT_TRUE(g.objectPacks.empty());
  EXPECT_FALSE(g.Find("A"));
  // Clear empties the list but keeps the group's name, so the group can be filled again.
  EXPECT_EQ(g.Name, "G");
}

TEST_F(RegistryTest, ClearObjectGroupsEmptiesOnlyTheObjectHalf) {
  Sundries s;
  // The two calls for "One" fill a single group, which gives One with A and B, and Two with C.
  s.AddObjectGroup("One").Add("A", Probed("A"));
  s.AddObjectGroup("One").Add("B", Probed("B"));
  s.AddObjectGroup("Two").Add("C", Probed("C"));
  EXPECT_EQ(s.objectGroups.size(), 2u);  // AddObjectGroup reuses the group of that name
  s.numberGroup.Add("N", 1, 0, false);
  s.colorGroup.colorPacks.push_back(ColorPack{"Green_0", Rgba(0, 1, 0, 1)});
  // Leaves only the changes made by the clear itself in the log.
  hooks.clear();
  s.ClearObjectGroups();
  // The order is reversed at both levels: the last group goes first, and within a group the last
  // entry. Hence C of Two comes before B and A of One.
  EXPECT_EQ(hooks, (std::vector<std::string>{"C-", "B-", "A-"}));
  EXPECT_TRUE(s.objectGroups.empty());
  EXPECT_TRUE(s.numberGroup.Find("N"));
  EXPECT_EQ(s.GetColor("Green_0"), Rgba(0, 1, 0, 1));
}

TEST_F(RegistryTest, WriteObjectGroupAddsNodesUnderTheirOwnNames) {
  Node* a = scene.CreateNode("A");
  Node* b = scene.CreateNode("B");
  Node* a2 = scene.CreateNode("A");
  Sundries s;
  // Three nodes give two entries: the second node named "A" overwrites the first one's entry
  // instead of adding its own.
  s.WriteObjectGroup("Universe", {a, b, a2});
  ObjectGroup* g = s.GetObjectGroup("Universe");
  ASSERT_NE(g, nullptr);
  ASSERT_EQ(g->objectPacks.size(), 2u);
  EXPECT_EQ(s.Get("Universe", "A"), a2);  // the same name updates the entry
  EXPECT_EQ(s.Get("Universe", "B"), b);
}

// One row of the table below: the arguments for Add and the numbers the entry must hold
// afterwards.
struct NumberAddCase {
  const char* what;
  bool existing;  // an entry "P" holding (4, 2.5) exists
  int32_t i;
  float f;
  // Affects the int only; the float is replaced whether this is set or not.
  bool isPlus;
  int32_t wantInt;
  float wantFloat;
};

TEST(NumberGroupAdd, UpsertsWithSentinelsAndPlus) {
  constexpr int32_t kI = NumberGroup::kKeepInt;
  constexpr float kF = NumberGroup::kKeepFloat;
  // The sentinel is the lowest int32. It is written as a subtraction because 2147483648 does not
  // fit an int, and the minus sign would only be applied to it afterwards.
  EXPECT_EQ(kI, -2147483647 - 1);
  EXPECT_EQ(kF, -3.4028235e38f);
  const NumberAddCase cases[] = {
      {"sentinels create an entry holding them", false, kI, kF, false, kI, kF},
      {"sentinels change nothing", true, kI, kF, false, 4, 2.5f},
      {"plus adds to the int and replaces the float", true, 1, 0, true, 5, 0},
      {"plus on a new entry stores the numbers as given", false, 1, 0, true, 1, 0},
      {"without plus both are replaced", true, 7, 1.5f, false, 7, 1.5f},
      {"int sentinel keeps the int only", true, kI, 9, true, 4, 9},
      {"float sentinel keeps the float only", true, -3, kF, true, 1, 2.5f},
  };
  // Each row starts from a new group, so "P" exists only where the row asks for it. With (4, 2.5)
  // stored, (1, 0) with plus gives 4 + 1 = 5 and a float of 0, and -3 with plus gives 1. A
  // sentinel int is not added even with plus set: the 4 stays.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NumberGroup g;
    if (c.existing) g.Add("P", 4, 2.5f, false);
    NumberPack& p = g.Add("P", c.i, c.f, c.isPlus);
    EXPECT_EQ(g.numberPacks.size(), 1u);
    // Add returns the stored entry itself, not a copy, so callers can go on changing it.
    EXPECT_EQ(&p, g.Get("P"));
    EXPECT_EQ(p.intNumber, c.wantInt);
    EXPECT_EQ(p.floatNumber, c.wantFloat);
  }
}

TEST(NumberGroupRemove, ByNameTakesTheFirstAndByEntryTakesThatOne) {
  NumberGroup g;
  g.numberPacks = {NumberPack("A", 1, 0), NumberPack("A", 2, 0), NumberPack("B", 3, 0)};
  // Removes the very entry passed in, the "A" holding 2, and not the first of that name. The
  // argument refers into the list being shortened, so it must not be used afterwards.
  g.Remove(g.numberPacks[1]);
  ASSERT_EQ(g.numberPacks.size(), 2u);
  EXPECT_EQ(g.Get("A")->intNumber, 1);
  g.Remove("A");
  EXPECT_FALSE(g.Find("A"));
  // Has the same contents as the stored "B" but is a separate object. Entries are matched by
  // identity, so the stored one stays.
  NumberPack stranger("B", 3, 0);
  g.Remove(stranger);  // not in the group: nothing happens
  g.Remove("Missing");
  EXPECT_EQ(g.numberPacks.size(), 1u);
}

TEST(ValueRegistries, MissesYieldNeutralValues) {
  Sundries s;
  s.colorGroup.colorPacks.push_back(ColorPack{"Pink_0", Rgba(1, 0.5f, 0.5f, 1)});
  // A missing color has all four channels at zero, alpha included, so it is fully transparent and
  // not opaque black.
  EXPECT_EQ(s.GetColor("Unknown"), Rgba(0, 0, 0, 0));
  EXPECT_EQ(s.colorGroup.Get("Unknown").Name, "");
  EXPECT_EQ(s.GetColor("Pink_0"), Rgba(1, 0.5f, 0.5f, 1));

  StringGroup strings{"Data", {StringPack{"VoicePackName", "Knight"}}};
  EXPECT_EQ(strings.GetString("Unknown"), "");
  // Unlike the color group, whose Get gives an entry to read even on a miss, this one returns
  // null, so its result must be checked before use.
  EXPECT_EQ(strings.Get("Unknown"), nullptr);
  EXPECT_EQ(strings.GetString("VoicePackName"), "Knight");
}

TEST_F(RegistryTest, ObjectDatasByNameAndByPosition) {
  Node* a = scene.CreateNode("UnitA");
  Node* b = scene.CreateNode("UnitB");
  ObjectDatas d;
  d.objectDatas = {ObjectData{"UnitA", a}, ObjectData{"UnitB", b}};
  EXPECT_EQ(d.GetObjectData("UnitB"), &d.objectDatas[1]);
  EXPECT_EQ(d.GetObjectData("UnitC"), nullptr);
  // Positions run from 0 to size - 1; with two entries, both 2 and -1 are out of range and give
  // null.
  EXPECT_EQ(d.GetObjectData(0), &d.objectDatas[0]);
  EXPECT_EQ(d.GetObjectData(2), nullptr);
  EXPECT_EQ(d.GetObjectData(-1), nullptr);
}

TEST(RegistryData, SceneDataFillsEveryRegistryByItsFieldNames) {
  auto sprite = std::make_shared<Sprite>();
  sprite->name = "RegistryTest_Title";
  // Scene data names its assets, so sprite and clip are put into the library before the JSON is
  // loaded.
  AssetLibrary::Get().Add(sprite);
  auto clip = std::make_shared<AudioClip>();
  clip->name = "RegistryTest_Dead";
  AssetLibrary::Get().Add(clip);

  Scene scene;
  SceneLoader loader(scene);
  // Supplies the template that "@Unit_0" refers to below. A plain name such as "Anchor" refers to
  // a node of the scene instead.
  loader.AddTemplateJson(R"({"name":"Unit_0"})", "unit.json");
  // The keys are spelled exactly as the fields are, "Obejct" and "UnitSkinContenPage" included.
  // Each sound entry leaves out one number, so defaults are tested along with the values given.
  loader.AddSceneJson(R"({"nodes":[
    {"name":"Anchor"},
    {"name":"GM","components":[{"type":"RegistryHolder",
      "sundries":{
        "objectGroups":[{"Name":"SceneObject","objectPacks":[{"Name":"UnitsCase","gameObject":"Anchor"}]}],
        "spriteGroups":[{"Name":"OptionButton","spritePacks":[{"Name":"On","sprite":"RegistryTest_Title"}]}],
        "spriteTeam":{"SpriteGroups":[{"Name":"English","spritePacks":[{"Name":"Title","sprite":"RegistryTest_Title"}]}]},
        "colorGroup":{"colorPacks":[{"Name":"Grey_0","color":[0.5,0.5,0.5,1]}]},
        "numberGroup":{"numberPacks":[{"Name":"UnitSkinContenPage","intNumber":3,"floatNumber":0.5}]},
        "voiceGroup":{"Name":"Ui","voicePacks":[{"Name":"PressButton","voice":"RegistryTest_Dead","volume":0.25}]}},
      "uiPanels":{"Name":"Panels","objectPacks":[{"Name":"MenuPanel","gameObject":"Anchor"}]},
      "UnitDatas":{"objectDatas":[{"Name":"Unit_0","Obejct":"@Unit_0"}]},
      "VoiceEffects":{"voiceGroups":[{"Name":"Default","voicePacks":[{"Name":"Dead","voice":"RegistryTest_Dead","pitch":1.5}]}]},
      "VoiceDatas":{"Name":"Voices","stringPacks":[{"Name":"VoicePackName","Content":"Default"}]}}]}]})",
                      "scene.json");
  // Components are looked up only after Finish has succeeded, since the checks below follow
  // references between nodes, templates and assets.
  ASSERT_TRUE(loader.Finish()) << (loader.errors().empty() ? "" : loader.errors()[0]);
  auto* h = scene.FindRoot("GM")->GetComponent<RegistryHolder>();
  ASSERT_NE(h, nullptr);
  Node* anchor = scene.FindRoot("Anchor");
  EXPECT_EQ(h->sundries.Get("SceneObject", "UnitsCase"), anchor);
  EXPECT_EQ(h->sundries.GetSprite("OptionButton", "On"), sprite);
  EXPECT_EQ(h->sundries.spriteTeam.Get("English", "Title"), sprite);
  EXPECT_EQ(h->sundries.GetColor("Grey_0"), Rgba(0.5f, 0.5f, 0.5f, 1));
  ASSERT_NE(h->sundries.numberGroup.Get("UnitSkinContenPage"), nullptr);
  EXPECT_EQ(h->sundries.numberGroup.Get("UnitSkinContenPage")->intNumber, 3);
  EXPECT_EQ(h->sundries.numberGroup.Get("UnitSkinContenPage")->floatNumber, 0.5f);
  ASSERT_NE(h->sundries.voiceGroup.Get("PressButton"), nullptr);
  EXPECT_EQ(h->sundries.voiceGroup.Get("PressButton")->voice, clip);
  EXPECT_EQ(h->sundries.voiceGroup.Get("PressButton")->volume, 0.25f);
  EXPECT_EQ(h->sundries.voiceGroup.Get("PressButton")->pitch, 1.0f);  // default kept
  EXPECT_EQ(h->uiPanels.Get("MenuPanel")->gameObject, anchor);
  ASSERT_NE(h->UnitDatas.GetObjectData(0), nullptr);
  // Must be the template itself and not a copy placed in the scene.
  EXPECT_EQ(h->UnitDatas.GetObjectData(0)->Obejct, scene.FindTemplate("Unit_0"));
  EXPECT_EQ(h->VoiceEffects.Get("Default", "Dead")->pitch, 1.5f);
  EXPECT_EQ(h->VoiceDatas.GetString("VoicePackName"), "Default");
}

}  // namespace
}  // namespace morvane
