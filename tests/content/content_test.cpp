// The shipped content as the game reads it from the scene: maps with their dressing, the scenery
// things of every level, the skins in the shop and the effect templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/_2_DefaultMode.h"
#include "core/game_fixture.h"
#include "engine/anim/Animator.h"
#include "engine/mesh/Mesh.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/ObjectDatas.h"
#include "framework/ZorevevBase.h"
#include "progression/Goods.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitBase.h"
#include "units/_2_UnitController.h"
#include "world/CameraControllerBase.h"
#include "world/MapGroup.h"
#include "world/ThingTeam.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

// A mesh is closed and consistently wound when, with coincident vertices welded (flat faces and
// seams duplicate them), every directed edge a->b is matched by as many edges b->a, and each of its
// connected pieces encloses a positive volume (faces outward, not a piece turned inside out).
bool IsClosed(const Mesh& m, std::string& why) {
  std::map<std::tuple<long, long, long>, int> ids;
  auto id = [&](uint32_t i) {
    const Vec3 p = m.vertices[i];
    auto key = std::make_tuple(std::lround(p.x * 1e4), std::lround(p.y * 1e4), std::lround(p.z * 1e4));
    return ids.emplace(key, static_cast<int>(ids.size())).first->second;
  };
  std::map<std::pair<int, int>, int> edges;
  for (const auto& sub : m.submeshes) {
    if (sub.size() % 3 != 0) {
      why = "a submesh is not a triangle list";
      return false;
    }
    for (size_t t = 0; t < sub.size(); t += 3) {
      int v[3] = {id(sub[t]), id(sub[t + 1]), id(sub[t + 2])};
      for (int k = 0; k < 3; ++k)
        if (v[k] != v[(k + 1) % 3]) ++edges[{v[k], v[(k + 1) % 3]}];
    }
  }
  for (const auto& [e, n] : edges) {
    auto back = edges.find({e.second, e.first});
    if (back == edges.end() || back->second != n) {
      why = "an open or flipped edge at vertex " + std::to_string(e.first);
      return false;
    }
  }
  std::vector<int> root(ids.size());
  for (size_t i = 0; i < root.size(); ++i) root[i] = static_cast<int>(i);
  auto find = [&](int i) {
    while (root[i] != i) i = root[i] = root[root[i]];
    return i;
  };
  for (const auto& [e, n] : edges) root[find(e.first)] = find(e.second);
  std::map<int, double> volume;
  for (const auto& sub : m.submeshes)
    for (size_t t = 0; t < sub.size(); t += 3) {
      const Vec3 a = m.vertices[sub[t]], b = m.vertices[sub[t + 1]], c = m.vertices[sub[t + 2]];
      volume[find(id(sub[t]))] += Vec3::Dot(a, Vec3::Cross(b, c)) / 6.0;
    }
  for (const auto& [piece, v] : volume)
    if (v <= 0) {
      why = "a piece turned inside out (volume " + std::to_string(v) + ")";
      return false;
    }
  return true;
}

/// The largest distance of a mesh's vertices from its vertical axis, at a scale.
float Footprint(const Mesh& m, Vec3 scale) {
  float r = 0;
  for (const Vec3& p : m.vertices) r = std::max(r, std::hypot(p.x * scale.x, p.z * scale.z));
  return r;
}

/// The play area between a dressing's walls (the inner faces of its wall boxes), in x and z.
struct Arena {
  float xmin = -1e9f, xmax = 1e9f, zmin = -1e9f, zmax = 1e9f;
  int walls = 0;
  bool Contains(Vec3 p, float margin) const {
    return p.x - margin >= xmin && p.x + margin <= xmax && p.z - margin >= zmin && p.z + margin <= zmax;
  }
};

class ShippedContent : public GameFixture {
 protected:
  void SetUp() override { StartGame(); }

  std::vector<MapData>& Maps() { return gm().Map.Maps; }
  ThingGroup* Group(const std::string& name) { return gm().thingTeam->GetThingGroup(name); }

  static std::vector<Node*> Templates(ThingGroup& g) {
    std::vector<Node*> out;
    for (auto& p : g.objectPacks) out.push_back(p.gameObject.Get());
    return out;
  }

