// The morvane program: the whole game, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/GameSession.h"
#include "core/RecordedRun.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#ifdef MORVANE_HAS_WINDOW
#include "engine/render/ImageEncode.h"
#include "engine/window/Window.h"
#endif

namespace {

const char* kHelp =
    "usage: morvane [options]\n"
    "  --help              this text\n"
    "  --headless          run without a window (no display, no sound)\n"
    "  --frames N          headless: run N frames of 1/60 s, then print the state\n"
    "  --rounds N          with --bot: play N whole rounds and print one JSON line per round\n"
    "  --bot               the player's rider is steered by a bot through the on-screen stick\n"
    "  --seed N            seed of the game's random numbers (default 1)\n"
    "  --data-dir DIR      writable folder (preferences in DIR/prefs.json)\n"
    "  --host FILE         desktop host settings (rewarded video readiness, remote configuration)\n"
    "  --window WxH        window size (default 540x960)\n"
    "  --screenshot FILE   render --frames N frames in a window and write FILE (PNG or JPEG)\n"
    "  --dev-keys          enable the developer keys\n"
    "  --record FILE       write a recording of the run to FILE (the seed, the saved record, the input)\n"
    "  --replay FILE       play a recording back headless, printing its round lines (and --trace)\n"
    "  --trace N           print a digest of the world every N frames\n"
    "  --has-window        exit 0 when this build has the window backend\n";

struct Args {
  bool headless = false, bot = false, devKeys = false, hasWindow = false;
  long frames = 600, rounds = 0, trace = 0;
  unsigned long long seed = 1;
  std::string dataDir, host, window = "540x960", screenshot, record, replay;
};

bool Parse(int argc, char** argv, Args& a) {
  for (int i = 1; i < argc; ++i) {
    std::string k = argv[i];
    auto next = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "morvane: %s needs a value\n", k.c_str());
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (k == "--help" || k == "-h") {
      std::fputs(kHelp, stdout);
      std::exit(0);
    } else if (k == "--headless") {
      a.headless = true;
    } else if (k == "--bot") {
      a.bot = true;
    } else if (k == "--dev-keys") {
      a.devKeys = true;
    } else if (k == "--has-window") {
      a.hasWindow = true;
    } else if (k == "--frames") {
      if (!next(v)) return false;
      a.frames = std::strtol(v.c_str(), nullptr, 10);
    } else if (k == "--rounds") {
      if (!next(v)) return false;
      a.rounds = std::strtol(v.c_str(), nullptr, 10);
    } else if (k == "--seed") {
      if (!next(v)) return false;
      a.seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (k == "--data-dir") {
      if (!next(a.dataDir)) return false;
    } else if (k == "--host") {
      if (!next(a.host)) return false;
    } else if (k == "--window") {
      if (!next(a.window)) return false;
    } else if (k == "--screenshot") {
      if (!next(a.screenshot)) return false;
    } else if (k == "--record") {
      if (!next(a.record)) return false;
    } else if (k == "--replay") {
      if (!next(a.replay)) return false;
    } else if (k == "--trace") {
      if (!next(v)) return false;
      a.trace = std::strtol(v.c_str(), nullptr, 10);
    } else {
      std::fprintf(stderr, "morvane: unknown option %s (see --help)\n", k.c_str());
      return false;
    }
  }
  return true;
}

morvane::CaptureOptions Capture(const Args& a, const morvane::GameOptions& o) {
  morvane::CaptureOptions c;
  c.recordFile = a.record;
  c.traceEvery = static_cast<int>(a.trace);
  c.dataDir = o.dataDir;
  c.seed = o.seed;
  c.devKeys = o.devKeys;
  c.bot = a.bot;
  c.reportRounds = !a.record.empty() || a.trace > 0;
  return c;
}

int RunHeadless(const Args& a) {
  using namespace morvane;
  GameOptions o;
  o.seed = a.seed;
  o.dataDir = a.dataDir;
  o.devKeys = a.devKeys;
  o.hostSettings = a.host;
  o.draw = false;
  GameSession game(o);
  RunCapture capture(game, Capture(a, o));
  std::string err;
  if (!game.Load(&err)) {
    std::fprintf(stderr, "morvane: cannot load the game: %s\n", err.c_str());
    return 1;
  }
  if (a.bot && a.rounds > 0) {
    // Whole rounds through the real flow; one JSON line per round.
    RoundDriver driver(game.scene());
    driver.onRound = [](const RoundReport& r) {
      std::printf("%s\n", r.ToJson().c_str());
      std::fflush(stdout);
    };
    while (driver.roundsDone() < a.rounds && !driver.stuck()) {
      driver.BeforeFrame();
      game.Frame();
      driver.AfterFrame();
      capture.AfterFrame();
    }
    if (driver.stuck()) {
      std::fprintf(stderr, "morvane: a round did not finish\n");
      return 1;
    }
    return capture.Finish() ? 0 : 1;
  }
  std::unique_ptr<RoundDriver> driver;
  if (a.bot) driver = std::make_unique<RoundDriver>(game.scene());
  for (long f = 0; f < a.frames; ++f) {
    if (driver) driver->BeforeFrame();
    game.Frame();
    if (driver) driver->AfterFrame();
    capture.AfterFrame();
  }
  auto* gm = _2_GameManager::Instance;
  std::printf("state=%s frame=%ld\n", gm ? EnumName(gm->_gameState()).c_str() : "None", a.frames);
  return capture.Finish() ? 0 : 1;
}

#ifdef MORVANE_HAS_WINDOW
int RunWindow(const Args& a) {
  using namespace morvane;
  WindowOptions wo;
  if (!Window::ParseSize(a.window, wo.width, wo.height)) {
    std::fprintf(stderr, "morvane: --window wants WxH, got %s\n", a.window.c_str());
    return 2;
  }
  wo.fixedStep = !a.screenshot.empty();
  Window window;
  std::string err;
  if (!window.Open(wo, &err)) {
    std::fprintf(stderr, "morvane: no window (%s)\n", err.c_str());
    return 3;
  }
  GameOptions o;
  o.seed = a.seed;
  o.dataDir = a.dataDir;
  o.devKeys = a.devKeys;
  o.hostSettings = a.host;
  o.desktopHost = true;
  GameSession game(o);
  if (auto* desktop = dynamic_cast<DesktopHost*>(game.host()))
    desktop->SetVibrateHandler([&window](int ms) { window.Rumble(ms); });
  window.Attach(game.scene());
  RunCapture capture(game, Capture(a, o));
  if (!game.Load(&err)) {
    std::fprintf(stderr, "morvane: cannot load the game: %s\n", err.c_str());
    return 1;
  }
  std::unique_ptr<RoundDriver> driver;
  if (a.bot) driver = std::make_unique<RoundDriver>(game.scene());
  if (!a.screenshot.empty()) {
    for (long f = 0; f < a.frames; ++f) {
      if (driver) driver->BeforeFrame();
      if (f + 1 == a.frames) window.CaptureNextFrame();
      window.RunFrame();
      if (driver) driver->AfterFrame();
      capture.AfterFrame();
    }
    TextureRef shot = window.lastCapture();
    bool jpeg = a.screenshot.size() > 4 && (a.screenshot.rfind(".jpg") == a.screenshot.size() - 4 ||
                                            a.screenshot.rfind(".jpeg") == a.screenshot.size() - 5);
    if (!shot || !(jpeg ? SaveTextureJPEG(a.screenshot, *shot, 90) : SaveTexturePNG(a.screenshot, *shot))) {
      std::fprintf(stderr, "morvane: screenshot failed\n");
      return 1;
    }
    std::printf("screenshot=%s frames=%ld\n", a.screenshot.c_str(), a.frames);
    return 0;
  }
  for (;;) {
    if (driver) driver->BeforeFrame();
    const bool open = window.RunFrame();  // the closing frame ran too: it is recorded and traced
    if (driver) driver->AfterFrame();
    capture.AfterFrame();
    if (!open) break;
  }
  return capture.Finish() ? 0 : 1;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  Args a;
  if (!Parse(argc, argv, a)) return 2;
  if (!a.replay.empty()) return morvane::ReplayRecordingFile(a.replay, static_cast<int>(a.trace));
#ifdef MORVANE_HAS_WINDOW
  if (a.hasWindow) return 0;
  if (!a.headless) {
    int rc = RunWindow(a);
    if (rc != 3) return rc;
    if (!a.screenshot.empty()) return 1;
    std::fprintf(stderr, "morvane: running headless instead\n");
  }
#else
  if (a.hasWindow) return 1;
  if (!a.screenshot.empty()) {
    std::fprintf(stderr, "morvane: this build has no window backend for --screenshot\n");
    return 1;
  }
#endif
  return RunHeadless(a);
}
