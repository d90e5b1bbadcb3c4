// The morvane program: the whole game, in a window or headless.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "core/GameSession.h"
#include "core/RecordedRun.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/io/Paths.h"
#include "engine/io/PrefsStore.h"
#ifdef MORVANE_HAS_WINDOW
#include "engine/render/ImageEncode.h"
#include "engine/window/Window.h"
#endif

namespace {

using morvane::CommandLine;

// The player's progress must not be lost without a word: a run whose last save did not reach
// the data folder says so and ends with its own status.
int Finish(morvane::GameSession& game, const CommandLine& a, int rc) {
  // An earlier failure keeps its own status; only a run that went well is changed to
  // kExitNotSaved. The message is printed in both cases.
  std::string why;
  if (game.SaveProgress(&why)) return rc;
  std::fprintf(stderr, "morvane: progress could not be saved in %s: %s\n", a.dataDir.c_str(), why.c_str());
  return rc == morvane::kExitOk ? morvane::kExitNotSaved : rc;
}

// Asked right after the session is built and before Load. Callers then return kExitUsage without
// going through Finish, so this run does not ask for a save into a folder another one holds.
bool RefusedFolder(morvane::GameSession& game) {
  if (!game.dataFolderInUse()) return false;
  std::fprintf(stderr, "morvane: %s; quit it first, or pass another --data-dir\n",
               game.prefs().lastError().c_str());
  return true;
}

// Seed, data folder and dev keys come from the options the session was built with, so the capture
// describes the session that really runs. Rounds are reported only when recording or tracing.
morvane::CaptureOptions Capture(const CommandLine& a, const morvane::GameOptions& o) {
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

// Runs the game without drawing, in one of two ways: with the bot and a round count it goes on
// until those rounds are done, otherwise for exactly a.frames frames. Once the game has loaded,
// every return goes through Finish, so progress is saved after a failure too.
int RunHeadless(const CommandLine& a) {
  using namespace morvane;
  GameOptions o;
  o.seed = a.seed;
  o.dataDir = a.dataDir;
  o.devKeys = a.devKeys;
  o.hostSettings = a.host;
  o.draw = false;
  GameSession game(o);
  if (RefusedFolder(game)) return kExitUsage;
  RunCapture capture(game, Capture(a, o));
  std::string err;
  if (!game.Load(&err)) {
    std::fprintf(stderr, "morvane: cannot load the game: %s\n", err.c_str());
    return kExitFailed;
  }
  if (a.bot && a.rounds > 0) {
    // Whole rounds through the real flow; one JSON line per round.
    RoundDriver driver(game.scene());
    // Flushed line by line, because stdout into a pipe or file is buffered and a reader would
    // otherwise get the rounds late.
    driver.onRound = [](const RoundReport& r) {
      std::printf("%s\n", r.ToJson().c_str());
      std::fflush(stdout);
    };
    // a.frames plays no part here; stuck() is the way out when a round never ends. The driver's
    // two calls must enclose the frame, and the capture comes last.
    while (driver.roundsDone() < a.rounds && !driver.stuck()) {
      driver.BeforeFrame();
      game.Frame();
      driver.AfterFrame();
      capture.AfterFrame();
    }
    if (driver.stuck()) {
      std::fprintf(stderr, "morvane: a round did not finish\n");
      return Finish(game, a, kExitFailed);
    }
    if (!capture.Finish()) return Finish(game, a, kExitFailed);
    return Finish(game, a, kExitOk);
  }
  std::unique_ptr<RoundDriver> driver;
  // Without the bot the driver stays null and the loop runs bare frames. A bot with no round count
  // also lands here and plays for a.frames frames.
  if (a.bot) driver = std::make_unique<RoundDriver>(game.scene());
  for (long f = 0; f < a.frames; ++f) {
    if (driver) driver->BeforeFrame();
    game.Frame();
    if (driver) driver->AfterFrame();
    capture.AfterFrame();
  }
  auto* gm = _2_GameManager::Instance;
  std::printf("state=%s frame=%ld\n", gm ? EnumName(gm->_gameState()).c_str() : "None", a.frames);
  // A capture that cannot be finished fails the run, yet the progress is still saved.
  if (!capture.Finish()) return Finish(game, a, kExitFailed);
  return Finish(game, a, kExitOk);
}

#ifdef MORVANE_HAS_WINDOW
// Plays in a window, either for a fixed number of frames ending in a screenshot or until the
// window closes. kExitNoWindow is returned only when the window did not open, which main takes as
// leave to try headless.
int RunWindow(const CommandLine& a) {
  using namespace morvane;
  WindowOptions wo;
  wo.width = a.windowWidth;
  wo.height = a.windowHeight;
  wo.fixedStep = !a.screenshot.empty();
  Window window;
  std::string err;
  // The window is opened before the session is built, so on failure no session of this function
  // has taken the data folder when RunHeadless makes its own.
  if (!window.Open(wo, &err)) {
    std::fprintf(stderr, "morvane: no window (%s)\n", err.c_str());
    return kExitNoWindow;
  }
  GameOptions o;
  o.seed = a.seed;
  o.dataDir = a.dataDir;
  o.devKeys = a.devKeys;
  o.hostSettings = a.host;
  o.desktopHost = true;
  GameSession game(o);
  if (RefusedFolder(game)) return kExitUsage;
  // With any other host the cast gives null and no handler is set. The handler keeps a reference
  // to window, which is declared before game and so is destroyed after it.
  if (auto* desktop = dynamic_cast<DesktopHost*>(game.host()))
    desktop->SetVibrateHandler([&window](int ms) { window.Rumble(ms); });
  window.Attach(game.scene());
  RunCapture capture(game, Capture(a, o));
  if (!game.Load(&err)) {
    std::fprintf(stderr, "morvane: cannot load the game: %s\n", err.c_str());
    return kExitFailed;
  }
  std::unique_ptr<RoundDriver> driver;
  if (a.bot) driver = std::make_unique<RoundDriver>(game.scene());
  if (!a.screenshot.empty()) {
    for (long f = 0; f < a.frames; ++f) {
      if (driver) driver->BeforeFrame();
      // The request must come before the frame it is meant for: with 120 frames it is made at f =
      // 119, ahead of the last RunFrame.
      if (f + 1 == a.frames) window.CaptureNextFrame();
      window.RunFrame();
      if (driver) driver->AfterFrame();
      capture.AfterFrame();
    }
    TextureRef shot = window.lastCapture();
    // The length test guards the subtractions: for the four letters "shot", size() - 5 would wrap
    // round to npos, the very value rfind gives when nothing is found, and the name would pass for
    // a JPEG. Names without either ending are written as PNG.
    bool jpeg = a.screenshot.size() > 4 && (a.screenshot.rfind(".jpg") == a.screenshot.size() - 4 ||
                                            a.screenshot.rfind(".jpeg") == a.screenshot.size() - 5);
    // The null test comes first, since both savers are given *shot. With a.frames at 0 no frame
    // was captured and this branch reports the failure.
    if (!shot || !(jpeg ? SaveTextureJPEG(a.screenshot, *shot, 90) : SaveTexturePNG(a.screenshot, *shot))) {
      std::fprintf(stderr, "morvane: screenshot failed\n");
      return Finish(game, a, kExitFailed);
    }
    std::printf("screenshot=%s frames=%ld\n", a.screenshot.c_str(), a.frames);
    return Finish(game, a, kExitOk);
  }
  for (;;) {
    if (driver) driver->BeforeFrame();
    const bool open = window.RunFrame();  // the closing frame ran too: it is recorded and traced
    if (driver) driver->AfterFrame();
    capture.AfterFrame();
    if (!open) break;
  }
  if (!capture.Finish()) return Finish(game, a, kExitFailed);
  return Finish(game, a, kExitOk);
}
#endif

}  // namespace

// Settles the requests that need no game of their own first (bad arguments, help, a replay, the
// window question), then picks window or headless. The data folder is filled in before either run,
// so both use the same default.
int main(int argc, char** argv) {
  using namespace morvane;
  CommandLine a;
  std::string err;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), a, err)) {
    std::fprintf(stderr, "morvane: %s (see --help)\n", err.c_str());
    return kExitUsage;
  }
  if (a.help) {
    std::fputs(CommandLineHelp().c_str(), stdout);
    return kExitOk;
  }
  // The player's own folder, for the window and headless alike; tests and scripts pass theirs.
  if (a.dataDir.empty()) a.dataDir = Paths::DefaultDataDir();
  // A replay ends here, before a window is considered; its result is the exit status.
  if (!a.replay.empty()) return ReplayRecordingFile(a.replay, static_cast<int>(a.trace));
#ifdef MORVANE_HAS_WINDOW
  // Answers by exit status alone whether this build has a window backend, without opening one; the
  // build without it returns kExitFailed for the same question.
  if (a.hasWindow) return kExitOk;
  if (!a.headless) {
    int rc = RunWindow(a);
    // Any other status is the outcome of a run that did get its window, failures included, and
    // must not start a second run.
    if (rc != kExitNoWindow) return rc;
    // Headless runs draw nothing, so a requested screenshot cannot be made there and the run fails
    // instead of falling back.
    if (!a.screenshot.empty()) return kExitFailed;
    std::fprintf(stderr, "morvane: running headless instead\n");
  }
#else
  if (a.hasWindow) return kExitFailed;
  if (!a.screenshot.empty()) {
    std::fprintf(stderr, "morvane: this build has no window backend for --screenshot\n");
    return kExitFailed;
  }
#endif
  // Reached when headless was asked for, when no window could be opened, or in a build without a
  // window backend.
  return RunHeadless(a);
}
