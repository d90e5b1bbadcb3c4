// What the player sees, hears and feels of the game events, and the physical side of a hit: the
// slash of a swing, the knockback that comes before the rules resolve the hit, cutting struck
// scenery, vibration, the camera backing off as the weapon grows, clearing zones, and the end of a
// round when one ranked rider is left. Also the mount helpers the rules use.
#include "ai/_2_EnemyAiData.h"
#include "core/RoundAccess.h"
#include "core/RoundRules.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "framework/Public.h"
#include "services/TesselNative.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_WeaponController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using round_access::Player;

namespace {

// An unarmed rider's own node stands in for the weapon, so slashes and cuts still have an origin.
Node* WeaponNode(_2_UnitController* u) {
  _2_WeaponController* w = u->Weapon.Get();
  return w ? w->node() : u->node();
}

/// Stands an effect up along the swing, then lays it flat keeping its heading.
void LayAlong(Node* n, Vec3 forward) {
  // The heading is read back from the rotation this sets, so it must come before the angles are
  // rewritten; only the X angle is replaced by 90.
  n->SetUp(forward);
  Vec3 e = n->eulerAngles();
  n->SetEulerAngles({90, e.y, e.z});
}

}  // namespace

// Each cast gives null when the unit is absent or of another kind, so every branch tests the
// pointers it uses. A "Kill" on a rider re-enters this method, since BeAttacked raises its own
// event before returning.
void _2_GameManager::Event(const std::string& EventName, UnitBase* TargetUnit, UnitBase* SourceUnit,
                           BoxedValue _Object) {
  _2_UnitController* P = Player();
  auto* T = dynamic_cast<_2_UnitBase*>(TargetUnit);
  auto* S = dynamic_cast<_2_UnitBase*>(SourceUnit);
  auto* SC = dynamic_cast<_2_UnitController*>(SourceUnit);
  bool logLine = true;

  if (EventName == "InitalTouch") {
    if (T && S && S->Sign == "ClearPlace" && !dynamic_cast<_2_UnitController*>(T)) {
      Vec3 p = T->node()->position();
      // Pushes the thing along x, away from the clearing's centre: with the clearing at 3, a thing
      // at 5 goes to 15 and one at 1 goes to -9. Equal x counts as the lower side.
      p.x += p.x > S->node()->position().x ? 10.0f : -10.0f;
      T->node()->SetPosition(p);
    }
    // A thing is pushed off a clearing at most once.
    if (T) T->isInital = false;
  } else if (EventName == "Attack") {
    if (SC && SC == P) PlayVoice("WavingWeapon", SC->node()->position(), nullptr);
  } else if (EventName == "AfterAttack") {
    if (SC) ShowSlash(SC);
  } else if (EventName == "Kill") {
    if (T && SC) {
      auto* TC = dynamic_cast<_2_UnitController*>(T);
      if (T->unitType == _2_UnitType::Human && TC) {
        // Tested before BeAttacked below, so the effect depends on the state the rider was in when
        // struck.
        if (TC->unitStateType() == _2_UnitStateType::Defence) {
          const Vec3 at = TC->node()->position();
          Public::Creat("Effect", "BeAttacked_Particle", sundries.Get("Prefab", "BeAttackedEffect_Particle"),
                        {at.x, 0.05f, at.z}, false, 0, nullptr);
        }
        if (SC == P)
          Log::Debug(TC->node()->name() + "___________" + SC->node()->name() + "___________" +
                     EnumName(TC->unitStateType()));
        // Replaces the current velocity instead of adding to it. Direction is not normalized here,
        // so its length scales the push, unlike for scenery below.
        if (Rigidbody* rb = TC->rigibody.Get()) rb->SetVelocity(SC->Direction * 20.0f);
        // The rules resolve the hit inside this call (the "BeAttacked" event).
        TC->BeAttacked(SC, 1);
        if (SC == P)
          if (CameraControllerBase* cam = MainCamera.Get()) cam->Shake(0.2f);
      } else if (T->unitType == _2_UnitType::Thing && T->node()->GetComponent<MeshRenderer>()) {
        // Scenery of team "Destroy" just disappears; the rest is cut in two, with a last argument
        // that grows with the weapon, such as 1.5 at size 5. Both lose one Hp.
        if (T->Team != "Destroy")
          SliceIntoTwoHalves(WeaponNode(SC), T, T->crossSectionMaterial, SC->WeaponSize * 0.1f + 1.0f);
        else
          T->node()->SetActive(false);
        T->Hp -= 1;
        if (auto* rb = T->node()->GetComponent<Rigidbody>())
          rb->SetVelocity(SC->Direction.Normalized() * 2.0f + Vec3{0, 2, 0});
      }
    }
    if (T && T->unitType == _2_UnitType::Thing) logLine = false;
    // Comes after BeAttacked, so the survivor count already reflects this hit.
    EndIfLastSurvivor();
  } else if (EventName == "AfterKill") {
    const int32_t n = BoxedInt(_Object);
    // Vibrates only for the player's own swing, with at least one kill reported and the shake
    // option on.
    if (SC && SC == P && n >= 1 && isShake)
      TesselNative::invokeNative(TesselNative::TN_VIBRATE, std::to_string(round_rules::VibrationLength(n)));
  } else if (EventName == "Fall") {
    // Control is taken away only when the player falls, but a fall of any unit can end the round.
    if (T && T == P) round_access::SetPlayerControl(false);
    EndIfLastSurvivor();
  } else if (EventName == "WeaponSizeChange") {
    RefreshRankBox();
    // Works out as half the weapon size plus 0.7: size 2 gives 1.7 and size 4 gives 2.7.
    if (gameState == GameState::Gaming && P && SC == P) SetCameraStand(P->WeaponSize * 0.5f + 1.2f - 0.5f);
    logLine = false;
  } else if (EventName != "BeAttacked" && EventName != "InitCreat") {
    // Names not handled above leave before the log; "BeAttacked" and "InitCreat" pass through just
    // to be logged.
    return;
  }
  if (logLine && round_access::LogEvents())
    Log::Debug("Manager[[====>(" + EventName + ")=====>[" + round_access::NodeName(SourceUnit) + "]-=====-[" +
               round_access::NodeName(TargetUnit) + "]");
}

