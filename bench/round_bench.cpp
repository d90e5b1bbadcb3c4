// Whole-round benchmark: the headless game plays bot rounds through the real flow and every
// simulated frame of Gaming is timed. Prints the frame cost (wall time and the thread's CPU time:
// median, p99, p99.9, worst), each system's share of it from the frame's own stage timers, the heap
// allocations per frame (a counting operator new, which Bullet's pool takes its memory from too), the time to
// the first Menu frame, the real-time factor and the peak resident memory. The slowest frames are
// listed with the stages that took their time, the frame that starts a round marked; the frames
// between rounds (the menu, which readies the next round's pieces, and the end screens) are timed
// and listed apart, since the player sees them too. Like
// `morvane --headless`, the game builds no draw lists; --draw-lists builds them for the null
// renderer as a windowed game would, to see what they cost.
//
//   build/bench_round_bench [--rounds N] [--seed S] [--draw-lists] [--alloc-sites] [--profile-frame N]
//                           [--profile-between N]
//
// --alloc-sites also lists where the steady frames allocate (call stacks through addr2line); the
// frame times of such a run are not to be compared.
//
// The lines starting "== " are the figures tools/bench-compare.sh reads.
#include <dlfcn.h>
#include <execinfo.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "core/GameSession.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/StageTimes.h"

// Under callgrind (--collect-atstart=no) only the frames of Gaming are collected; with
// --profile-frame N only the Gaming frame N (counted from 0 as the slowest-frames list counts),
// dumped on its own (callgrind.out.<pid>.1); with --profile-between N the frame N between rounds
// likewise. Elsewhere a no-op.
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MORVANE_PROFILE_ON() CALLGRIND_TOGGLE_COLLECT
#define MORVANE_PROFILE_OFF() CALLGRIND_TOGGLE_COLLECT
#define MORVANE_PROFILE_ZERO() CALLGRIND_ZERO_STATS
#define MORVANE_PROFILE_DUMP() CALLGRIND_DUMP_STATS
#else
#define MORVANE_PROFILE_ON()
#define MORVANE_PROFILE_OFF()
#define MORVANE_PROFILE_ZERO()
#define MORVANE_PROFILE_DUMP()
#endif

// ---------------------------------------------------------------- the counting allocator

namespace {
std::atomic<uint64_t> gAllocations{0};
std::atomic<uint64_t> gAllocatedBytes{0};

// --alloc-sites: the call stacks of the allocations of a frame, kept in a fixed buffer (recording
// must not allocate), looked at once the frame turned out steady.
constexpr int kSiteDepth = 10;
constexpr size_t kSiteCapacity = 1 << 14;
struct Site {
  void* frames[kSiteDepth];
  int depth;
};
bool gRecordSites = false;
bool gInRecord = false;
Site gSites[kSiteCapacity];
size_t gSiteCount = 0;

void RecordSite() {
  if (!gRecordSites || gInRecord || gSiteCount >= kSiteCapacity) return;
  gInRecord = true;
  void* frames[kSiteDepth + 3];
  const int n = backtrace(frames, kSiteDepth + 3);
  Site& s = gSites[gSiteCount++];
  s.depth = std::max(0, n - 3);  // without RecordSite, Counted and operator new
  std::copy(frames + 3, frames + 3 + s.depth, s.frames);
  gInRecord = false;
}

void* Counted(size_t n) {
  RecordSite();
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gAllocatedBytes.fetch_add(n, std::memory_order_relaxed);
  return std::malloc(n ? n : 1);
}
void* CountedAligned(size_t n, size_t align) {
  RecordSite();
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  gAllocatedBytes.fetch_add(n, std::memory_order_relaxed);
  align = std::max(align, sizeof(void*));
  void* p = nullptr;
  return posix_memalign(&p, align, n ? n : 1) == 0 ? p : nullptr;
}
}  // namespace

