// The frame of a strike that lands on many riders and props at once: a big weapon swung in the
// middle of the field, with the opponents gathered in front of it.
#include <benchmark/benchmark.h>

#include <cstdio>

// Under callgrind (--collect-atstart=no) only the timed strike frames are collected.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVANE_PROFILE_TOGGLE() CALLGRIND_TOGGLE_COLLECT
#else
#define MORVANE_PROFILE_TOGGLE()
#endif
#include <memory>
#include <string>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/StageTimes.h"
#include "engine/core/Time.h"
#include "framework/Public.h"
#include "framework/Timer.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"
#include "units/_2_WeaponController.h"

namespace morvane {
namespace {

struct Field {
  std::unique_ptr<GameSession> game;
  _2_UnitController* player = nullptr;

  void Build(uint64_t seed) {
    game.reset();
    GameOptions o;
    o.seed = seed;
    game = std::make_unique<GameSession>(o);
    std::string err;
    if (!game->Load(&err)) return;
    for (int i = 0; i < 40; ++i) game->Frame();
    _2_GameManager::Instance->StartGame();
    for (int i = 0; i < 10; ++i) game->Frame();
    player = _2_PlayerController::Instance->Unit.Get();
  }

  /// Gathers the opponents in a fan ahead of the player and arms it with a long weapon.
  void Gather(int k) {
    player->SetWeapon(4.0f);
    Vec3 p = player->node()->position();
    Vec3 f = player->node()->forward();
    int i = 0;
    for (auto& ref : _2_GameManager::Instance->Units) {
      _2_UnitController* u = ref.Get();
      if (!u || u == player || u->Hp < 1) continue;
      float side = static_cast<float>((i % 5) - 2) * 0.8f;
      float ahead = 1.2f + static_cast<float>(i / 5) * 0.6f + static_cast<float>(k % 3) * 0.1f;
      Vec3 right = Vec3::Cross(Vec3::Up(), f).Normalized();
      u->SetPos(p + f * ahead + right * side);
      ++i;
    }
    player->Direction = f;
  }
};

void BM_StrikeFrame(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Warning);
  Field field;
  int k = 0, kills = 0, struck = 0, timed = 0;
  StageTimes stages;  // of the timed frames
  // The swing's frames before its strike, on the same crowd: what a frame costs without the
  // strike, so that the strike's own share shows.
  StageTimes swing;
  int swingFrames = 0;
  // The frame after a strike, where its fragments first step and draw (it also gathers the
  // crowd again for the next swing).
  StageTimes after;
  int afterFrames = 0;
  HandlerToken token = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (k % 8 == 0) {
      field.Build(static_cast<uint64_t>(k / 8 + 1));
      token = Public::Instance->event_UnitAndUnit.Subscribe(
          [&](const std::string& n, UnitBase*, UnitBase* s, BoxedValue) {
            if (n == "Kill" && s == field.player) ++kills;
          });
      (void)token;
    }
    field.Gather(k);
    if (k % 8 != 0) {
      field.game->scene().SetStageTimes(&after);
      ++afterFrames;
    }
    field.game->Frame();  // the colliders find each other
    field.game->scene().SetStageTimes(nullptr);
    field.player->Attack();
    // The swing runs 0.12 s; time only the frame whose strike ends it, with every event it raises.
    int before = kills;
    Vec3 f = field.player->node()->forward();
    for (int i = 0; i < 30 && field.player->isAttack; ++i) {
      field.player->Move({f.x, f.z, 0}, 0.001f, false);  // a walking swing sweeps forward and down
      bool last = Timer::Instance->GetTimer(std::to_string(field.player->ID()) + "Attacking", 0) <=
                  field.game->scene().time().deltaTime() + 1e-4f;
      if (!last) {
        field.game->scene().SetStageTimes(&swing);
        ++swingFrames;
      }
      if (last) {
        field.game->scene().SetStageTimes(&stages);
        ++timed;
        state.ResumeTiming();
        MORVANE_PROFILE_TOGGLE();
      }
      field.game->Frame();
      field.game->scene().SetStageTimes(nullptr);
      if (last) {
        MORVANE_PROFILE_TOGGLE();
        state.PauseTiming();
      }
    }
    struck += kills - before;
    ++k;
    state.ResumeTiming();
  }
  state.counters["units_struck_per_swing"] = static_cast<double>(struck) / static_cast<double>(k ? k : 1);
  // Where the strike frame's time goes, by stage (ms per timed frame), and the same for the
  // swing's other frames ("swing_") and for the frame after the strike ("after_"), with totals.
  double swingTotal = 0, afterTotal = 0;
  for (size_t i = 0; i < StageTimes::kStages; ++i) {
    const auto s = static_cast<FrameStage>(i);
    const double ms = static_cast<double>(stages[s].nanoseconds) * 1e-6 / (timed ? timed : 1);
    if (ms >= 0.005) state.counters[FrameStageName(s)] = ms;
    const double before = static_cast<double>(swing[s].nanoseconds) * 1e-6 / (swingFrames ? swingFrames : 1);
    swingTotal += before;
    if (before >= 0.005) state.counters[std::string("swing_") + FrameStageName(s)] = before;
    const double next = static_cast<double>(after[s].nanoseconds) * 1e-6 / (afterFrames ? afterFrames : 1);
    afterTotal += next;
    if (next >= 0.005) state.counters[std::string("after_") + FrameStageName(s)] = next;
  }
  state.counters["swing_frame_ms"] = swingTotal;
  state.counters["after_frame_ms"] = afterTotal;
}
BENCHMARK(BM_StrikeFrame)->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
}  // namespace morvane

BENCHMARK_MAIN();