// The slash must be made before the sparks: its set-up callback fills sprite, which the sparks'
// callback reads. Both capture locals by reference, so they have to run inside Creat; the delayed
// fade captures Refs by value instead.
void _2_GameManager::ShowSlash(_2_UnitController* S) {
  const float W = S->WeaponSize;
  const Vec3 forward = S->node()->forward();
  const Vec3 from = WeaponNode(S)->position();
  Node* effects = sundries.Get("SceneObject", "Effect_Case");
  Ref<SpriteRenderer> sprite;
  Node* slash = Public::Creat("Effect", "AttackEffect_Sprite", sundries.Get("Prefab", "AttackEffect_Sprite"),
                              from, false, 1, effects, [&](Node* n) {
                                // Only the Y scale follows the weapon: size 5 gives 1.2.
                                n->SetLocalScale({1, W * 2.4f * 0.1f, 1});
                                LayAlong(n, forward);
                                Vec3 p = n->position();
                                n->SetPosition(Vec3{p.x, 0.001f, p.z} + S->Direction * 0.65f);
                                sprite = n->GetComponentInChildren<SpriteRenderer>(true);
                                // A pooled slash comes back with the alpha its last fade left, so
                                // it is made opaque again here.
                                if (SpriteRenderer* s = sprite.Get()) s->color = Rgba::White();
                              });
  Node* sparks =
      Public::Creat("Effect", "AttackEffect_Particle", sundries.Get("Prefab", "AttackEffect_Particle"), from,
                    false, 1, effects, [&](Node* n) {
                      LayAlong(n, forward);
                      // Centres the sparks on the slash as already turned and moved; without a
                      // sprite they stay at the weapon.
                      if (SpriteRenderer* s = sprite.Get()) n->SetPosition(s->bounds().center);
                      if (auto* ps = n->GetComponentInChildren<ParticleSystem>(true))
                        ps->shape.scale = {0.09f, W * 1.6f, 0};
                    });
  // Shown for 1.5 s, then faded out over 1.2 s and handed back to the pools.
  NodeRef slashRef = slash, sparksRef = sparks;
  Public::WaitTimeToDo(1.5f, "", [sprite, slashRef, sparksRef] {
    Public::keepTimeDoing(
        1.2f, "",
        [sprite](float r) {
          if (SpriteRenderer* s = sprite.Get()) s->color = s->color.WithAlpha(r / 1.5f);
        },
        [slashRef, sparksRef] {
          if (Node* n = slashRef.Get()) n->SetActive(false);
          if (Node* n = sparksRef.Get()) n->SetActive(false);
        });
  });
}

