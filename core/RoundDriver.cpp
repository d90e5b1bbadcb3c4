/*
 * Steps each round through Menu, Playing, Ending and Settled by the game's state and sums it up in
 * a RoundReport for onRound. AfterFrame() decides: it counts, moves the phase on and picks a
 * control to tap. BeforeFrame() then carries the tap out over two frames or steers the bot,
 * injecting input in the Drive role only. Follow takes the same decisions without input, while
 * Watch goes by the game's state alone. Two subscriptions, made once their owners exist, add the
 * event counts and the standing at the round's end to the same report.
 */
#include "core/RoundDriver.h"

#include <algorithm>
#include <cstdio>

#include "core/_2_DefaultMode.h"
#include "core/_2_GameManager.h"
#include "engine/core/Scene.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"
#include "ui/_2_UiController.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {

namespace {

Node* UiNode(const char* path) {
  Node* root = _2_UiController::Instance ? _2_UiController::Instance->node() : nullptr;
  return root ? root->FindPath(path) : nullptr;
}

bool Shown(Node* n) {
  if (!n || !n->activeInHierarchy()) return false;
  Vec3 s = n->localScale();
  return s.x > 0.99f && s.y > 0.99f;  // revealed controls grow to full size
}

int64_t Coins() {
  return PlayerDataBase::Instance ? PlayerDataBase::Instance->Data->Money : 0;
}

std::string Num(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

std::string Quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

}  // namespace

std::string RoundReport::ToJson() const {
  std::string e = "{";
  bool first = true;
  for (auto& [name, n] : events) {
    if (!first) e += ",";
    first = false;
    e += Quote(name) + ":" + std::to_string(n);
  }
  e += "}";
  return "{\"round\":" + std::to_string(round) + ",\"map\":" + Quote(map) + ",\"reason\":" + Quote(reason) +
         ",\"frames\":" + std::to_string(frames) + ",\"seconds\":" + Num(seconds) +
         ",\"player_rank\":" + std::to_string(playerRank) + ",\"field\":" + std::to_string(field) +
         ",\"coins\":" + std::to_string(coins) + ",\"max_weapon\":" + Num(maxWeapon) +
         ",\"player_weapon\":" + Num(playerWeapon) + ",\"level\":" + std::to_string(level) +
         ",\"fragments\":" + std::to_string(fragments) + ",\"continued\":" + (continued ? "true" : "false") +
         ",\"events\":" + e + "}";
}

RoundDriver::RoundDriver(Scene& scene, Role role) : scene_(scene), role_(role) {}

// Both handlers capture this, so they must be gone before the driver is. A token of 0 means that
// the subscription was never made.
RoundDriver::~RoundDriver() {
  if (Public::Instance && eventToken_) Public::Instance->event_UnitAndUnit.Unsubscribe(eventToken_);
  if (_2_GameManager::Instance && stateToken_)
    _2_GameManager::Instance->stateChanged.Unsubscribe(stateToken_);
}

// Aims at the middle of the rectangle, taken from two opposite corners, and only schedules the
// tap: the next two BeforeFrame() calls press and release. A null node, or one without a
// rectangle, schedules nothing.
void RoundDriver::Tap(Node* n) {
  auto* rt = n ? n->GetComponent<RectTransform>() : nullptr;
  if (!rt) return;
  Vec3 w[4];
  rt->GetWorldCorners(w);
  tapX_ = (w[0].x + w[2].x) * 0.5f;
  tapY_ = (w[0].y + w[2].y) * 0.5f;
  tapStage_ = 1;
}

void RoundDriver::TrackEnd(const std::string& msg) {
  auto* gm = _2_GameManager::Instance;
  cur_.reason = msg;
  // Rank and weapons as the round stood when it ended.
  _2_UnitController* me = _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
  float mine = me ? me->WeaponSize : 0;
  int better = 0, field = 0;
  float maxW = 0;
  for (auto& u : gm->Units) {
    _2_UnitController* x = u.Get();
    if (!x) continue;
    ++field;
    maxW = std::max(maxW, x->WeaponSize);
    // Ties share the better rank: with weapons of 5, 3 and 3 and the player on a 3, one is bigger
    // and the rank is 2.
    if (x != me && x->WeaponSize > mine) ++better;
  }
  // A continued round can end a second time: the larger field is kept, while rank and weapons are
  // taken from the later end.
  cur_.field = std::max(cur_.field, field);
  cur_.playerRank = better + 1;
  cur_.maxWeapon = maxW;
  cur_.playerWeapon = mine;
  CountFragments();
}

void RoundDriver::CountFragments() {
  if (!Public::Instance) return;
  // Fragments leave the pool when they fall out of the world, so every frame's are counted.
  auto it = Public::Instance->Pool.find("Flagment");
  if (it != Public::Instance->Pool.end())
    for (auto& [group, nodes] : it->second)
      for (auto& n : nodes)
        if (Node* f = n.Get()) seenFragments_.insert(f->GetInstanceID());
  // The set drops repeats, so a fragment that stays in the pool for many frames counts once.
  cur_.fragments = static_cast<int>(seenFragments_.size());
}

void RoundDriver::BeforeFrame() {
  auto* gm = _2_GameManager::Instance;
  if (!gm) return;
  if (!eventToken_ && Public::Instance)
    eventToken_ = Public::Instance->event_UnitAndUnit.Subscribe(
        [this](const std::string& name, UnitBase*, UnitBase*, BoxedValue) {
          if (phase_ == Phase::Playing || phase_ == Phase::Ending) ++cur_.events[name];
          // A person's round starts inside a frame: its first events are kept until the frame ends.
          else if (role_ == Role::Watch)
            ++menuEvents_[name];
        });
  if (!stateToken_)
    stateToken_ = gm->stateChanged.Subscribe([this](GameState, GameState to, const std::string& msg) {
      if (to == GameState::End) TrackEnd(msg);
    });
  // Following or watching, the input is someone else's.
  const bool inject = role_ == Role::Drive;
  Input& in = scene_.input();
  // A tap presses in one frame and releases in the next, and AfterFrame() sits out the press
  // frame. Follow goes through the same stages without input, which keeps its decisions on the
  // same frames as Drive's.
  if (tapStage_ == 1) {
    if (inject) {
      bot_.Release(scene_);
      in.InjectPointerDown(Input::kPrimary, {tapX_, tapY_});
    }
    tapStage_ = 2;
    return;
  }
  if (tapStage_ == 2) {
    if (inject) in.InjectPointerUp(Input::kPrimary, {tapX_, tapY_});
    tapStage_ = 0;
    return;
  }
  GameState s = gm->_gameState();
  if (inject && phase_ == Phase::Playing && s == GameState::Gaming) bot_.Steer(scene_);
}

void RoundDriver::AfterFrame() {
  auto* gm = _2_GameManager::Instance;
  if (!gm || tapStage_ != 0) return;
  GameState s = gm->_gameState();
  if (phase_ != Phase::Menu) ++cur_.frames;
  if (s == GameState::Gaming) cur_.seconds += scene_.time().deltaTime();
  if (auto* mode = dynamic_cast<_2_DefaultMode*>(gm->Map.mode()); mode && phase_ != Phase::Menu)
    cur_.level = std::max(cur_.level, static_cast<int>(mode->Level));
  if (phase_ != Phase::Menu) CountFragments();
  if (role_ == Role::Watch) {
    WatchAfterFrame(s);
    return;
  }
  switch (phase_) {
    case Phase::Menu:
      // The menu's dialogs first, as a player would: the day's reward claimed, offers declined.
      if (s == GameState::Menu)
        if (Node* control = PlayerBot::DialogControl()) {
          // Starts the count again, so that the round begins only on the 31st menu frame in a row
          // without a dialog.
          wait_ = 0;
          Tap(control);
          break;
        }
      if (s == GameState::Menu && ++wait_ > 30) {
        wait_ = 0;
        cur_ = RoundReport{};
        seenFragments_.clear();
        cur_.round = roundsDone_ + 1;
        cur_.map = gm->Map.MainMap.Name;
        moneyBefore_ = Coins();
        Tap(UiNode("MenuPanel/Start_Button"));
        phase_ = Phase::Playing;
      }
      break;
    case Phase::Playing:
      if (s == GameState::End) {
        if (role_ == Role::Drive) bot_.Release(scene_);
        phase_ = Phase::Ending;
      }
      break;
    case Phase::Ending:
      if (s == GameState::Gaming) {
        phase_ = Phase::Playing;  // continued
        break;
      }
      if (Node* cont = UiNode("EndPanel/Relife_Case/Continue_Button"); cont && cont->activeInHierarchy()) {
        cur_.continued = true;
        Tap(cont);
        break;
      }
      if (Shown(UiNode("EndPanel/Default_Settlement_Case/Buttons_Case/Return_Button"))) {
        phase_ = Phase::Settled;
        Tap(UiNode("EndPanel/Default_Settlement_Case/Buttons_Case/Return_Button"));
      }
      break;
    case Phase::Settled:
      if (s == GameState::Menu) Finish();
      break;
  }
  // The default limit is 28800 frames. Finish() still reports the round as far as it got, and
  // stuck_ stays set. Watch has returned above, so a person's round has no limit.
  if (phase_ != Phase::Menu && cur_.frames > maxFramesPerRound) {
    stuck_ = true;
    Finish();
  }
}

// Works without looking at any control: Gaming begins the round, End moves it to Ending, Gaming
// after that means a continue, and Menu finishes it, even when no End came before.
void RoundDriver::WatchAfterFrame(GameState s) {
  auto* gm = _2_GameManager::Instance;
  switch (phase_) {
    case Phase::Menu:
      if (s == GameState::Gaming) {
        // The frame that started the round counts, as it does for a round the bot plays.
        const std::string map = cur_.map;
        cur_ = RoundReport{};
        seenFragments_.clear();
        cur_.round = roundsDone_ + 1;
        cur_.map = map;
        cur_.frames = 1;
        cur_.seconds = scene_.time().deltaTime();
        cur_.events = menuEvents_;
        phase_ = Phase::Playing;
      } else {
        // Refreshed on every menu frame, so that map and money hold the values from just before
        // the round when Gaming is first seen.
        cur_.map = gm->Map.MainMap.Name;
        moneyBefore_ = Coins();
      }
      // Events of menu frames that started no round are dropped here; those of the starting frame
      // were copied above.
      menuEvents_.clear();
      break;
    case Phase::Playing:
      if (s == GameState::End) phase_ = Phase::Ending;
      if (s == GameState::Menu) Finish();
      break;
    case Phase::Ending:
    case Phase::Settled:
      if (s == GameState::Gaming) {
        cur_.continued = true;
        phase_ = Phase::Playing;
      }
      if (s == GameState::Menu) Finish();
      break;
  }
}

// The payout is the change in coins since the start: 500 before and 740 now gives 240. Phase and
// count are updated before onRound runs, so the handler already sees this round as done.
void RoundDriver::Finish() {
  cur_.coins = Coins() - moneyBefore_;
  ++roundsDone_;
  phase_ = Phase::Menu;
  wait_ = 0;
  if (onRound) onRound(cur_);
}

}  // namespace morvane