  static Arena ArenaOf(Node* dressing) {
    Arena a;
    std::vector<BoxCollider*> boxes;
    dressing->GetComponentsInChildren<BoxCollider>(boxes, true);
    for (BoxCollider* b : boxes) {
      if (b->node()->tag() != "Wall") continue;
      ++a.walls;
      const Vec3 c = b->node()->position() + b->center(), s = b->size();
      if (s.x < s.z) {
        if (c.x < 0)
          a.xmin = std::max(a.xmin, c.x + s.x / 2);
        else
          a.xmax = std::min(a.xmax, c.x - s.x / 2);
      } else {
        if (c.z < 0)
          a.zmin = std::max(a.zmin, c.z + s.z / 2);
        else
          a.zmax = std::min(a.zmax, c.z - s.z / 2);
      }
    }
    return a;
  }
};

TEST_F(ShippedContent, MapsHaveAFloorWallsAndSpawnPointsAndOnlyTheAppliedOneShows) {
  ASSERT_GE(Maps().size(), 3u);
  std::set<std::string> names;
  for (const MapData& m : Maps()) {
    SCOPED_TRACE(m.Name);
    EXPECT_TRUE(names.insert(m.Name).second) << "two maps of one name";
    EXPECT_TRUE(m.isActive);
    EXPECT_GT(m.Width, 0);
    EXPECT_GT(m.Height, 0);
    ASSERT_NE(m.material, nullptr);
    EXPECT_NE(m.material->GetTexture("_MainTex"), nullptr);
    ASSERT_TRUE(m.creatPoint);
    ASSERT_GE(m.creatPoints.size(), 2u);
    ASSERT_TRUE(m.Scene);
    ASSERT_TRUE(m.Mode) << "no round mode";
    EXPECT_NE(dynamic_cast<_2_DefaultMode*>(m.Mode.Get()), nullptr);

    std::vector<BoxCollider*> boxes;
    m.Scene->GetComponentsInChildren<BoxCollider>(boxes, true);
    int floors = 0;
    for (BoxCollider* b : boxes) {
      if (b->node()->tag() != "Floor") continue;
      ++floors;
      const Vec3 top = b->node()->position() + b->center() + Vec3{0, b->size().y / 2, 0};
      EXPECT_NEAR(top.y, 0, 1e-3) << "riders and fragments stand on y = 0";
      EXPECT_GE(b->size().x, m.Width);
      EXPECT_GE(b->size().z, m.Height);
    }
    EXPECT_EQ(floors, 1);
    const Arena arena = ArenaOf(m.Scene.Get());
    EXPECT_EQ(arena.walls, 4);
    // The opponents' spawn circle and every spawn point lie inside the walls.
    EXPECT_TRUE(arena.Contains(m.creatPoint->position(), m.creatDistance + 2));
    for (const NodeRef& p : m.creatPoints) {
      ASSERT_TRUE(p);
      EXPECT_TRUE(arena.Contains(p->position(), 2));
    }
  }

  for (MapData& m : Maps()) {
    SCOPED_TRACE(m.Name);
    gm().ChangeMap(m.Name);
    for (MapData& other : Maps()) {
      EXPECT_EQ(other.Scene->activeSelf(), &other == &m) << other.Name;
      for (const NodeRef& n : other.ActiveThing) EXPECT_EQ(n->activeSelf(), &other == &m) << other.Name;
    }
    // The ground panel lies flat and takes the map's size.
    Renderer* ground = gm().Map.MapPanel->GetComponent<MeshRenderer>();
    ASSERT_NE(ground, nullptr);
    const Bounds b = ground->bounds();
    EXPECT_NEAR(b.size().x, m.Width, 1e-2f * m.Width);
    EXPECT_NEAR(b.size().z, m.Height, 1e-2f * m.Height);
    EXPECT_NEAR(b.size().y, 0, 1e-3f);
    EXPECT_NEAR(b.center.y, 0, 1e-3f);
  }
}

