// The shipped scene with one required entry taken away, emptied or spoilt: the game refuses to
// start and names what is missing, instead of failing mid-round.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "core/GameSession.h"
#include "engine/host/NullHost.h"
#include "engine/io/Resources.h"

namespace morvane {
namespace {

using json = nlohmann::json;

// Each call reads and parses the file again, so a case can spoil its own copy without touching the
// next one. A missing file leaves the text empty, and json::parse then throws instead of returning
// an empty scene.
json Shipped() {
  std::ifstream in(Resources::Root() + "/scenes/Main.json");
  std::stringstream ss;
  ss << in.rdbuf();
  return json::parse(ss.str());
}

/// The node at a "/"-separated path of names.
json& NodeAt(json& scene, const std::string& path) {
  json* list = &scene["nodes"];
  json* found = nullptr;
  std::stringstream ss(path);
  std::string name;
  // Each turn goes one level down: for "Maps/Meadow/Mode" it finds Maps among the top nodes, then
  // Meadow among the children of Maps, then Mode. Where siblings share a name, the last one wins.
  while (std::getline(ss, name, '/')) {
    // Cleared on every level, so a name without a match throws below instead of returning the
    // parent found one turn earlier.
    found = nullptr;
    if (list)
      for (auto& n : *list)
        if (n.value("name", "") == name) found = &n;
    if (!found) throw std::runtime_error("no node " + path);
    // find, not [], which would add "children": null to a leaf and spoil the scene file
    auto ch = found->find("children");
    // A leaf sets this to null, so a path that goes on past it ends in the "no node" error.
    list = ch != found->end() ? &*ch : nullptr;
  }
  return *found;
}

// Gives a reference into the scene, so what a case assigns to it changes the text that gets
// loaded. Throwing on a missing type makes a case with a wrong path fail at once, not pass for the
// wrong reason.
json& ComponentOf(json& node, const std::string& type) {
  for (auto& c : node["components"])
    if (c.value("type", "") == type) return c;
  throw std::runtime_error("no component " + type);
}

void RemoveComponent(json& node, const std::string& type) {
  auto& list = node["components"];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->value("type", "") == type) {
      // The erase invalidates the iterator, so the function must leave here and not go round the
      // loop again. Only the first component of the type is removed.
      list.erase(it);
      return;
    }
  throw std::runtime_error("no component " + type);
}

json& Manager(json& s) {
  return ComponentOf(NodeAt(s, "GameManager"), "_2_GameManager");
}
json& MeadowMode(json& s) {
  return ComponentOf(NodeAt(s, "Maps/Meadow/Mode"), "_2_DefaultMode");
}

// One row of the table below. The spoil function changes a fresh copy of the shipped scene in
// place.
struct BadScene {
  const char* what;
  std::function<void(json&)> spoil;
  const char* named;  ///< must appear in the message
};
// GoogleTest finds this overload by argument lookup and prints the label of the case instead of
// its raw bytes.
void PrintTo(const BadScene& c, std::ostream* os) {
  *os << c.what;
}

/// Loads the scene text as the game would; the error, or "" when it loaded.
std::string LoadError(const json& scene) {
  // mkdtemp writes the chosen name over the X characters, so this must be a writable array and not
  // a pointer to a literal.
  char dir[] = "/tmp/morvane_scene_check_XXXXXX";
  if (!mkdtemp(dir)) return "no temporary folder";
  const std::string file = std::string(dir) + "/Main.json";
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before the game reads it.
  std::ofstream(file) << scene.dump();
  GameOptions o;
  o.scenePath = file;
  NullHost host;
  std::string err;
  bool ok;
  {
    // The inner scope ends the session while its host still exists and before the scene file is
    // deleted.
    GameSession game(o, &host);
    ok = game.Load(&err);
  }
  unlink(file.c_str());
  rmdir(dir);
  // The empty string is kept for success alone: a failure that left no message gets a text of its
  // own, so the callers can tell the two apart.
  return ok ? std::string() : (err.empty() ? "failed without a message" : err);
}

class SceneCheck : public ::testing::TestWithParam<BadScene> {};

// The baseline for the table: since the untouched scene loads, an error in a spoilt case comes
// from the spoiling.
TEST(SceneCheckShipped, TheShippedSceneHoldsEverythingTheGameNeeds) {
  EXPECT_EQ(LoadError(Shipped()), "");
}

TEST_P(SceneCheck, NamesTheMissingEntry) {
  const BadScene& c = GetParam();
  json scene = Shipped();
  c.spoil(scene);
  const std::string err = LoadError(scene);
  ASSERT_FALSE(err.empty()) << c.what << ": the game loaded";
  EXPECT_NE(err.find(c.named), std::string::npos) << c.what << ": " << err;
}

// Every row changes one thing and gives a fragment of the expected message. The template indices
// cover one past the list, one below zero and the largest 32-bit int, where adding one would
// overflow.
const BadScene kBadScenes[] = {
    {"no colours", [](json& s) { Manager(s)["sundries"]["colorGroup"]["colorPacks"] = json::array(); },
     "colorGroup.colorPacks"},
    {"colours of the wrong type", [](json& s) { Manager(s)["sundries"]["colorGroup"]["colorPacks"] = "red"; },
     "colorPacks"},
    {"no unit skins", [](json& s) { Manager(s)["shop"]["unitGoodsGroup"] = json::array(); },
     "unitGoodsGroup"},
    {"no weapon skins", [](json& s) { Manager(s)["shop"]["weaponGoodsGroup"] = json::array(); },
     "weaponGoodsGroup"},
    {"a unit skin past the templates", [](json& s) { Manager(s)["shop"]["unitGoodsGroup"][3]["ID"] = 99; },
     "UnitDatas has no entry 99"},
    {"a unit skin with a negative template index",
     [](json& s) { Manager(s)["shop"]["unitGoodsGroup"][0]["ID"] = -1; }, "UnitDatas has no entry -1"},
    {"a unit skin with a huge template index",
     [](json& s) { Manager(s)["shop"]["unitGoodsGroup"][0]["ID"] = 2147483647; },
     "UnitDatas has no entry 2147483647"},
    {"a unit template entry without its template",
     [](json& s) { Manager(s)["UnitDatas"]["objectDatas"][0].erase("Obejct"); }, "UnitDatas has no entry 0"},
    {"no weapon templates", [](json& s) { Manager(s)["WeaponDatas"]["objectDatas"] = json::array(); },
     "WeaponDatas has no entry 0"},
    {"one level distance", [](json& s) { MeadowMode(s)["LevelDistance"] = json::array({3}); },
     "map \"Meadow\": LevelDistance needs at least two entries, has 1"},
    {"no level distances", [](json& s) { MeadowMode(s).erase("LevelDistance"); },
     "map \"Meadow\": LevelDistance needs at least two entries, has 0"},
    {"a map without its mode", [](json& s) { Manager(s)["Map"]["Maps"][1].erase("Mode"); },
     "map \"Desert\" has no round mode"},
    {"no active map",
     [](json& s) {
       for (auto& m : Manager(s)["Map"]["Maps"]) m["isActive"] = false;
     },
     "no active map"},
    {"no maps at all", [](json& s) { Manager(s)["Map"]["Maps"] = json::array(); }, "no active map"},
    {"five settlement rows",
     [](json& s) {
       // Rows 0 to 4 stay and the rest go, which gives the "has 5" in the message.
       auto& rows = NodeAt(s, "UiRoot/EndPanel/Default_Settlement_Case/Rank_Case")["children"];
       rows.erase(rows.begin() + 5, rows.end());
     },
     "Rank_Case needs 8 rows, has 5"},
    {"no game manager", [](json& s) { RemoveComponent(NodeAt(s, "GameManager"), "_2_GameManager"); },
     "_2_GameManager"},
    {"no player controller", [](json& s) { RemoveComponent(NodeAt(s, "Player"), "_2_PlayerController"); },
     "_2_PlayerController"},
};

INSTANTIATE_TEST_SUITE_P(Shipped, SceneCheck, ::testing::ValuesIn(kBadScenes),
                         [](const ::testing::TestParamInfo<BadScene>& info) {
                           // Test names may hold only letters, digits and underscores, so the
                           // spaces are dropped: "no unit skins" becomes "nounitskins". Two labels
                           // that differ only in spaces or punctuation would clash.
                           std::string name;
                           // The cast matters because isalnum is undefined for a negative char.
                           for (const char* p = info.param.what; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

}  // namespace
}  // namespace morvane
