// Start-up: loading the shipped scene and its first two frames, the shop with its previews built,
// headless. And the shop's own share: rebuilding both tabs (the buttons and previews come from
// their pools then), and making the rider previews anew.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/Public.h"
#include "progression/Goods.h"
#include "progression/PlayerDataBase.h"

namespace morvane {
namespace {

std::unique_ptr<GameSession> Boot() {
  auto game = std::make_unique<GameSession>(GameOptions{});
  std::string err;
  if (!game->Load(&err)) return nullptr;
  game->Frame();
  game->Frame();
  return game;
}

void BM_Boot(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Warning);
  for (auto _ : state) {
    std::unique_ptr<GameSession> game = Boot();
    if (!game) state.SkipWithError("the scene did not load");
    benchmark::DoNotOptimize(game.get());
    state.PauseTiming();
    game.reset();
    PlayerDataBase::changeMoney.Clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Boot)->Unit(benchmark::kMillisecond);

void BM_ShopRebuildBothTabs(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Warning);
  std::unique_ptr<GameSession> game = Boot();
  if (!game) {
    state.SkipWithError("the scene did not load");
    return;
  }
  auto* gm = _2_GameManager::Instance;
  for (auto _ : state) {
    gm->RefreshShop(Shop::SkinType::WeaponSkin, true);
    gm->RefreshShop(Shop::SkinType::UnitSkin, true);
  }
  game.reset();
  PlayerDataBase::changeMoney.Clear();
}
BENCHMARK(BM_ShopRebuildBothTabs)->Unit(benchmark::kMicrosecond);

// The rider previews made anew: the tab rebuilt once its pooled previews are gone (the stripped
// preview templates, made once at start-up, stay).
void BM_ShopFirstRiderPreviews(benchmark::State& state) {
  Log::SetMinLevel(LogLevel::Warning);
  std::unique_ptr<GameSession> game = Boot();
  if (!game) {
    state.SkipWithError("the scene did not load");
    return;
  }
  auto* gm = _2_GameManager::Instance;
  Scene& scene = game->scene();
  for (auto _ : state) {
    state.PauseTiming();
    Public::DestroyClass("ShopUnitSkin");
    scene.FlushDestroyed();
    state.ResumeTiming();
    gm->RefreshShop(Shop::SkinType::UnitSkin, true);
  }
  game.reset();
  PlayerDataBase::changeMoney.Clear();
}
BENCHMARK(BM_ShopFirstRiderPreviews)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace morvane

BENCHMARK_MAIN();