TEST_F(ShippedContent, EveryThingDataNamesAGroupWithTemplatesSizesAndALayer) {
  for (const MapData& m : Maps())
    for (const ThingData& d : m.ThingsData) {
      SCOPED_TRACE(m.Name + " / " + d.Name);
      ThingGroup* g = Group(d.Name);
      ASSERT_NE(g, nullptr);
      ASSERT_FALSE(g->objectPacks.empty());
      for (Node* t : Templates(*g)) EXPECT_NE(t, nullptr);
      EXPECT_FALSE(g->Sizes.empty() && d.Size.empty());
      for (float s : g->Sizes) EXPECT_GT(s, 0);
      EXPECT_NE(g->crossSectionMaterial, nullptr);
      EXPECT_GT(d.Count, 0);
      EXPECT_LE(d.minDistance, d.maxDistance);
      EXPECT_GE(Layers::NameToLayer(std::to_string(d.Level)), 0) << "no layer named " << d.Level;
      // Templates face up: the scatter only turns them about the vertical.
      EXPECT_FALSE(d.isRandomRotate) << "that would lay them on their side";
    }
}

TEST_F(ShippedContent, EveryThingTemplateIsClosedWithAFittedColliderAndAThingUnit) {
  int checked = 0;
  for (ThingGroup& g : gm().thingTeam->thingGroups)
    for (Node* t : Templates(g)) {
      ASSERT_NE(t, nullptr) << g.Name;
      SCOPED_TRACE(g.Name + " / " + t->name());
      auto* filter = t->GetComponent<MeshFilter>();
      ASSERT_NE(filter, nullptr) << "the slicer cuts the root's mesh";
      ASSERT_NE(filter->mesh, nullptr);
      ASSERT_NE(t->GetComponent<MeshRenderer>(), nullptr);
      EXPECT_FALSE(t->GetComponent<MeshRenderer>()->sharedMaterials.empty());
      const Mesh& mesh = *filter->mesh;
      std::string why;
      EXPECT_TRUE(IsClosed(mesh, why)) << why;
      EXPECT_GT(mesh.SignedVolume(t->localScale()), 0);
      EXPECT_EQ(t->localRotation(), Quat::Identity()) << "spawning drops the template's rotation";

      const Bounds mb = mesh.bounds;
      if (auto* box = t->GetComponent<BoxCollider>()) {
        // The box holds the whole mesh. A solid one is not much bigger (rocks are measured at their
        // widest noise); a plant's trigger is a hitbox of its own size, but no bigger than a rider's reach.
        const Bounds cb{box->center(), box->size() * 0.5f};
        for (int k = 0; k < 3; ++k) {
          const float slack = 1e-3f * mb.size().Magnitude();
          EXPECT_LE(cb.min()[k], mb.min()[k] + slack) << "axis " << k;
          EXPECT_GE(cb.max()[k], mb.max()[k] - slack) << "axis " << k;
          if (box->isTrigger())
            EXPECT_LE(cb.size()[k], 2.0f) << "axis " << k;
          else
            EXPECT_LE(cb.size()[k], mb.size()[k] * 1.2f + 0.02f) << "axis " << k;
        }
      } else {
        auto* mc = t->GetComponent<MeshCollider>();
        ASSERT_NE(mc, nullptr) << "no collider";
        EXPECT_EQ(mc->mesh(), filter->mesh);
      }
      auto* unit = t->GetComponent<_2_UnitBase>();
      ASSERT_NE(unit, nullptr);
      if (unit->Sign != "Universe") {
        EXPECT_GE(mb.min().y, -0.35f * mb.size().y) << "things stand on the ground";
      }
      EXPECT_EQ(unit->unitType, _2_UnitType::Thing);
      EXPECT_FALSE(unit->Team.empty());
      EXPECT_GT(unit->Score, 0);
      EXPECT_EQ(unit->crossSectionMaterial, g.crossSectionMaterial) << "the scatter gives it the group's";
      ++checked;
    }
  EXPECT_GE(checked, 30);
}

