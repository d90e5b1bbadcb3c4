#include "core/PlayerBot.h"

#include <cmath>

#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "ui/_2_UiController.h"
#include "units/UnitHub.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {
constexpr float kDragPixels = 60.0f;
constexpr int kRetargetEvery = 6;  // frames between decisions: a finger does not twitch every frame

// Seconds until a rider's next swing, as its weapon's rise shows it. A rider that stands has no
// charge building: its swing is a whole cooldown away.
float SwingIn(const _2_UnitController& u) {
  if (!u.isMove) return u.AttackCooldown;
  return std::max(0.0f, unit_hub::GetTimer(u.Key("Attack")));
}

// How far a rider's swing reaches from its centre: the blade plus the arm that holds it.
float Reach(const _2_UnitController& u) {
  return u.AttackRange() + 0.5f * u.BodySize;
}
}  // namespace

Vec2 PlayerBot::Choose(Scene& scene, _2_UnitController& me) {
  (void)scene;
  Vec3 p = me.node()->position();
  Vec2 here{p.x, p.z};  // the ground plane: world x and z
  auto* gm = _2_GameManager::Instance;
  if (!gm) return {};
  const float myReach = Reach(me);
  const float mySwing = SwingIn(me);
  // On a mount a blow only costs the mount, so the bot dares more.
  const bool mounted = static_cast<bool>(me.HorseUnit);

  // A rider whose blow would land before ours, or whose blade is much longer, is avoided; one we
  // can reach first is prey, and so is a free mount: riding is the best shield there is.
  Vec2 flee;
  bool threatened = false;
  float bestPrey = 1e30f;
  Vec2 prey;
  bool hasPrey = false;
  for (auto& ref : gm->Units) {
    _2_UnitController* u = ref.Get();
    if (!u || u == &me || u->Hp < 0 || !u->node()->activeInHierarchy()) continue;
    if (!me.Team.empty() && u->Team == me.Team) continue;
    if (u->Keeper.Get() == &me) continue;  // our own mount
    Vec3 q = u->node()->position();
    Vec2 d{q.x - here.x, q.z - here.y};
    const float dist = std::max(d.Magnitude(), 0.01f);
    if (u->isHorse) {
      // A mount swings nothing; one without a rider can be taken.
      if (!u->Keeper && dist < bestPrey) {
        bestPrey = dist;
        prey = d;
        hasPrey = true;
      }
      continue;
    }
    const float theirReach = Reach(*u);
    const float theirSwing = SwingIn(*u);
    // A blow only lands in front of the striker: how squarely it faces us (1 = straight at us).
    const Vec2 facing{u->Direction.x, u->Direction.z};
    const float facingLen = facing.Magnitude();
    const float aim = facingLen > 1e-4f ? -(facing.x * d.x + facing.y * d.y) / (facingLen * dist) : 0.0f;
    const bool outranged = theirReach > myReach * (mounted ? 1.6f : 1.25f);
    const bool beatsUs = theirSwing + 0.3f < mySwing;
    const float wary = theirReach + 2.0f + 2.0f * std::max(aim, 0.0f) + 0.5f * me.BodySize;
    if (dist < wary && (outranged || beatsUs)) {
      // Away from it, and out of the line it walks along: running straight ahead of a pursuer as
      // fast as ours keeps us in front of its blade.
      Vec2 away = d * (-1.0f / dist);
      Vec2 side;
      if (facingLen > 1e-4f) {
        const Vec2 f = facing * (1.0f / facingLen);
        const Vec2 rel = d * -1.0f;  // from it to us
        side = rel - f * (rel.x * f.x + rel.y * f.y);
        side = side.Magnitude() > 1e-3f ? side.Normalized() : Vec2{-f.y, f.x};
      }
      const float w = 1.0f / (dist * dist);
      flee += (away + side * std::max(aim, 0.0f)).Normalized() * w;
      threatened = true;
      continue;
    }
    // Prey: within a few reaches and no longer-armed than us; we close in as our charge completes.
    if (!outranged && dist < myReach * 4.0f && dist < bestPrey) {
      bestPrey = dist;
      prey = d;
      hasPrey = true;
    }
  }
  if (threatened) {
    // Running straight away from the map's middle leads into the walls: bend the escape inwards.
    Vec2 home = here.Magnitude() > 1.0f ? here * (-1.0f / here.Magnitude()) : Vec2{};
    return (flee.Normalized() * 0.85f + home * 0.15f).Normalized();
  }
  if (hasPrey && bestPrey < myReach * 1.2f && mySwing < 0.35f) return prey.Normalized();

  // Scenery grows the weapon safely, and the more a swing cuts at once the faster it grows: head
  // for where the things stand thickest within reach, the nearer the better.
  Vec2 pull;
  bool hasProp = false;
  float nearest = 1e30f;
  Vec2 nearestDir;
  if (Node* things = gm->sundries.Get("SceneObject", "Things")) {
    const float scale = std::max(myReach, 1.0f);
    for (auto& ch : things->children()) {
      if (!ch->activeInHierarchy()) continue;
      Vec3 q = ch->position();
      Vec2 d{q.x - here.x, q.z - here.y};
      const float dist = std::max(d.Magnitude(), 0.01f);
      if (dist < nearest) {
        nearest = dist;
        nearestDir = d;
      }
      const float w = std::exp(-dist / scale);
      pull += d * (w / dist);
      hasProp = true;
    }
  }
  if (hasProp) {
    if (pull.Magnitude() > 1e-4f) return pull.Normalized();
    return nearestDir.Normalized();
  }
  if (hasPrey) return prey.Normalized();
  return here.Magnitude() > 1.0f ? (here * -1.0f).Normalized() : Vec2{0, 1};
}

namespace {

bool Calls(const Button& b, const char* method) {
  for (const PersistentCall& c : b.onClick.calls)
    if (c.method == method) return true;
  return false;
}

// Whether a button asks for a video or for coins: the bot declines those.
bool CostsSomething(const Button& b) {
  for (const PersistentCall& c : b.onClick.calls)
    if (c.method.rfind("Ads", 0) == 0 || c.method.rfind("Buy", 0) == 0) return true;
  return false;
}

}  // namespace

Node* PlayerBot::DialogControl() {
  _2_UiController* ui = _2_UiController::Instance;
  ObjectPack* pack = ui ? ui->uiPanels.Get("DialogBoxPanel") : nullptr;
  Node* panel = pack ? pack->gameObject.Get() : nullptr;
  if (!panel || !panel->activeInHierarchy()) return nullptr;
  for (auto& box : panel->children()) {
    if (box->name() == "Black_Image" || !box->activeInHierarchy()) continue;
    std::vector<Button*> buttons;
    box->GetComponentsInChildren<Button>(buttons, false);
    Button* close = nullptr;
    for (Button* b : buttons) {
      if (!b->interactable()) continue;
      if (Calls(*b, "SignIn")) return b->node();
      if (!close && Calls(*b, "CloseDialogBox") && !CostsSomething(*b)) close = b;
    }
    if (close) return close->node();
  }
  return nullptr;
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
