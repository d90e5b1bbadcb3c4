// Whole-round benchmark: the headless game plays bot rounds through the real flow and every
// simulated frame of Gaming is timed. Prints the median and p99 frame cost, the real-time factor
// and the peak resident memory. Like `morvane --headless`, the game builds no draw lists;
// --draw-lists builds them for the null renderer as a windowed game would, to see what they cost.
//
//   build/bench_round_bench [--rounds N] [--seed S] [--draw-lists]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"

// Under callgrind (--collect-atstart=no) only the frames of Gaming are collected; elsewhere a no-op.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVANE_PROFILE_ON() CALLGRIND_TOGGLE_COLLECT
#define MORVANE_PROFILE_OFF() CALLGRIND_TOGGLE_COLLECT
#else
#define MORVANE_PROFILE_ON()
#define MORVANE_PROFILE_OFF()
#endif

namespace {

long PeakRssKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return 0;
  char line[256];
  long kb = 0;
  while (std::fgets(line, sizeof line, f))
    if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::strtol(line + 6, nullptr, 10);
  std::fclose(f);
  return kb;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  int rounds = 3;
  unsigned long long seed = 1;
  bool drawLists = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--draw-lists") == 0) drawLists = true;
    if (i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--seed") == 0) seed = std::strtoull(argv[i + 1], nullptr, 10);
  }
  Log::SetMinLevel(LogLevel::Warning);
  GameOptions o;
  o.seed = seed;
  o.draw = drawLists;
  GameSession game(o);
  std::string err;
  if (!game.Load(&err)) {
    std::fprintf(stderr, "cannot load the game: %s\n", err.c_str());
    return 1;
  }
  RoundDriver driver(game.scene());
  std::vector<double> gamingMs;
  int maxField = 0;
  driver.onRound = [&](const RoundReport& r) {
    maxField = std::max(maxField, r.field);
    std::printf("round %d: %s, %d riders, %.1f s, %d fragments\n", r.round, r.reason.c_str(), r.field,
                r.seconds, r.fragments);
  };
  const float dt = 1.0f / 60.0f;
  while (driver.roundsDone() < rounds && !driver.stuck()) {
    driver.BeforeFrame();
    const bool gaming =
        _2_GameManager::Instance && _2_GameManager::Instance->_gameState() == GameState::Gaming;
    if (gaming) MORVANE_PROFILE_ON();
    auto t0 = std::chrono::steady_clock::now();
    game.Frame(dt);
    auto t1 = std::chrono::steady_clock::now();
    if (gaming) MORVANE_PROFILE_OFF();
    driver.AfterFrame();
    if (_2_GameManager::Instance && _2_GameManager::Instance->_gameState() == GameState::Gaming)
      gamingMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  double median = Percentile(gamingMs, 0.5), p99 = Percentile(gamingMs, 0.99);
  double total = 0;
  for (double m : gamingMs) total += m;
  double simulated = static_cast<double>(gamingMs.size()) * dt * 1000.0;
  std::printf("frames in Gaming: %zu (max field %d)\n", gamingMs.size(), maxField);
  std::printf("time per simulated frame: median %.3f ms, p99 %.3f ms, mean %.3f ms\n", median, p99,
              gamingMs.empty() ? 0.0 : total / static_cast<double>(gamingMs.size()));
  std::printf("real-time factor: %.1fx\n", total > 0 ? simulated / total : 0.0);
  std::printf("peak resident memory: %.1f MB\n", PeakRssKb() / 1024.0);
  return driver.stuck() ? 1 : 0;
}
