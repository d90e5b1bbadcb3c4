// The morvane page: the same game as the desktop program, driven by the browser's animation
// frames. The page's settings stand in for the command line (app/WebSettings.h); the player's
// record lives in the page's storage; a small read-only hook (morvane_state) tells the page and
// its tests what the game shows.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/WebSettings.h"
#include "core/BuildVersion.h"
#include "core/GameSession.h"
#include "core/PlayerBot.h"
#include "core/RecordedRun.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/io/Json.h"
#include "engine/io/PrefsStore.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/web/WebHost.h"
#include "engine/web/browser/BrowserServices.h"
#include "engine/web/browser/WebPlatform.h"
#include "progression/PlayerDataBase.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace {

using namespace morvane;

// The JavaScript of the EM_JS blocks is not C++: clang-format would split its operators.
// clang-format off
EM_JS(char*, mv_page_settings, (), {
  var s = JSON.stringify(Module['morvaneSettings'] || {});
  var n = lengthBytesUTF8(s) + 1;
  var p = _malloc(n);
  stringToUTF8(s, p, n);
  return p;
});

EM_JS(void, mv_page_failed, (const char* why), {
  if (Module['morvaneFailed']) Module['morvaneFailed'](UTF8ToString(why));
});

EM_JS(void, mv_page_line, (const char* line), { console.log(UTF8ToString(line)); });

EM_JS(void, mv_page_done, (), {
  Module['morvaneDone'] = true;
});
// clang-format on

struct Page {
  WebSettings settings;
  PageServices services;
  std::unique_ptr<WebHost> host;
  std::unique_ptr<GameSession> game;
  std::unique_ptr<WebPlatform> platform;
  std::unique_ptr<RunCapture> capture;
  std::unique_ptr<RoundDriver> driver;
  bool stopped = false;
  std::string stateJson;
};

Page* g_page = nullptr;

void Frame() {
  Page& p = *g_page;
  if (p.stopped) return;
  if (p.driver) p.driver->BeforeFrame();
  p.platform->RunFrame();
  if (p.driver) p.driver->AfterFrame();
  p.capture->AfterFrame();
  if (p.driver &&
      (p.driver->stuck() || (p.settings.rounds > 0 && p.driver->roundsDone() >= p.settings.rounds))) {
    if (p.driver->stuck()) mv_page_line("morvane: a round did not finish");
    p.capture->Finish();
    p.game->SaveProgress();
    p.stopped = true;
    emscripten_cancel_main_loop();
    mv_page_done();
  }
}

std::string Vec(Vec3 v) {
  return Log::Format("{\"x\":%.4f,\"y\":%.4f,\"z\":%.4f}", v.x, v.y, v.z);
}

// A control's box in CSS pixels from the canvas's top-left, as a finger would aim at it.
std::string ControlBox(Node* n, const WebPlatform& platform) {
  // Controls that are revealed grow to their full size first; until then a tap would miss.
  const bool shown = n && n->activeInHierarchy() && n->localScale().x > 0.99f && n->localScale().y > 0.99f;
  auto* rt = shown ? n->GetComponent<RectTransform>() : nullptr;
  if (!rt || platform.width() <= 0 || platform.height() <= 0) return "";
  Vec3 c[4];
  rt->GetWorldCorners(c);
  const double sx = platform.cssWidth() / platform.width(), sy = platform.cssHeight() / platform.height();
  const double x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
  const double y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
  return Log::Format("{\"x\":%.1f,\"y\":%.1f,\"w\":%.1f,\"h\":%.1f}", x0 * sx, (platform.height() - y1) * sy,
                     (x1 - x0) * sx, (y1 - y0) * sy);
}

}  // namespace