TEST_F(ShippedContent, EveryMapScattersAllSixLevelsFromGrassToSpaceWithOneStillSun) {
  for (const MapData& m : Maps()) {
    SCOPED_TRACE(m.Name);
    std::set<int> levels;
    int suns = 0;
    for (const ThingData& d : m.ThingsData) {
      levels.insert(d.Level);
      for (Node* t : Templates(*Group(d.Name))) {
        auto* unit = t->GetComponent<_2_UnitBase>();
        ASSERT_NE(unit, nullptr);
        const bool space = d.Level == 5;
        EXPECT_EQ(unit->Sign == "Universe", space) << t->name();
        EXPECT_EQ(unit->Team == "Destroy", space) << t->name();
        if (d.Level == 0) {
          EXPECT_EQ(unit->Sign, "Grass") << t->name();
        }
        if (!space) continue;
        if (t->name() == "Sun") {
          ++suns;
          EXPECT_EQ(unit->Direction.y, 0) << "the Sun is the axis the others turn about";
        } else {
          EXPECT_NE(unit->Direction.y, 0) << t->name() << " would not orbit";
        }
        EXPECT_GE(Footprint(*t->GetComponent<MeshFilter>()->mesh, t->localScale()), 10.0f)
            << t->name() << " is tiny";
      }
    }
    EXPECT_EQ(levels, (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(suns, 1);
  }
}

TEST_F(ShippedContent, ScatteringAMapFillsItsBandsAndKeepsEveryThingInsideTheWalls) {
  const Performance perf =
      ZorevevBase::Instance ? ZorevevBase::Instance->_phonePerformance() : Performance::Height;
  for (MapData& m : Maps()) {
    SCOPED_TRACE(m.Name);
    gm().ChangeMap(m.Name);
    const Arena arena = ArenaOf(m.Scene.Get());
    for (const ThingData& d : m.ThingsData) {
      SCOPED_TRACE(d.Name);
      const std::vector<Node*> things = gm().CreatThings(d);
      int want = d.Count;
      if (perf == Performance::Low) want = static_cast<int>(std::ceil(0.5 * d.Count));
      if (perf == Performance::Middle) want = static_cast<int>(std::ceil(0.75 * d.Count));
      ASSERT_EQ(static_cast<int>(things.size()), want);
      for (Node* n : things) {
        auto* unit = n->GetComponent<_2_UnitBase>();
        ASSERT_NE(unit, nullptr);
        EXPECT_TRUE(unit->isInital);
        const Vec3 p = n->position();
        const float dist = std::hypot(p.x - d.CenterPos.x, p.z - d.CenterPos.z);
        EXPECT_GE(dist, d.minDistance - 1e-3f);
        EXPECT_LE(dist, d.maxDistance + 1e-3f);
        // Scenery on the ground stays clear of the walls; space bodies hang far beyond the ground's
        // edge and below it, where the camera looks past the world once it has risen.
        if (d.Level < 5) {
          EXPECT_TRUE(arena.Contains(p, Footprint(*n->GetComponent<MeshFilter>()->mesh, n->localScale())))
              << n->name() << " at " << p.x << ", " << p.z << " pokes through a wall";
        } else {
          EXPECT_LT(p.y, -1000.0f) << n->name();
          EXPECT_GT(p.z, m.Height) << n->name();
        }
      }
    }
  }
}

TEST_F(ShippedContent, TheShopListsTheStartingSkinsFirstAndEveryIdIndexesATemplate) {
  Shop& shop = *gm().shop;
  ASSERT_GE(shop.unitGoodsGroup.size(), 8u);
  ASSERT_GE(shop.weaponGoodsGroup.size(), 5u);
  EXPECT_EQ(shop.unitGoodsGroup[0].Name, "小白人");
  EXPECT_EQ(shop.weaponGoodsGroup[0].Name, "剑");
  EXPECT_EQ(shop.unitGoodsGroup[0].Type, Goods::GoodsType::Default);
  EXPECT_EQ(shop.weaponGoodsGroup[0].Type, Goods::GoodsType::Default);

  std::set<std::string> names;
  for (UnitGoods& g : shop.unitGoodsGroup) {
    SCOPED_TRACE(g.Name);
    EXPECT_TRUE(names.insert(g.Name).second) << "two skins of one name";
    EXPECT_TRUE(g.Type == Goods::GoodsType::Default || g.Type == Goods::GoodsType::SignIn);
    EXPECT_GE(g.Level, 0);
    EXPECT_LE(g.Level, 4);
    EXPECT_NE(g.skinMaterial, nullptr);
    ObjectData* data = gm().UnitDatas->GetObjectData(g.ID);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->Obejct);
    EXPECT_NE(data->Obejct->GetComponent<_2_UnitController>(), nullptr);
    EXPECT_NE(data->Obejct->GetComponent<Animator>(), nullptr);
  }
  for (WeaponGoods& g : shop.weaponGoodsGroup) {
    SCOPED_TRACE(g.Name);
    EXPECT_TRUE(names.insert(g.Name).second) << "two skins of one name";
    EXPECT_TRUE(g.Type == Goods::GoodsType::Default || g.Type == Goods::GoodsType::SignIn);
    EXPECT_GE(g.Level, 0);
    EXPECT_LE(g.Level, 4);
    ObjectData* data = gm().WeaponDatas->GetObjectData(g.ID);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->Obejct);
  }
  // The opponents of slower devices draw from the first seven unit skins.
  EXPECT_GE(shop.unitGoodsGroup.size(), 7u);
}