// Zero survivors also end the round, as when the last two fall together. Outside Gaming this does
// nothing, and isRealEnd is set first so that it already holds during the state change.
void _2_GameManager::EndIfLastSurvivor() {
  if (gameState != GameState::Gaming || SurviveCount() > 1) return;
  isRealEnd = true;
  ChangeGameState(GameState::End, "GameOver");
}

// Only riders on the rank board count; entries whose data or unit has gone are passed over.
int32_t _2_GameManager::SurviveCount() const {
  int32_t alive = 0;
  for (const auto& r : Ranks)
    if (_2_UnitUiData* d = r.Get())
      if (UnitBase* u = d->Unit.Get(); u && u->Hp > 0) ++alive;
  return alive;
}

void _2_GameManager::PlayVoice(const std::string& Name, Vec3 Pos, Node* Target) {
  if (VoicePack* v = sundries.voiceGroup.Get(Name))
    Public::PlayVoice(v->voice, v->volume, v->pitch, Pos, Target);
}

// With stacking on, the new mount goes under the lowest one: if A rides B and B rides C, C gets
// it. The walk ends only because a chain of mounts never loops back on itself.
void _2_GameManager::GetSlave(_2_UnitController* SourceUnit, _2_UnitController* TargetSlave) {
  if (!SourceUnit || !TargetSlave) return;
  const bool stacking = _2_ZorevevManager::Instance && _2_ZorevevManager::Instance->isHumanCentipede;
  _2_UnitController* rider = SourceUnit;
  while (_2_UnitController* mount = rider->HorseUnit.Get()) {
    // Without stacking a rider that already rides takes no second mount.
    if (!stacking) return;
    rider = mount;
  }
  rider->RideHorse(TargetSlave, false);
}

_2_EnemyAiData* _2_GameManager::closePlayerEnemy() {
  _2_UnitController* P = Player();
  if (Enemys.empty() || !P) return nullptr;
  const Vec3 at = P->node()->position();
  // An enemy without a body counts as extremely far, so one with a body replaces it. The argument
  // must not be null.
  auto distance = [&at](_2_EnemyAiData* e) {
    _2_UnitController* u = e->Unit();
    return u ? Vec3::Distance(u->node()->position(), at) : 1e30f;
  };
  auto alive = [](_2_EnemyAiData* e) {
    _2_UnitController* u = e ? e->Unit() : nullptr;
    return u && u->Hp > 0;
  };
  _2_EnemyAiData* candidate = Enemys[0].Get();
  for (size_t i = 1; i < Enemys.size(); ++i) {
    _2_EnemyAiData* e = Enemys[i].Get();
    // Has to come before distance, which reads its argument unchecked; alive also rejects
    // references that have expired.
    if (!alive(e)) continue;
    if (!candidate || distance(e) < distance(candidate)) candidate = e;
  }
  return alive(candidate) ? candidate : nullptr;
}

}  // namespace morvane
