// The rules of the game events: weapon growth, how a hit resolves from the two units' states,
// mounting, escapes, falls, deaths, the sky level and the culling of far scenery.
#include <cstdlib>

#include "ai/EnemyAiData.h"
#include "ai/_2_AiLogic.h"
#include "ai/_2_EnemyAiData.h"
#include "core/RoundAccess.h"
#include "core/RoundRules.h"
#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "framework/VoiceTeam.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_WeaponController.h"
#include "world/CameraControllerBase.h"

namespace morvane {

using namespace round_rules;
using round_access::Player;

namespace {

_2_UnitUiData* UiData(UnitBase* u) {
  return u && u->node() ? u->node()->GetComponent<_2_UnitUiData>() : nullptr;
}

// Walks from the unit's interface data to a group, to a named entry in it, to that entry's
// component. Missing data, group or entry gives nullptr, so callers can treat decoration as
// optional.
template <class K>
K* Attachment(UnitBase* u, const char* group, const char* name) {
  _2_UnitUiData* d = UiData(u);
  if (!d) return nullptr;
  ObjectGroup* g = d->Ui.GetObjectGroup(group);
  ObjectPack* p = g ? g->Get(name) : nullptr;
  return p ? round_access::Part<K>(p->gameObject.Get()) : nullptr;
}

void SetAttachmentColor(UnitBase* u, const char* group, const char* name, Rgba c) {
  if (auto* g = Attachment<Graphic>(u, group, name)) g->SetColor(c);
}

/// The edge marker and the name tag disappear; the rider is no longer a fighter to point at.
void HideTags(UnitBase* u) {
  SetAttachmentColor(u, "Information", "Mark_Image", Rgba::Clear());
  SetAttachmentColor(u, "Information", "NameData_Case", Rgba::Clear());
}

/// Stops the reach ring's fade and makes it invisible.
void ClearReachRing(_2_UnitController* u) {
  // The fade is stopped first; a later step of it would otherwise paint the ring again over the
  // clear colour. The ID in the key picks this unit's fade alone.
  Public::StopIE(std::to_string(u->ID()) + "AttackRangeColor", ToDoType::KeepTimeToDO);
  SetAttachmentColor(u, "FollowCircle", "AttackRange_Case", Rgba::Clear());
}

void Forget(_2_UnitController* holder, _2_UnitBase* unit) {
  if (holder)
    if (_2_WeaponController* w = holder->Weapon.Get()) w->RemoveTouchUnit(unit);
}

/// Plays an entry of the unit's voice pack at its position.
void PlayPackVoice(_2_GameManager* gm, UnitBase* u, const std::string& entry) {
  std::string pack;
  if (_2_UnitUiData* d = UiData(u)) pack = d->VoiceDatas.GetString("VoicePackName");
  // Default stands in for a unit without a pack name. It is not tried here when a named pack lacks
  // the entry: then no sound is played.
  if (pack.empty()) pack = "Default";
  if (VoicePack* v = gm->VoiceEffects->Get(pack, entry))
    Public::PlayVoice(v->voice, v->volume, v->pitch, u->node()->position());
}

/// A behaviour override: follow `target` for a while.
void FollowNext(EnemyAiData* ai, NodeRef target, float minTime, float maxTime) {
  Ref<EnemyAiData> ref = ai;
  ai->SetNextState("Follow", [ref, target, minTime, maxTime] {
    EnemyAiData* a = ref.Get();
    if (!a) return;
    a->Target = target;
    a->ActionTime = a->scene().random().Range(minTime, maxTime);
  });
}

Camera* MainCamera(_2_GameManager* gm) {
  CameraControllerBase* c = gm->MainCamera.Get();
  return c ? c->_theCamera() : nullptr;
}

}  // namespace

// Casts the units once and hands them to one rule by name. A cast that fails passes nullptr, which
// the rules test for. The logging at the end is reached for handled events and for the three names
// that have no rule; unknown names and a dodged hit leave before it.
void _2_DefaultMode::Event(const std::string& EventName, UnitBase* TargetUnit, UnitBase* SourceUnit,
                           BoxedValue _Object) {
  auto* T = dynamic_cast<_2_UnitBase*>(TargetUnit);
  auto* TC = dynamic_cast<_2_UnitController*>(TargetUnit);
  auto* SC = dynamic_cast<_2_UnitController*>(SourceUnit);
  if (EventName == "InitCreat") {
    OnInitCreat(T);
  } else if (EventName == "Touch") {
    OnTouch(T, SourceUnit);
  } else if (EventName == "Attack") {
    OnAttack(SourceUnit);
  } else if (EventName == "AfterKill") {
    OnAfterKill(SC, BoxedInt(_Object));
  } else if (EventName == "WeaponSizeChange") {
    OnWeaponSizeChange(SC);
  } else if (EventName == "Kill") {
    OnKill(TargetUnit, SC);
  } else if (EventName == "BeAttacked") {
    if (!OnBeAttacked(TargetUnit, SC)) return;
  } else if (EventName == "Fall") {
    OnFall(TC);
  } else if (EventName == "FallHorse") {
    OnFallHorse(TC, SC);
  } else if (EventName == "RideHorse") {
    OnRideHorse(TC, SC);
  } else if (EventName == "Dead") {
    OnDead(TC, SourceUnit);
  } else if (EventName != "InitalTouch" && EventName != "AfterAttack" &&
             EventName != "BeforWeaponSizeChange") {
    return;
  }
  if (round_access::LogEvents())
    Log::Debug("Mode||====>(" + EventName + ")=====>[" + round_access::NodeName(SourceUnit) + "]-=====-[" +
               round_access::NodeName(TargetUnit) + "]");
}

void _2_DefaultMode::OnInitCreat(_2_UnitBase* T) {
  _2_GameManager* gm = _gameManager();
  if (!gm || !T || T->Sign != "Universe") return;
  // The body is filed under its node's name, and SpinUniverse looks up "Sun" here, so the central
  // node has to bear that name.
  gm->sundries.AddObjectGroup("Universe").Add(T->node()->name(), T->node());
}

void _2_DefaultMode::OnTouch(_2_UnitBase* T, UnitBase* S) {
  // canAction marks grass at rest: it is cleared for the length of both movements, so a touch in
  // between cannot take a bent pose for the resting one.
  if (!T || !S || T->Sign != "Grass" || !T->canAction) return;
  Vec3 f = S->node()->forward();
  f.y = 0;
  const Quat R0 = T->node()->rotation();
  const Quat R1 = Quat::FromToRotation(Vec3::Up(), f.Normalized());
  T->canAction = false;
  Ref<_2_UnitBase> grass = T;
  // Bend away from the passer-by and spring back.
  Public::keepTimeDoing(
      0.2f, "",
      [grass, R0, R1](float r) {
        // r counts down from 0.2 to 0, so the pose starts at R0 and ends at R1; the second
        // movement swaps the two.
        if (_2_UnitBase* g = grass.Get()) g->node()->SetRotation(Quat::Lerp(R1, R0, r / 0.2f));
      },
      [grass, R0, R1] {
        Public::keepTimeDoing(
            0.2f, "",
            [grass, R0, R1](float r) {
              if (_2_UnitBase* g = grass.Get()) g->node()->SetRotation(Quat::Lerp(R0, R1, r / 0.2f));
            },
            [grass, R0] {
              if (_2_UnitBase* g = grass.Get()) {
                g->node()->SetRotation(R0);
                g->canAction = true;
              }
            });
      });
}

void _2_DefaultMode::OnAttack(UnitBase* S) {
  _2_GameManager* gm = _gameManager();
  _2_UnitController* P = Player();
  if (!gm || !P || S != P) return;
  _2_EnemyAiData* E = gm->closePlayerEnemy();
  if (!E) return;
  _2_UnitController* EU = E->Unit();
  Camera* cam = MainCamera(gm);
  if (!EU || !cam) return;
  const NodeRef playerNode = P->node();
  const Vec3 v = cam->WorldToViewportPoint(EU->node()->position());
  // The view spans 0 to 1, so this band reaches one view width beyond either side: x = 1.8 leaves
  // the enemy in place, x = 2.4 has it moved. An enemy left in place is sent after the player one
  // time in five.
  if (v.x >= -1 && v.x <= 2 && v.y >= -1 && v.y <= 1) {
    if (EU != P && scene().random().Range(0, 5) == 0) {
      FollowNext(E, playerNode, 4, 5);
      E->ActionTime = 0;
    }
    return;
  }
  // Far off the view: bring it to the edge of the view on the player's side.
  Node* camNode = cam->node();
  const Vec3 C = camNode->position();
  const Vec3 vp = cam->WorldToViewportPoint(P->node()->position());
  const bool inFront = Vec3::Dot(camNode->forward(), EU->node()->position() - C) > 0;
  // A point behind the camera projects mirrored, so the difference is taken the other way round
  // there. Enemy at x = 3, player at 0.5: the offset 2.5 is clamped to 1.3, just past the right
  // edge.
  Vec3 d = inFront ? v - vp : vp - v;
  d.x = Clamp(d.x, -0.3f, 1.3f);
  d.y = Clamp(d.y, -0.3f, 1.3f);
  // A ray from the camera through that point, out to the far plane, is cut with the ground at
  // height 0 to get the new place.
  const Vec3 W = cam->ViewportToWorldPoint({d.x, d.y, cam->farClipPlane});
  EU->SetPos(Public::GetIntersectWithLineAndPlane(C, W, {0, -1, 0}, Vec3::Zero()));
  FollowNext(E, playerNode, 4, 5);
}

void _2_DefaultMode::OnAfterKill(_2_UnitController* S, int32_t n) {
  if (!S) return;
  // With n of 0 or less the weapon stays as it is, yet the AI below still looks for its next
  // target.
  if (n > 0) {
    float c = GrowthFactor(n);
    if (S != Player()) c = OpponentGrowthFactor(c, n, S->BodySize, scene().random());
    S->SetWeapon(GrownWeaponSize(S->WeaponSize, c));
  }
  if (auto* ai = S->node()->GetComponent<_2_EnemyAiData>())
    if (auto* logic = dynamic_cast<_2_AiLogic*>(AiLogicBase::Instance)) logic->FindTarget(ai);
}

void _2_DefaultMode::OnWeaponSizeChange(_2_UnitController* S) {
  if (!S) return;
  // Body size follows the weapon for every rider; the camera and the sky level below follow the
  // player's alone.
  S->SetBodySize(BodySizeForWeapon(S->WeaponSize));
  _2_GameManager* gm = _gameManager();
  if (!gm || S != Player()) return;
  CameraControllerBase* controller = gm->MainCamera.Get();
  if (!controller) return;
  Level = LevelForDistance(LevelDistance, controller->SizeMultiple, Level);
  // The farther the camera stands, the more of the small scenery is left undrawn.
  if (Camera* cam = controller->_theCamera()) cam->cullingMask = CullingMaskForLevel(Level);
}

void _2_DefaultMode::OnKill(UnitBase* target, _2_UnitController* S) {
  _2_GameManager* gm = _gameManager();
  auto* T = dynamic_cast<_2_UnitBase*>(target);
  if (!gm || !T) return;
  if (S && S == Player()) {
    bool scenery = dynamic_cast<_2_UnitController*>(T) == nullptr;
    // Scenery already culled from view at this sky level earns nothing.
    long layerNumber = std::strtol(Layers::LayerToName(T->node()->layer()).c_str(), nullptr, 10);
    if (!(scenery && layerNumber < Level)) gm->AddBonusScore(S->WeaponSize * T->Score * 100.0f, T->node());
  }
  if (T->Sign == "Universe" && T->Team == "Destroy") {
    const Vec3 scale = T->node()->localScale();
    Public::Creat("Effect", "StarExplosion", gm->sundries.Get("Prefab", "StarExplosion_Group"),
                  T->node()->position(), false, 0, nullptr, [scale](Node* burst) {
                    for (int i = 0; i < burst->childCount(); ++i) burst->GetChild(i)->SetLocalScale(scale);
                    NodeRef ref = burst;
                    Public::WaitTimeToDo(1.5f, "", [ref] {
                      if (Node* b = ref.Get()) b->SetActive(false);
                    });
                  });
  }
}

// Settles a hit by the target's state, then looks at the player's state to see if the round is
// lost. False is returned for a dodge alone, before any unit has changed, and makes Event skip its
// log line.
bool _2_DefaultMode::OnBeAttacked(UnitBase* target, _2_UnitController* S) {
  _2_GameManager* gm = _gameManager();
  if (!gm) return true;
  _2_UnitController* P = Player();
  if (P && target == P && S && PlayerDodges(S->BodySize, P->BodySize, scene().random())) {
    Log::Debug("Miss");
    return false;
  }
  auto* T = dynamic_cast<_2_UnitController*>(target);
  if (T && S) {
    if (T->Hp < 0) T->Hp = 0;
    switch (T->unitStateType()) {
      case _2_UnitStateType::Normal: {
        ClearReachRing(T);
        T->Fall();
        const _2_UnitStateType ss = S->unitStateType();
        // An attacker in a state other than Normal or Defence kills at once. Otherwise its size
        // decides: BodySize 20 runs over and mounts after the 0.65 s wait, 20.5 kills.
        if (ss != _2_UnitStateType::Normal && ss != _2_UnitStateType::Defence) {
          Forget(S, T);
          T->Dead(S);
          break;
        }
        if (S == P) PlayPackVoice(gm, T, "BeAttacked");
        if (S->BodySize <= 20) {
          // A small rider climbs on what it felled, once the fall has played.
          Ref<_2_UnitController> t = T, s = S;
          Ref<_2_DefaultMode> self = this;
          Public::WaitTimeToDo(0.65f, "", [t, s, self] {
            if (_2_DefaultMode* mode = self.Get()) mode->FollowUnitAndRide(t.Get(), s.Get(), "");
          });
        } else {
          Forget(S, T);
          T->Dead(S);
        }
        break;
      }
      case _2_UnitStateType::Ride: {
        // The mount takes the blow and its rider lives. M is fetched before FallHorse parts the
        // two, and a mount that has one of its own leaves T running to that.
        _2_UnitController* M = T->HorseUnit.Get();
        if (M)
          if (_2_UnitController* L = M->HorseUnit.Get()) FollowUnitAndRide(L, T, "");
        T->FallHorse();
        if (M) {
          Forget(S, M);
          M->Dead(S);
        }
        if (auto* ai = T->node()->GetComponent<EnemyAiData>()) {
          FollowNext(ai, S->node(), 0, 4);
          ai->ActionTime = 0;
        }
        break;
      }
      case _2_UnitStateType::Climb: {
        ClearReachRing(T);
        T->Fall();
        if (!gm->isRealEnd) {
          // A Normal attacker goes over to mount the climber; one in another state takes it
          // through GetSlave and kills it. After the real end neither happens.
          if (S->unitStateType() == _2_UnitStateType::Normal) {
            FollowUnitAndRide(T, S, "");
          } else {
            gm->GetSlave(S, T);
            T->Dead(S);
          }
        }
        Forget(S, T);
        break;
      }
      case _2_UnitStateType::BeRidden: {
        // The hit is passed on to the rider as an event of its own, unless the rider is the one
        // who struck.
        _2_UnitController* rider = T->MasterUnit();
        if (S != rider) Public::Event("BeAttacked", rider, S);
        break;
      }
      case _2_UnitStateType::Slave: {
        _2_UnitController* Mr = T->MasterUnit();
        // With a chain of master, T and T's mount H, the master steps down, T lets go of H and the
        // master mounts H. H is read before T's FallHorse, and T dies last, when the others have
        // been rearranged.
        if (Mr) Mr->FallHorse();
        if (_2_UnitController* H = T->HorseUnit.Get()) {
          T->FallHorse();
          if (Mr) Mr->RideHorse(H, false);
        }
        Forget(S, T);
        T->Dead(S);
        break;
      }
      default:
        break;
    }
  }
  if (P && target == P) {
    // Read anew, after the hit has been settled: a player knocked off a mount plays on unless one
    // of these four states resulted.
    const _2_UnitStateType ps = P->unitStateType();
    if (ps == _2_UnitStateType::Climb || ps == _2_UnitStateType::BeRidden || ps == _2_UnitStateType::Slave ||
        ps == _2_UnitStateType::Dead) {
      round_access::SetPlayerControl(false);
      gm->ChangeGameState(GameState::End, "GameOver");
    }
  }
  return true;
}

void _2_DefaultMode::OnFall(_2_UnitController* T) {
  if (!T) return;
  if (T == Player()) round_access::SetPlayerControl(false);
  if (auto* ai = T->node()->GetComponent<EnemyAiData>()) {
    ai->canAction = false;
    ai->SetRates({NumberPack("Idlw", 1, 0), NumberPack("RandomWalk", 1, 0)});
  }
  if (UiData(T)) HideTags(T);
  T->Hp = 0;
}

void _2_DefaultMode::OnFallHorse(_2_UnitController* T, _2_UnitController* S) {
  _2_GameManager* gm = _gameManager();
  if (!gm || !T) return;
  Ref<Image> circle = Attachment<Image>(T, "FollowCircle", "DataCircle_Image");
  if (Image* c = circle.Get()) c->SetColor(Rgba::Grey());
  Random& rnd = scene().random();
  const float a = rnd.Range(-1.0f, 1.0f);
  const float b = rnd.Range(-1.0f, 1.0f);
  const Vec3 u = Public::GetUnitDirection(Vec2{a, b});
  // One draw sets both the protection and the length of the escape. It is made even when no escape
  // follows, so the generator moves on by the same number of draws either way.
  const float t = rnd.Range(1.0f, 5.0f);
  T->StopMove();
  T->Invincible(t);
  if (gm->isRealEnd || !S || !S->canAction) return;
  // The freed mount runs off; its circle fills up as the escape ends.
  Ref<_2_UnitController> mount = T;
  Public::keepTimeDoing(
      t, std::to_string(T->ID()) + "Escape",
      [mount, circle, u, t](float r) {
        _2_UnitController* m = mount.Get();
        if (!m) return;
        // A new Keeper or a switched-off node halts the run; steps go on until the time is up but
        // move nothing.
        if (!m->Keeper && m->node()->activeInHierarchy()) {
          // r is the time left: with t = 4, r = 3 fills a quarter and r = 0 the whole circle.
          if (Image* c = circle.Get()) c->SetFillAmount(1.0f - r / t);
          m->Move(u, 0, true);
        } else {
          m->_isRealMove(false);
        }
      },
      [mount] {
        if (_2_UnitController* m = mount.Get()) m->_isRealMove(false);
      });
}

void _2_DefaultMode::OnRideHorse(_2_UnitController* T, _2_UnitController* S) {
  if (!T || !S) return;
  if (auto* ai = T->node()->GetComponent<EnemyAiData>()) ai->SetRates({});
  SetAttachmentColor(T, "FollowCircle", "AttackRange_Case", Rgba::Clear());
  const _2_UnitStateType ts = T->unitStateType();
  // A slave shows the team colour of the master that GetMaster finds for its rider; a plain ridden
  // mount shows none.
  if (ts == _2_UnitStateType::Slave) {
    Rgba team = Rgba::Clear();
    if (_2_UnitUiData* top = UiData(_2_UnitBase::GetMaster(S))) team = top->TeamColor;
    SetAttachmentColor(T, "FollowCircle", "DataCircle_Image", team);
  } else if (ts == _2_UnitStateType::BeRidden) {
    SetAttachmentColor(T, "FollowCircle", "DataCircle_Image", Rgba::Clear());
  }
  if (UiData(T)) HideTags(T);
  // A fresh mount gives a short burst of speed.
  const float before = S->SpeedBuff;
  S->SpeedBuff *= 1.5f;
  Ref<_2_UnitController> rider = S;
  Public::WaitTimeToDo(2.0f, std::to_string(S->ID()) + "AddSpeed", [rider, before] {
    if (_2_UnitController* r = rider.Get()) r->SpeedBuff = before;
  });
}

void _2_DefaultMode::OnDead(_2_UnitController* T, UnitBase* S) {
  _2_GameManager* gm = _gameManager();
  if (!gm || !T) return;
  if (_2_UnitUiData* d = UiData(T))
    if (ObjectGroup* g = d->Ui.GetObjectGroup("FollowCircle")) g->Clear();
  Public::Creat("Effect", "DeadEffect_Particle", gm->sundries.Get("Prefab", "DeadEffect_Particle"),
                T->node()->position(), false, T->BodySize, nullptr, [](Node* burst) {
                  NodeRef ref = burst;
                  Public::WaitTimeToDo(1.0f, "", [ref] {
                    if (Node* b = ref.Get()) b->SetActive(false);
                  });
                });
  if (S && S == Player()) PlayPackVoice(gm, T, "Dead");
  // Lower than the 0 set by a fall, so a test for Hp <= 0 catches both while -1 still tells death
  // apart.
  T->Hp = -1;
}

}  // namespace morvane