TEST_F(ShippedContent, UnitSkinsWearMoreThanColourAndWeaponsRunAlongTheirX) {
  auto renderers = [](Node* n) {
    std::vector<Renderer*> r;
    n->GetComponentsInChildren<Renderer>(r, true);
    return r.size();
  };
  Shop& shop = *gm().shop;
  Node* base = gm().UnitDatas->GetObjectData(shop.unitGoodsGroup[0].ID)->Obejct.Get();
  std::set<Node*> templates;
  for (size_t i = 1; i < shop.unitGoodsGroup.size(); ++i) {
    Node* t = gm().UnitDatas->GetObjectData(shop.unitGoodsGroup[i].ID)->Obejct.Get();
    SCOPED_TRACE(shop.unitGoodsGroup[i].Name);
    EXPECT_TRUE(templates.insert(t).second) << "shares a model with another skin";
    EXPECT_GT(renderers(t), renderers(base)) << "a hat, a helmet, a cape...";
    EXPECT_NE(t, base);
  }
  for (WeaponGoods& g : shop.weaponGoodsGroup) {
    SCOPED_TRACE(g.Name);
    Node* t = gm().WeaponDatas->GetObjectData(g.ID)->Obejct.Get();
    std::vector<MeshFilter*> filters;
    t->GetComponentsInChildren<MeshFilter>(filters, true);
    ASSERT_FALSE(filters.empty());
    // In the model's own space: from the grip at the origin out along +x, about the trigger box's reach.
    Bounds b{};
    bool first = true;
    for (MeshFilter* f : filters) {
      for (Vec3 v : f->mesh->vertices) {
        const Vec3 p = f->node()->localPosition() + f->node()->localRotation() * v;
        if (first) b = {p, {}};
        b.Encapsulate(p);
        first = false;
      }
    }
    EXPECT_GT(b.min().x, -0.4f);
    EXPECT_GT(b.max().x, 1.8f);
    EXPECT_LT(b.max().x, 2.6f);
    EXPECT_GT(b.size().x, 2.5f * std::max(b.size().y, b.size().z));
  }
}

TEST_F(ShippedContent, TheEffectTemplatesAreRegisteredAndTheStarBurstGrowsWithTheStar) {
  auto& prefabs = gm().sundries;
  for (const char* name : {"DeadEffect_Particle", "StarExplosion_Group", "BeAttackedEffect_Particle",
                           "AttackEffect_Sprite", "AttackEffect_Particle"})
    ASSERT_NE(prefabs.Get("Prefab", name), nullptr) << name;

  auto* slash = prefabs.Get("Prefab", "AttackEffect_Sprite")->GetComponentInChildren<SpriteRenderer>(true);
  ASSERT_NE(slash, nullptr);
  ASSERT_NE(slash->sprite, nullptr);
  EXPECT_NE(slash->sprite->texture, nullptr);
  auto* sparks = prefabs.Get("Prefab", "AttackEffect_Particle")->GetComponentInChildren<ParticleSystem>(true);
  ASSERT_NE(sparks, nullptr);
  EXPECT_EQ(sparks->shape.shapeType, ParticleShapeType::Box)
      << "the game stretches the shape along the swing";
  // Nothing switches the hit sparks off, so every burst has to end by itself.
  for (const char* name : {"DeadEffect_Particle", "BeAttackedEffect_Particle", "StarExplosion_Group"}) {
    std::vector<ParticleSystem*> systems;
    prefabs.Get("Prefab", name)->GetComponentsInChildren<ParticleSystem>(systems, true);
    ASSERT_FALSE(systems.empty()) << name;
    for (ParticleSystem* ps : systems) EXPECT_FALSE(ps->main.loop) << name;
  }

  // The game gives every child of the burst the star's scale; the pieces fly that much further.
  Node* burst = scene().Instantiate(prefabs.Get("Prefab", "StarExplosion_Group"), nullptr);
  ASSERT_GT(burst->childCount(), 0);
  for (int i = 0; i < burst->childCount(); ++i) burst->GetChild(i)->SetLocalScale({100, 100, 100});
  Seconds(0.3f);
  float farthest = 0;
  std::vector<ParticleSystem*> systems;
  burst->GetComponentsInChildren<ParticleSystem>(systems);
  for (ParticleSystem* ps : systems)
    for (const Particle& p : ps->particles()) farthest = std::max(farthest, ps->WorldPosition(p).Magnitude());
  EXPECT_GT(farthest, 30.0f);
}