// The replaced operators pair malloc with free; gcc, seeing both inlined into containers, takes
// that for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n) {
  if (void* p = Counted(n)) return p;
  throw std::bad_alloc();
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  return Counted(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  return Counted(n);
}
void* operator new(size_t n, std::align_val_t a) {
  if (void* p = CountedAligned(n, static_cast<size_t>(a))) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t n, std::align_val_t a) {
  if (void* p = CountedAligned(n, static_cast<size_t>(a))) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace {

using Clock = std::chrono::steady_clock;
const Clock::time_point gStart = Clock::now();  // as early as static initialisation allows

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

// Page faults of this thread so far: a frame that writes fresh heap pays for each in kernel time.
long ThreadPageFaults() {
  rusage r{};
  return getrusage(RUSAGE_THREAD, &r) == 0 ? r.ru_minflt + r.ru_majflt : 0;
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

template <class T>
double Percentile(std::vector<T> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return static_cast<double>(v[std::min(i, v.size() - 1)]);
}

template <class T>
double Mean(const std::vector<T>& v) {
  double sum = 0;
  for (T x : v) sum += static_cast<double>(x);
  return v.empty() ? 0.0 : sum / static_cast<double>(v.size());
}

// The figures for tools/bench-compare.sh, printed last as "== name value" lines.
std::vector<std::pair<std::string, double>> gFigures;
void Figure(const char* name, double value) {
  gFigures.emplace_back(name, value);
}

// The systems a frame's stages belong to, for the shares.
struct Group {
  const char* name;
  const char* key;  // for the "== " lines
  std::vector<morvane::FrameStage> stages;
};

std::vector<Group> Groups() {
  using S = morvane::FrameStage;
  return {
      {"physics step", "physics", {S::PhysicsStep}},
      {"sync (push, pull)", "sync", {S::PushTransforms, S::PullTransforms}},
      {"contact events", "contacts", {S::ContactEvents}},
      {"game logic (hooks, delayed actions)",
       "logic",
       {S::Clock, S::Input, S::HostMessages, S::FirstFrames, S::PhysicsStepHooks, S::FrameHooks,
        S::DelayedActions, S::AfterFrameHooks, S::Destruction}},
      {"interface (layout, pointer)", "interface", {S::PointerRouting, S::FinalLayout}},
      {"animation (animators, effects)", "animation", {S::Animators, S::Effects}},
      {"drawing (draw lists)", "drawing", {S::Render}},
  };
}

void PrintShares(const morvane::StageTimes& times, size_t frames) {
  using namespace morvane;
  const double total = static_cast<double>(times.TotalNanoseconds());
  const double perFrame = frames ? 1e-6 / static_cast<double>(frames) : 0;  // ns -> ms per frame
  std::printf("share of the frame by system (stage timers, Gaming frames):\n");
  for (const Group& g : Groups()) {
    double ns = 0;
    for (FrameStage s : g.stages) ns += static_cast<double>(times[s].nanoseconds);
    std::printf("  %-38s %6.3f ms  %5.1f %%\n", g.name, ns * perFrame, total > 0 ? 100 * ns / total : 0.0);
    Figure((std::string("share.") + g.key + ".ms").c_str(), ns * perFrame);
  }
  std::printf("by stage:\n");
  for (size_t i = 0; i < StageTimes::kStages; ++i) {
    const auto s = static_cast<FrameStage>(i);
    if (s == FrameStage::FixedSteps) continue;
    const double ns = static_cast<double>(times[s].nanoseconds);
    std::printf("  %-18s %6.3f ms  %5.1f %%\n", FrameStageName(s), ns * perFrame,
                total > 0 ? 100 * ns / total : 0.0);
  }
}

// The slowest frames, with where their time went.
struct WorstFrame {
  double cpuMs;
  size_t index;  // among the Gaming frames, or among the frames between rounds
  morvane::StageTimes stages;
  uint64_t allocations;
  const char* what = "";  // "round start", or the state of a frame between rounds
};
constexpr size_t kWorstKept = 8;

void KeepIfWorst(std::vector<WorstFrame>& worst, const WorstFrame& f) {
  if (worst.size() < kWorstKept) {
    worst.push_back(f);
  } else {
    auto least = std::min_element(worst.begin(), worst.end(),
                                  [](const WorstFrame& a, const WorstFrame& b) { return a.cpuMs < b.cpuMs; });
    if (least->cpuMs >= f.cpuMs) return;
    *least = f;
  }
}

void PrintWorst(std::vector<WorstFrame> worst, const char* title) {
  using namespace morvane;
  std::sort(worst.begin(), worst.end(),
            [](const WorstFrame& a, const WorstFrame& b) { return a.cpuMs > b.cpuMs; });
  std::printf("%s (thread CPU time; the stages that took most):\n", title);
  for (const WorstFrame& w : worst) {
    std::printf("  frame %5zu%s%-12s: %6.3f ms, %5llu allocations:", w.index, *w.what ? ", " : "", w.what,
                w.cpuMs, static_cast<unsigned long long>(w.allocations));
    std::vector<std::pair<int64_t, FrameStage>> order;
    for (size_t i = 0; i < StageTimes::kStages; ++i) {
      const auto st = static_cast<FrameStage>(i);
      order.emplace_back(w.stages[st].nanoseconds, st);
    }
    std::sort(order.rbegin(), order.rend());
    for (size_t i = 0; i < 3; ++i)
      std::printf(" %s %.3f", FrameStageName(order[i].second), order[i].first * 1e-6);
    std::printf("\n");
  }
}

// The allocation sites of the steady frames, most frequent first, each a call stack named by
// addr2line (run with the binary's path).
void PrintSites(const std::map<std::vector<void*>, size_t>& sites, size_t frames, const char* binary) {
  std::vector<std::pair<size_t, const std::vector<void*>*>> order;
  for (const auto& [stack, count] : sites) order.emplace_back(count, &stack);
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::printf("allocation sites of the steady frames (per frame, top %zu):\n",
              std::min<size_t>(order.size(), 60));
  for (size_t i = 0; i < order.size() && i < 60; ++i) {
    std::printf("  %.2f per frame:\n",
                static_cast<double>(order[i].first) / static_cast<double>(frames ? frames : 1));
    // Frames in the program are named by addr2line; frames in libraries by their exported symbol.
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&PrintSites), &self);
    for (void* f : *order[i].second) {
      Dl_info info{};
      if (!dladdr(f, &info)) continue;
      if (info.dli_fbase != self.dli_fbase) {
        std::printf("      %s (%s)\n", info.dli_sname ? info.dli_sname : "?", info.dli_fname);
        continue;
      }
      // Return addresses point past the call; one byte back names the calling line.
      const uintptr_t a = reinterpret_cast<uintptr_t>(f) - reinterpret_cast<uintptr_t>(info.dli_fbase) - 1;
      char cmd[1024];
      std::snprintf(cmd, sizeof cmd, "addr2line -C -f -i -p -e %s 0x%lx", binary,
                    static_cast<unsigned long>(a));
      if (FILE* p = popen(cmd, "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, p)) std::printf("      %s", line);
        pclose(p);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace morvane;
  // Bullet's allocations are counted too: the physics serves them from a pool that takes its memory
  // through operator new.
  int rounds = 3;
  unsigned long long seed = 1;
  bool drawLists = false;
  long profileFrame = -1;    // the Gaming frame callgrind collects, or -1 for all of them
  long profileBetween = -1;  // or the frame between rounds (counted as that list counts)
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--draw-lists") == 0) drawLists = true;
    if (std::strcmp(argv[i], "--alloc-sites") == 0) {
      void* warm[2];
      backtrace(warm, 2);  // loads what the unwinder needs now, not inside a frame
      gRecordSites = true;
    }
    if (i + 1 >= argc) continue;
    if (std::strcmp(argv[i], "--rounds") == 0) rounds = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--profile-frame") == 0) profileFrame = std::atol(argv[i + 1]);
    if (std::strcmp(argv[i], "--profile-between") == 0) profileBetween = std::atol(argv[i + 1]);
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
  StageTimes frameTimes, gamingTimes;
  game.scene().SetStageTimes(&frameTimes);
  std::vector<double> wallMs, cpuMs;
  std::vector<double> startMs;    // CPU time of the frames that start a round, in order
  std::vector<long> startFaults;  // and their page faults
  std::vector<uint64_t> allocs, steadyAllocs;
  std::map<std::vector<void*>, size_t> sites;
  std::vector<WorstFrame> worst;
  // The frames between rounds after boot (the menu, with what it readies for the next round, and
  // the end screens): the player sees them too.
  std::vector<double> betweenMs;
  std::vector<WorstFrame> worstBetween;
  uint64_t allocBytes = 0;
  double bootMs = -1;
  int maxField = 0;
  driver.onRound = [&](const RoundReport& r) {
    maxField = std::max(maxField, r.field);
    std::printf("round %d: %s, %d riders, %.1f s, %d fragments\n", r.round, r.reason.c_str(), r.field,
                r.seconds, r.fragments);
  };
  const float dt = 1.0f / 60.0f;
  auto isGaming = [] {
    return _2_GameManager::Instance && _2_GameManager::Instance->_gameState() == GameState::Gaming;
  };
  while (driver.roundsDone() < rounds && !driver.stuck()) {
    driver.BeforeFrame();
    const bool gaming = isGaming();
    const GameState before =
        _2_GameManager::Instance ? _2_GameManager::Instance->_gameState() : GameState::None;
    frameTimes.Reset();
    // One frame: every frame that may turn out to be it is collected afresh, and the one that is
    // gets dumped (the frame that starts a round is not in Gaming until it has run).
    const bool candidate =
        profileFrame == static_cast<long>(wallMs.size()) ||
        (profileBetween >= 0 && bootMs >= 0 && profileBetween == static_cast<long>(betweenMs.size()));
    const bool profiled = profileFrame < 0 && profileBetween < 0 ? gaming : candidate;
    if (candidate) MORVANE_PROFILE_ZERO();
    if (profiled) MORVANE_PROFILE_ON();
    const int64_t made0 = MadeObjectCount();
    const size_t live0 = LiveObjectCount();
    gSiteCount = 0;
    const uint64_t a0 = gAllocations.load(std::memory_order_relaxed);
    const uint64_t b0 = gAllocatedBytes.load(std::memory_order_relaxed);
    const long f0 = ThreadPageFaults();
    const double c0 = ThreadCpuMs();
    const Clock::time_point t0 = Clock::now();
    game.Frame(dt);
    const double wall = MsSince(t0);
    const double cpu = ThreadCpuMs() - c0;
    const long faults = ThreadPageFaults() - f0;
    const uint64_t a1 = gAllocations.load(std::memory_order_relaxed);
    const uint64_t b1 = gAllocatedBytes.load(std::memory_order_relaxed);
    if (profiled) MORVANE_PROFILE_OFF();
    if (candidate && isGaming() == (profileFrame >= 0)) MORVANE_PROFILE_DUMP();
    const bool booted = bootMs >= 0;
    if (bootMs < 0 && _2_GameManager::Instance && _2_GameManager::Instance->_gameState() == GameState::Menu)
      bootMs = MsSince(gStart);
    if (booted && !isGaming()) {
      const GameState st =
          _2_GameManager::Instance ? _2_GameManager::Instance->_gameState() : GameState::None;
      betweenMs.push_back(cpu);
      KeepIfWorst(worstBetween, {cpu, betweenMs.size() - 1, frameTimes, a1 - a0,
                                 st == GameState::Menu  ? (before != GameState::Menu ? "menu entry" : "menu")
                                 : st == GameState::End ? "end"
                                                        : "other"});
    }
    driver.AfterFrame();
    if (isGaming()) {
      if (!gaming) {
        startMs.push_back(cpu);
        startFaults.push_back(faults);
      }
      wallMs.push_back(wall);
      cpuMs.push_back(cpu);
      allocs.push_back(a1 - a0);
      // A steady frame makes and destroys no node or component: nothing spawned, cut or removed.
      if (MadeObjectCount() == made0 && LiveObjectCount() == live0) {
        steadyAllocs.push_back(a1 - a0);
        const bool recording = gRecordSites;
        gRecordSites = false;  // the tally allocates
        for (size_t i = 0; i < gSiteCount; ++i)
          ++sites[std::vector<void*>(gSites[i].frames, gSites[i].frames + gSites[i].depth)];
        gRecordSites = recording;
      }
      allocBytes += b1 - b0;
      gamingTimes.Add(frameTimes);
      KeepIfWorst(worst, {cpu, wallMs.size() - 1, frameTimes, a1 - a0, gaming ? "" : "round start"});
    }
  }
  game.scene().SetStageTimes(nullptr);
  const size_t frames = wallMs.size();
  const double simulatedMs = static_cast<double>(frames) * dt * 1000.0;
  double total = 0;
  for (double m : wallMs) total += m;
  size_t over2 = 0, zeroAlloc = 0;
  for (double m : cpuMs) over2 += m > 2.0 ? 1 : 0;
  for (uint64_t a : allocs) zeroAlloc += a == 0 ? 1 : 0;
  const double meanMs = Mean(wallMs);
  std::printf("frames in Gaming: %zu (max field %d)\n", frames, maxField);
  std::printf("time per simulated frame: median %.3f ms, p99 %.3f ms, mean %.3f ms (wall)\n",
              Percentile(wallMs, 0.5), Percentile(wallMs, 0.99), meanMs);
  std::printf(
      "thread CPU time per frame: median %.3f ms, p99 %.3f ms, p99.9 %.3f ms, worst %.3f ms, "
      "%zu frames over 2 ms\n",
      Percentile(cpuMs, 0.5), Percentile(cpuMs, 0.99), Percentile(cpuMs, 0.999),
      cpuMs.empty() ? 0.0 : *std::max_element(cpuMs.begin(), cpuMs.end()), over2);
  std::printf("a 60 s round simulated in %.2f s (mean frame x 3600)\n", meanMs * 3.6);
  std::printf("real-time factor: %.1fx\n", total > 0 ? simulatedMs / total : 0.0);
  PrintShares(gamingTimes, frames);
  std::printf(
      "heap allocations per Gaming frame: median %.0f, p99 %.0f, mean %.1f (%.0f bytes); "
      "%.1f %% of frames allocate nothing\n",
      Percentile(allocs, 0.5), Percentile(allocs, 0.99), Mean(allocs),
      frames ? static_cast<double>(allocBytes) / static_cast<double>(frames) : 0.0,
      frames ? 100.0 * static_cast<double>(zeroAlloc) / static_cast<double>(frames) : 0.0);
  size_t steadyZero = 0;
  for (uint64_t a : steadyAllocs) steadyZero += a == 0 ? 1 : 0;
  const double steadyZeroPct = steadyAllocs.empty() ? 0.0
                                                    : 100.0 * static_cast<double>(steadyZero) /
                                                          static_cast<double>(steadyAllocs.size());
  std::printf(
      "  in the %zu steady frames (no node or component made or destroyed): median %.0f, p99 %.0f, "
      "worst %.0f; %.1f %% allocate nothing\n",
      steadyAllocs.size(), Percentile(steadyAllocs, 0.5), Percentile(steadyAllocs, 0.99),
      steadyAllocs.empty() ? 0.0
                           : static_cast<double>(*std::max_element(steadyAllocs.begin(), steadyAllocs.end())),
      steadyZeroPct);
  PrintWorst(worst, "slowest frames");
  if (gRecordSites) PrintSites(sites, steadyAllocs.size(), argv[0]);
  if (!startMs.empty()) {
    std::printf("round starts (thread CPU): first %.3f ms (%ld page faults)", startMs.front(),
                startFaults.front());
    if (startMs.size() > 1)
      std::printf(", the later ones at most %.3f ms", *std::max_element(startMs.begin() + 1, startMs.end()));
    std::printf("\n");
  }
  size_t betweenOver2 = 0;
  for (double m : betweenMs) betweenOver2 += m > 2.0 ? 1 : 0;
  std::printf("frames between rounds (after boot): %zu, median %.3f ms, worst %.3f ms, %zu over 2 ms\n",
              betweenMs.size(), Percentile(betweenMs, 0.5),
              betweenMs.empty() ? 0.0 : *std::max_element(betweenMs.begin(), betweenMs.end()), betweenOver2);
  if (!worstBetween.empty()) PrintWorst(worstBetween, "slowest frames between rounds");
  std::printf("boot to the first Menu frame: %.1f ms (from static initialisation)\n", bootMs);
  std::printf("peak resident memory: %.1f MB\n", PeakRssKb() / 1024.0);
  Figure("frame.median.ms", Percentile(wallMs, 0.5));
  Figure("frame.p99.ms", Percentile(wallMs, 0.99));
  Figure("frame.mean.ms", meanMs);
  Figure("cpu.median.ms", Percentile(cpuMs, 0.5));
  Figure("cpu.p99.ms", Percentile(cpuMs, 0.99));
  Figure("cpu.p999.ms", Percentile(cpuMs, 0.999));
  Figure("cpu.over2ms", static_cast<double>(over2));
  Figure("round60.s", meanMs * 3.6);
  Figure("allocs.median", Percentile(allocs, 0.5));
  Figure("allocs.mean", Mean(allocs));
  Figure("allocs.zero.pct",
         frames ? 100.0 * static_cast<double>(zeroAlloc) / static_cast<double>(frames) : 0.0);
  Figure("allocs.steady.median", Percentile(steadyAllocs, 0.5));
  Figure("allocs.steady.zero.pct", steadyZeroPct);
  // The process's first round start does first-time work the later ones do not.
  if (!startMs.empty()) Figure("start.first.ms", startMs.front());
  if (!startFaults.empty()) Figure("start.first.faults", static_cast<double>(startFaults.front()));
  if (startMs.size() > 1) Figure("start.later.max.ms", *std::max_element(startMs.begin() + 1, startMs.end()));
  Figure("between.worst.ms", betweenMs.empty() ? 0.0 : *std::max_element(betweenMs.begin(), betweenMs.end()));
  Figure("between.over2ms", static_cast<double>(betweenOver2));
  Figure("boot.ms", bootMs);
  Figure("rss.peak.mb", PeakRssKb() / 1024.0);
  for (const auto& [name, value] : gFigures) std::printf("== %s %.4f\n", name.c_str(), value);
  return driver.stuck() ? 1 : 0;
}
