#include "core/PlayerBot.h"

#include <cmath>

#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {
constexpr float kDragPixels = 60.0f;
constexpr int kRetargetEvery = 6;  // frames between decisions: a finger does not twitch every frame
}  // namespace

Vec2 PlayerBot::Choose(Scene& scene, _2_UnitController& me) {
  (void)scene;
  Vec3 p = me.node()->position();
  Vec2 here{p.x, p.z};  // the ground plane: world x and z
  auto* gm = _2_GameManager::Instance;
  if (!gm) return {};
  // Riders of about our size or bigger that could strike us soon are to be avoided: whoever swings
  // first wins, and the bot cannot time its swing. Smaller riders and free mounts are prey.
  Vec2 flee;
  bool threatened = false;
  float bestPrey = 1e30f;
  Vec2 prey;
  bool hasPrey = false;
  for (auto& ref : gm->Units) {
    _2_UnitController* u = ref.Get();
    if (!u || u == &me || u->Hp < 0 || !u->node()->activeInHierarchy()) continue;
    if (!me.Team.empty() && u->Team == me.Team) continue;
    Vec3 q = u->node()->position();
    Vec2 d{q.x - here.x, q.z - here.y};
    float dist = std::max(d.Magnitude(), 0.01f);
    bool standing = u->Hp >= 1;
    float danger = u->AttackRange() * 1.2f + 0.6f;
    if (standing && u->BodySize >= me.BodySize * 0.9f && dist < danger) {
      flee -= d / (dist * dist);
      threatened = true;
      continue;
    }
    bool freeMount = u->Hp == 0 && !u->Keeper;
    bool smaller = standing && u->BodySize < me.BodySize * 0.7f;
    if ((freeMount || smaller) && dist < bestPrey) {
      bestPrey = dist;
      prey = d;
      hasPrey = true;
    }
  }
  if (threatened) return flee.Normalized();
  if (hasPrey && bestPrey < 8.0f * me.BodySize) return prey.Normalized();
  // Scenery makes the weapon grow safely; the nearest thing first.
  float bestProp = 1e30f;
  Vec2 prop;
  bool hasProp = false;
  if (Node* things = gm->sundries.Get("SceneObject", "Things")) {
    for (auto& ch : things->children()) {
      if (!ch->activeInHierarchy()) continue;
      Vec3 q = ch->position();
      Vec2 d{q.x - here.x, q.z - here.y};
      float dist = d.Magnitude();
      if (dist < bestProp) {
        bestProp = dist;
        prop = d;
        hasProp = true;
      }
    }
  }
  if (hasProp) return prop.Normalized();
  if (hasPrey) return prey.Normalized();
  return here.Magnitude() > 1.0f ? (here * -1.0f).Normalized() : Vec2{0, 1};
}

void PlayerBot::Steer(Scene& scene) {
  auto* pc = _2_PlayerController::Instance;
  _2_UnitController* me = pc ? pc->Unit.Get() : nullptr;
  if (!me || !pc->canControll) {
    Release(scene);
    return;
  }
  Input& in = scene.input();
  if (!held_) {
    // Touch down in the lower middle of the screen, where a thumb rests.
    origin_ = {scene.screen().width * 0.5f, scene.screen().height * 0.25f};
    in.InjectPointerDown(Input::kPrimary, origin_);
    held_ = true;
    retargetFrames_ = 0;
    return;
  }
  if (--retargetFrames_ <= 0) {
    wish_ = Choose(scene, *me);
    retargetFrames_ = kRetargetEvery;
  }
  // Screen right is world +x and screen up is world +z.
  in.InjectPointerMove(origin_ + wish_ * kDragPixels);
}

void PlayerBot::Release(Scene& scene) {
  if (!held_) return;
  scene.input().InjectPointerUp(Input::kPrimary, scene.input().pointerPosition());
  held_ = false;
}

}  // namespace morvane