// The camera's distance factor is the player's weapon size x 0.5 + 0.7, and weapons grow to 14000.
float WeaponSizeAt(float sizeMultiple) {
  return (sizeMultiple - 0.7f) / 0.5f;
}

TEST_F(ShippedContent, EachMapsSkyLevelsRiseAndAGrowingWeaponReachesThem) {
  for (const MapData& m : Maps()) {
    SCOPED_TRACE(m.Name);
    auto* mode = dynamic_cast<_2_DefaultMode*>(m.Mode.Get());
    ASSERT_NE(mode, nullptr);
    EXPECT_GT(mode->EnemyCount, 0);
    EXPECT_NE(mode->SkyBoxMaterial, nullptr);
    ASSERT_GE(mode->LevelDistance.size(), 2u);
    // Level 0 is the start: the first threshold lies above the camera of a weapon of size 1.
    EXPECT_GT(mode->LevelDistance[0], 0.5f * 1 + 0.7f);
    for (size_t i = 1; i < mode->LevelDistance.size(); ++i)
      EXPECT_GT(mode->LevelDistance[i], mode->LevelDistance[i - 1]) << "entry " << i;
    EXPECT_LE(WeaponSizeAt(mode->LevelDistance.back()), 14000.0f);
  }
}

// A rider that keeps walking through the scenery and cutting it passes the first sky level well
// within a round: the plants near the middle are dense enough for a small rider to grow on.
TEST_F(ShippedContent, ARiderThatKeepsCuttingPassesTheFirstSkyLevelWithinARound) {
  MapData* map = gm().Map.GetMapData(Maps()[0].Name);
  gm().ChangeMap(*map);
  gm().Map.mode()->InitGame();
  gm().StartGame();
  auto* mode = dynamic_cast<_2_DefaultMode*>(gm().Map.mode());
  ASSERT_NE(mode, nullptr);
  const float goal = WeaponSizeAt(mode->LevelDistance[0]);
  float seconds = 0;
  _2_UnitController* me = nullptr;
  for (; seconds < 45 && mode->Level < 1; seconds += 1.0f / 60) {
    me = _2_PlayerController::Instance->Unit.Get();
    ASSERT_NE(me, nullptr);
    me->isInvincible = true;  // the opponents are not what is measured here
    // A widening spiral round the middle, a weapon's reach between the rings.
    const Vec3 p = me->node()->position();
    const float r = std::hypot(p.x, p.z), reach = 2.4f * me->WeaponSize;
    const Vec2 tangent = r > 0.5f ? Vec2{-p.z / r, p.x / r} : Vec2{1, 0};
    const Vec2 out = r > 0.5f ? Vec2{p.x / r, p.z / r} : Vec2{0, 0};
    const float drift = r < reach ? 1.0f : reach / (6.2832f * r);
    const Vec2 d = Vec2{tangent.x + out.x * drift, tangent.y + out.y * drift}.Normalized();
    me->Move({d.x, d.y, 0}, 0, false);
    Frames(1);
  }
  EXPECT_GE(mode->Level, 1) << "weapon " << me->WeaponSize << " of " << goal << " after " << seconds << " s";
  EXPECT_LT(seconds, 45.0f);
}