extern "C" {

/// What the game shows now, as one JSON object (read only: it changes nothing).
EMSCRIPTEN_KEEPALIVE const char* morvane_state() {
  if (!g_page || !g_page->game) return "{}";
  Page& p = *g_page;
  std::string s = "{";
  auto* gm = _2_GameManager::Instance;
  s += "\"state\":\"" + (gm ? EnumName(gm->_gameState()) : std::string("None")) + "\"";
  s += Log::Format(",\"frame\":%lld", static_cast<long long>(p.game->scene().time().frameCount()));
  s += Log::Format(",\"coins\":%lld", static_cast<long long>(PlayerDataBase::Money()));
  s += ",\"name\":\"" + JsonEscape(PlayerDataBase::PlayerName()) + "\"";
  _2_UnitController* rider =
      _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
  if (rider && rider->node()) {
    const Vec3 at = rider->node()->position();
    s += ",\"rider\":" + Vec(at);
    // Where the rider is on the page, in CSS pixels from the canvas's top-left.
    if (Camera* cam = p.game->scene().System<RenderSystem>().MainCamera()) {
      const Vec3 sp = cam->WorldToScreenPoint(at);
      s += Log::Format(",\"riderOnScreen\":{\"x\":%.1f,\"y\":%.1f,\"w\":%d,\"h\":%d}", sp.x, sp.y,
                       p.platform->width(), p.platform->height());
      // The camera's right and forward on the ground: which way a drag should take the rider.
      const Vec3 right = cam->node()->right(), forward = cam->node()->forward();
      s += Log::Format(",\"cameraRight\":{\"x\":%.4f,\"z\":%.4f},\"cameraForward\":{\"x\":%.4f,\"z\":%.4f}",
                       right.x, right.z, forward.x, forward.z);
    }
  }
  std::string controls;
  const struct {
    const char* name;
    const char* path;
  } kControls[] = {{"start", "UiRoot/MenuPanel/Start_Button"},
                   {"continue", "UiRoot/EndPanel/Relife_Case/Continue_Button"},
                   {"return", "UiRoot/EndPanel/Default_Settlement_Case/Buttons_Case/Return_Button"}};
  for (const auto& c : kControls) {
    const std::string box = ControlBox(p.game->scene().FindPath(c.path), *p.platform);
    if (!box.empty()) controls += (controls.empty() ? "\"" : ",\"") + std::string(c.name) + "\":" + box;
  }
  // The control that gets a player past the dialog on screen (the day's claim, or a close that
  // costs nothing): the one the bot presses.
  const std::string dialog = ControlBox(PlayerBot::DialogControl(), *p.platform);
  if (!dialog.empty()) controls += (controls.empty() ? "\"" : ",\"") + std::string("dialog\":") + dialog;
  s += ",\"controls\":{" + controls + "}";
  PrefsStore& prefs = p.game->prefs();
  s += std::string(",\"saved\":") + (prefs.saved() ? "true" : "false");
  s += ",\"saveError\":\"" + JsonEscape(prefs.lastError()) + "\"";
  if (Node* notice = p.game->scene().FindPath("UiRoot/BasePanel/SaveNotice_Text"))
    s += std::string(",\"saveNotice\":") + (notice->activeInHierarchy() ? "true" : "false");
  s += Log::Format(",\"canvas\":{\"w\":%d,\"h\":%d}", p.platform->width(), p.platform->height());
  s += Log::Format(",\"firstFrameMs\":%.1f,\"frameWorkMs\":%.2f,\"renderMs\":%.2f",
                   p.platform->firstFrameMs(), p.platform->lastFrameWorkMs(), p.platform->lastRenderMs());
  s += Log::Format(",\"rounds\":%d", p.driver ? p.driver->roundsDone() : -1);
  s += ",\"version\":\"" + std::string(BuildVersion()) + "\"";
  s += "}";
  p.stateJson = s;
  return p.stateJson.c_str();
}

/// The page is going away (pagehide) or was hidden: whatever is not saved yet is written now.
EMSCRIPTEN_KEEPALIVE void morvane_page_hidden() {
  if (!g_page || !g_page->game) return;
  g_page->platform->SetHidden(true);
  std::string why;
  if (!g_page->game->SaveProgress(&why)) Log::Warning("web: progress could not be saved: " + why);
}

EMSCRIPTEN_KEEPALIVE void morvane_page_shown() {
  if (g_page && g_page->platform) g_page->platform->SetHidden(false);
}

}  // extern "C"

int main() {
  g_page = new Page;  // lives as long as the page
  Page& p = *g_page;
  char* text = mv_page_settings();
  std::vector<std::string> problems;
  ReadWebSettings(text ? text : "", p.settings, problems);
  std::free(text);
  for (const std::string& problem : problems) Log::Warning("page: " + problem);

  WebPlatformOptions wo;
  wo.width = p.settings.width;
  wo.height = p.settings.height;
  wo.maxPixelRatio = static_cast<float>(p.settings.maxPixelRatio);
  wo.fixedStep = p.settings.fixedStep;
  wo.speed = static_cast<float>(p.settings.speed);
  wo.audio = p.settings.audio;
  wo.maxTextureSize = static_cast<int>(p.settings.maxTextureSize);
  p.platform = std::make_unique<WebPlatform>();
  std::string err;
  if (!p.platform->Open(wo, &err)) {
    mv_page_failed(err.c_str());
    return 0;
  }
  p.host = std::make_unique<WebHost>(p.services, p.settings.hostJson);
  GameOptions o;
  o.seed = p.settings.seed;
  o.dataDir = "/" + p.settings.dataKey;
  p.game = std::make_unique<GameSession>(o, p.host.get());
  GameSession* game = p.game.get();
  p.platform->Attach(game->scene());
  CaptureOptions c;
  c.traceEvery = static_cast<int>(p.settings.trace);
  c.seed = o.seed;
  c.bot = p.settings.bot;
  c.reportRounds = p.settings.trace > 0;
  c.print = [](const std::string& line) { mv_page_line(line.c_str()); };
  p.capture = std::make_unique<RunCapture>(*game, c);
  if (!game->Load(&err)) {
    mv_page_failed(("the game did not load: " + err).c_str());
    return 0;
  }
  if (p.settings.bot) {
    p.driver = std::make_unique<RoundDriver>(game->scene());
    p.driver->onRound = [](const RoundReport& r) { mv_page_line(r.ToJson().c_str()); };
  }
  emscripten_set_main_loop(Frame, 0, 0);
  return 0;
}
