/*
 * Boils the state of a round down to one text line that two runs can compare. Each part feeds its
 * numbers into a Digest of its own, and WorldTraceLine then hashes those results, the game state
 * and the coins into the closing world value. Hashing depends on order, so riders, children and
 * fields must be visited in the same sequence in both runs. A missing game manager is tolerated:
 * the parts that depend on it keep the starting hash.
 */
#include "core/WorldTrace.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "progression/PlayerDataBase.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

namespace {

// FNV-1a over the exact bytes of each value.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  int count = 0;
  // Each byte is folded in before the multiply, so swapping two different values changes the
  // result. The product wraps modulo 2^64, which is defined for unsigned types.
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  // Bits are hashed, not values: 0.0 and -0.0 compare equal but give different hashes.
  void F(float v) { Bytes(&v, sizeof v); }
  void I(int64_t v) { Bytes(&v, sizeof v); }
  void V(Vec3 v) {
    F(v.x);
    F(v.y);
    F(v.z);
  }
  void Q(Quat q) {
    F(q.x);
    F(q.y);
    F(q.z);
    F(q.w);
  }
  void Placement(const Node* n) {
    I(n->activeInHierarchy() ? 1 : 0);
    V(n->position());
    Q(n->rotation());
    V(n->localScale());
  }
};

std::string Hex(uint64_t v) {
  // Sixteen digits and the terminator need 17 of the 20 bytes; 255 becomes 00000000000000ff.
  char buf[20];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

std::string Part(const Digest& d) {
  return std::to_string(d.count) + ":" + Hex(d.h);
}

// Active children of one of the manager's scene objects, in sibling order.
Digest Children(_2_GameManager* gm, const char* name) {
  Digest d;
  Node* root = gm ? gm->sundries.Get("SceneObject", name) : nullptr;
  // A missing object looks the same as one without active children: count 0 and the starting hash.
  if (!root) return d;
  for (auto& c : root->children()) {
    if (!c->activeInHierarchy()) continue;
    d.Placement(c.get());
    ++d.count;
  }
  return d;
}

}  // namespace

std::string WorldTraceLine(Scene& scene) {
  _2_GameManager* gm = _2_GameManager::Instance;
  const GameState state = gm ? gm->_gameState() : GameState::None;
  const int64_t coins =
      PlayerDataBase::Instance && PlayerDataBase::Instance->Data ? PlayerDataBase::Instance->Data->Money : 0;
  Digest units;
  if (gm) {
    // The riders of the round, and the player's rider also when it is none of them (the menu's).
    std::vector<_2_UnitController*> riders;
    for (auto& ref : gm->Units)
      if (ref.Get()) riders.push_back(ref.Get());
    _2_UnitController* me =
        _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
    if (me && std::find(riders.begin(), riders.end(), me) == riders.end()) riders.push_back(me);
    for (_2_UnitController* u : riders) {
      units.Placement(u->node());
      units.F(u->WeaponSize);
      units.F(u->BodySize);
      units.I(u->Hp);
      units.I(static_cast<int64_t>(u->_unitStateType));
      units.I(u->isHorse ? 1 : 0);
      units.V(u->Direction);
      ++units.count;
    }
  }
  const Digest things = Children(gm, "Things");
  const Digest fragments = Children(gm, "Flagments");
  Digest camera;
  if (CameraControllerBase* cam = gm ? gm->MainCamera.Get() : nullptr) {
    camera.Placement(cam->node());
    camera.F(cam->SizeMultiple);
  }
  if (auto* mode = gm ? dynamic_cast<_2_DefaultMode*>(gm->Map.mode()) : nullptr) {
    // The round clock and the sky level go into the camera's hash too, so a difference there need
    // not come from the camera itself.
    camera.F(mode->_countDownTime);
    camera.I(mode->Level);
  }
  // The generator's next draws stand for its state; a copy draws them, so the game's own
  // sequence is left as it is.
  Random copy = scene.random();
  Digest rng;
  for (int i = 0; i < 4; ++i) rng.I(copy.NextU32());

  Digest world;
  // The counts of the parts are left out here; they show in the line itself.
  for (const Digest* d : std::initializer_list<const Digest*>{&units, &things, &fragments, &camera, &rng})
    world.I(static_cast<int64_t>(d->h));
  world.I(static_cast<int64_t>(state));
  world.I(coins);
  return "trace frame=" + std::to_string(scene.time().frameCount()) + " state=" + EnumName(state) +
         " coins=" + std::to_string(coins) + " units=" + Part(units) + " things=" + Part(things) +
         " fragments=" + Part(fragments) + " camera=" + Hex(camera.h) + " rng=" + Hex(rng.h) +
         " world=" + Hex(world.h);
}

}  // namespace morvane