// The chain from the round's sky level to what the main camera shows: the camera draws the sky the
// round mode blends (not its flat background colour), and the world fades into it before the
// ground of the map ends.
TEST_F(ShippedContent, TheMainCameraDrawsTheSkyTheRoundModeBlendsAndTheWorldFadesBeforeItsEdge) {
  RenderSystem& render = scene().System<RenderSystem>();
  Camera* cam = render.MainCamera();
  ASSERT_NE(cam, nullptr);
  for (const MapData& m : Maps()) {
    SCOPED_TRACE(m.Name);
    gm().ChangeMap(m.Name);
    auto* mode = dynamic_cast<_2_DefaultMode*>(gm().Map.mode());
    ASSERT_NE(mode, nullptr);
    CameraView v;
    render.BuildView(*cam, 540, 960, v);
    EXPECT_EQ(v.clearFlags, CameraClearFlags::Skybox);
    ASSERT_NE(v.sky, nullptr) << "the camera clears to its background colour";
    EXPECT_EQ(v.sky, mode->SkyBoxMaterial.get());
    EXPECT_FLOAT_EQ(v.sky->GetFloat("_EdgeX"), m.Width / 2);
    EXPECT_FLOAT_EQ(v.sky->GetFloat("_EdgeZ"), m.Height / 2);
    EXPECT_GT(v.sky->GetFloat("_SpaceFogEnd"), v.sky->GetFloat("_SpaceFogStart"));
  }
}

// Once the sky has turned to space the camera looks past the world at the space bodies: the Sun
// stays on screen and inside the far plane wherever the player rides and however far the camera
// has backed away, and the bodies turn about it.
TEST_F(ShippedContent, TheSunIsInViewOfTheRisenCameraWhereverThePlayerRides) {
  Tap(Ui("MenuPanel/Start_Button"));
  ASSERT_EQ(gm()._gameState(), GameState::Gaming);
  auto* mode = dynamic_cast<_2_DefaultMode*>(gm().Map.mode());
  ASSERT_NE(mode, nullptr);
  Node* sun = gm().sundries.Get("Universe", "Sun");
  ASSERT_NE(sun, nullptr);
  CameraControllerBase* controller = gm().MainCamera.Get();
  Camera* cam = controller->_theCamera();
  Node* player = _2_PlayerController::Instance->Unit->node();
  const float space = mode->LevelDistance[1];
  for (float s : {space, 2 * space, mode->LevelDistance[2], mode->LevelDistance[3], mode->LevelDistance[4]}) {
    for (Vec3 at :
         {Vec3{0, 0, 0}, Vec3{-150, 0, -150}, Vec3{150, 0, 150}, Vec3{-150, 0, 150}, Vec3{150, 0, -150}}) {
      SCOPED_TRACE(std::to_string(s) + " at " + std::to_string(at.x) + ", " + std::to_string(at.z));
      player->SetPosition(at);
      gm().SetCameraStand(s);
      controller->SetPos();
      const Vec3 p = cam->WorldToScreenPoint(sun->position());
      EXPECT_GT(p.x, 0);
      EXPECT_LT(p.x, scene().screen().width);
      EXPECT_GT(p.y, 0.5f * scene().screen().height) << "below the middle, where the ground is";
      EXPECT_LT(p.y, scene().screen().height);
      EXPECT_LT(Vec3::Distance(sun->position(), cam->node()->position()), cam->farClipPlane);
    }
  }
  // Up there the bodies circle the Sun.
  player->GetComponent<_2_UnitController>()->SetWeapon(WeaponSizeAt(2 * space));
  ASSERT_GE(mode->Level, 2);
  Node* moon = gm().sundries.Get("Universe", "Moon");
  ASSERT_NE(moon, nullptr);
  const Vec3 before = moon->position();
  Seconds(2);
  EXPECT_GT(Vec3::Distance(before, moon->position()), 100.0f);
  EXPECT_NEAR(
      Vec3::Distance({sun->position().x, 0, sun->position().z}, {moon->position().x, 0, moon->position().z}),
      Vec3::Distance({sun->position().x, 0, sun->position().z}, {before.x, 0, before.z}), 1.0f);
}

}  // namespace
}  // namespace morvane
