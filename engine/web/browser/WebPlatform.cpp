/*
 * Runs a scene inside a browser page, from the graphics context to the clock. Open must succeed
 * before Attach, which hands the scene its render, audio and overlay backends; after that each
 * RunFrame sizes the canvas, advances the scene, feeds the sound and places the page's text field.
 * Input arrives between frames through the html5 callbacks, which get the platform back from their
 * user pointer and pass pointers to the TouchRouter and keys to the scene's Input. The scene is
 * borrowed, and the destructor still reaches into it, so it has to outlive the platform.
 */
#include "engine/web/browser/WebPlatform.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/Audio.h"
#include "engine/audio/openal/OpenAlAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/FontLibrary.h"
#include "engine/render/gl/FreeTypeFontMetrics.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/render/gl/UiOverlay.h"
#include "engine/web/browser/PageTextField.h"

namespace morvane {

namespace {

constexpr const char* kCanvas = "#canvas";

// The JavaScript of the EM_JS blocks is not C++: clang-format would split its operators.
// clang-format off
// A text field of the page has the keyboard: its keys are the field's, not the game's.
EM_JS(int, mv_page_field_focused, (), {
  var a = document.activeElement;
  return a && (a.tagName === 'INPUT' || a.tagName === 'TEXTAREA') ? 1 : 0;
});

EM_JS(void, mv_page_problem, (const char* what), {
  if (Module['morvaneFailed']) Module['morvaneFailed'](UTF8ToString(what));
});

EM_JS(void, mv_first_frame, (double ms), {
  Module['morvaneFirstFrameMs'] = ms;
  if (Module['onMorvaneFirstFrame']) Module['onMorvaneFirstFrame'](ms);
});
// clang-format on

Key KeyFromDom(const char* key) {
  if (!key || !*key) return Key::None;
  if (!key[1]) {
    const char c = key[0];
    // Both cases give the same key, so a letter pressed with Shift and let go without it still
    // releases what it pressed: "D" and "d" are both Key::A + 3.
    if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Alpha0) + (c - '0'));
    if (c == '=' || c == '+') return Key::Equals;
    if (c == '-') return Key::Minus;
    if (c == ' ') return Key::Space;
    return Key::None;
  }
  // A lone "F" was taken as a letter above. "F10" passes on its first digit and atoi reads the
  // whole 10, giving Key::F1 + 9; "F13" fails the range and ends as None.
  if (key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    const int n = std::atoi(key + 1);
    if (n >= 1 && n <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
  }
  struct Named {
    const char* name;
    Key key;
  };
  static const Named kNamed[] = {{"Escape", Key::Escape},       {"Enter", Key::Return},
                                 {"Backspace", Key::Backspace}, {"Tab", Key::Tab},
                                 {"ArrowLeft", Key::Left},      {"ArrowRight", Key::Right},
                                 {"ArrowUp", Key::Up},          {"ArrowDown", Key::Down},
                                 {"GoBack", Key::Escape},       {"BrowserBack", Key::Escape}};
  for (const Named& n : kNamed)
    if (std::strcmp(key, n.name) == 0) return n.key;
  return Key::None;
}

}  // namespace

// The GL backend with a stopwatch around each frame's drawing: how much of a frame's work is the
// GL calls (through WebGL), and how much the game.
class WebPlatform::TimedRenderer : public RenderBackend {
 public:
  explicit TimedRenderer(GlRenderBackend& gl) : gl_(gl) {}
  const char* Name() const override { return gl_.Name(); }
  void BeginFrame(const FrameInfo& frame) override {
    const double t = emscripten_get_now();
    gl_.BeginFrame(frame);
    spent_ = emscripten_get_now() - t;
  }
  void DrawCamera(const FrameInfo& frame, const CameraView& view) override {
    const double t = emscripten_get_now();
    gl_.DrawCamera(frame, view);
    spent_ += emscripten_get_now() - t;
  }
  void DrawOverlay(const FrameInfo& frame, const UiDrawList& ui) override {
    const double t = emscripten_get_now();
    gl_.DrawOverlay(frame, ui);
    spent_ += emscripten_get_now() - t;
  }
  void EndFrame() override {
    const double t = emscripten_get_now();
    gl_.EndFrame();
    spent_ += emscripten_get_now() - t;
    stats_ = gl_.stats();
    // Published only when the frame is complete, so a reader does not get half a sum. With 1 ms in
    // BeginFrame, 4 in DrawCamera, 2 in DrawOverlay and 1 in EndFrame it becomes 8.
    lastMs = spent_;
  }
  TextureRef CaptureScreenshot(const FrameInfo& frame, const std::vector<const CameraView*>& views,
                               const UiDrawList* ui, int width, int height) override {
    return gl_.CaptureScreenshot(frame, views, ui, width, height);
  }
  double lastMs = 0;

 private:
  GlRenderBackend& gl_;
  double spent_ = 0;
};

namespace {

WebPlatform* Self(void* user) {
  return static_cast<WebPlatform*>(user);
}

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
  WebPlatform* p = Self(user);
  if (!p->scene()) return EM_TRUE;
  Input& in = p->scene()->input();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    // The list also holds fingers that did not change; without this check a second finger going
    // down would start the first one again.
    if (!t.isChanged) continue;
    const auto x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
    switch (type) {
      case EMSCRIPTEN_EVENT_TOUCHSTART:
        p->touches().TouchStart(in, t.identifier, x, y);
        break;
      case EMSCRIPTEN_EVENT_TOUCHMOVE:
        p->touches().TouchMove(in, t.identifier, x, y);
        break;
      default:
        p->touches().TouchEnd(in, t.identifier, x, y);
        break;
    }
  }
  return EM_TRUE;  // no page scroll, zoom or emulated mouse events
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
  WebPlatform* p = Self(user);
  if (!p->scene()) return EM_FALSE;
  Input& in = p->scene()->input();
  const auto x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
  switch (type) {
    case EMSCRIPTEN_EVENT_MOUSEDOWN:
      p->touches().MouseDown(in, e->button, x, y);
      break;
    case EMSCRIPTEN_EVENT_MOUSEUP:
      p->touches().MouseUp(in, e->button, x, y);
      break;
    default:
      p->touches().MouseMove(in, x, y);
      break;
  }
  return type == EMSCRIPTEN_EVENT_MOUSEDOWN ? EM_TRUE : EM_FALSE;
}

// A release over the canvas bubbles up to the document, so this also runs after OnMouse has
// handled the same button. Only the button is passed on, not the position.
EM_BOOL OnDocumentMouseUp(int, const EmscriptenMouseEvent* e, void* user) {
  WebPlatform* p = Self(user);
  if (p->scene()) p->touches().MouseUpWhereLastSeen(p->scene()->input(), e->button);
  return EM_FALSE;
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
  WebPlatform* p = Self(user);
  if (!p->scene() || e->repeat || mv_page_field_focused()) return EM_FALSE;
  const Key k = KeyFromDom(e->key);
  if (k == Key::None) return EM_FALSE;
  if (type == EMSCRIPTEN_EVENT_KEYDOWN)
    p->scene()->input().InjectKeyDown(k);
  else
    p->scene()->input().InjectKeyUp(k);
  // These three have browser defaults that would disturb the game: Tab moves the focus, Space
  // scrolls, and Backspace goes back a page in some browsers. Other keys are injected but not
  // consumed, so F5 still reloads.
  return k == Key::Tab || k == Key::Backspace || k == Key::Space ? EM_TRUE : EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
  Log::Error("web: the WebGL context was lost");
  mv_page_problem(
      "The graphics were lost (the browser took them back). Reloading the page starts the game again.");
  // Leaving the event unconsumed keeps the browser's default, under which a lost context is not
  // restored; hence the message asks for a reload.
  return EM_FALSE;
}

}  // namespace

// Defaulted here rather than in the header, where the types behind the unique_ptr members are only
// declared and could not be destroyed.
WebPlatform::WebPlatform() = default;

double WebPlatform::lastRenderMs() const {
  return timed_ ? timed_->lastMs : 0;
}

// Undoes Attach, then Open. The scene must let go of the overlay and the backends first, as they
// die with this object; the font metrics are dropped while fonts_ still exists; and the renderer
// shuts down before the context its GL objects live in is destroyed. The null checks cover an Open
// that failed part way.
WebPlatform::~WebPlatform() {
  if (PageTextField::Instance == field_.get()) PageTextField::Instance = nullptr;
  if (scene_) {
    overlay_->Detach(*scene_);
    scene_->System<RenderSystem>().SetBackend(nullptr);
    if (audio_) scene_->System<AudioSystem>().SetBackend(nullptr);
  }
  FontMetrics::Set(nullptr);
  if (renderer_) renderer_->Shutdown();
  if (context_) emscripten_webgl_destroy_context(context_);
}

// The context and the renderer are required and fail the call; fonts and sound are not, and the
// game runs on without them after a log line. A null error is allowed.
bool WebPlatform::Open(const WebPlatformOptions& o, std::string* error) {
  options_ = o;
  EmscriptenWebGLContextAttributes attr;
  emscripten_webgl_init_context_attributes(&attr);
  attr.majorVersion = 2;
  attr.minorVersion = 0;
  attr.alpha = EM_FALSE;
  attr.depth = EM_TRUE;
  attr.stencil = EM_FALSE;
  attr.antialias = EM_FALSE;
  attr.premultipliedAlpha = EM_FALSE;
  attr.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  context_ = emscripten_webgl_create_context(kCanvas, &attr);
  if (context_ <= 0) {
    // A failure comes back as zero or a negative code; zero is kept so that the destructor has
    // nothing to destroy.
    context_ = 0;
    if (error) *error = "this browser gives the page no WebGL 2";
    return false;
  }
  emscripten_webgl_make_context_current(context_);
  glInfo_ = std::string(reinterpret_cast<const char*>(glGetString(GL_VERSION))) + ", " +
            reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  renderer_ = std::make_unique<GlRenderBackend>();
  std::string err;
  if (!renderer_->Init(true, &err)) {
    if (error) *error = err;
    return false;
  }
  fonts_ = std::make_unique<FontLibrary>();
  if (fonts_->Init(&err))
    FontMetrics::Set(std::make_shared<FreeTypeFontMetrics>(*fonts_));
  else
    Log::Warning("fonts: " + err + "; texts are laid out with approximate metrics and not drawn");
  overlay_ = std::make_unique<UiOverlay>(*fonts_);
  if (o.audio) {
    // The browser keeps the sound suspended until the player first touches the page; the context
    // resumes itself then (and the page nudges it on every tap, see web/pre.js).
    audio_ = std::make_unique<OpenAlAudioBackend>();
    if (!audio_->Open("", &err)) {
      Log::Info("audio: " + err + "; running silent");
      audio_.reset();
    }
  }
  emscripten_set_touchstart_callback(kCanvas, this, EM_FALSE, OnTouch);
  emscripten_set_touchmove_callback(kCanvas, this, EM_FALSE, OnTouch);
  emscripten_set_touchend_callback(kCanvas, this, EM_FALSE, OnTouch);
  emscripten_set_touchcancel_callback(kCanvas, this, EM_FALSE, OnTouch);
  emscripten_set_mousedown_callback(kCanvas, this, EM_FALSE, OnMouse);
  emscripten_set_mousemove_callback(kCanvas, this, EM_FALSE, OnMouse);
  // A button let go outside the canvas still ends the press (where the pointer was last seen:
  // the document's coordinates are not the canvas's).
  emscripten_set_mouseup_callback(kCanvas, this, EM_FALSE, OnMouse);
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE, OnDocumentMouseUp);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_FALSE, OnKey);
  emscripten_set_webglcontextlost_callback(kCanvas, this, EM_FALSE, OnContextLost);
  UpdateCanvasSize();
  lastNow_ = emscripten_get_now();
  Log::Info("web: " + glInfo_);
  return true;
}

void WebPlatform::UpdateCanvasSize() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
  // A canvas that is not laid out, or is hidden by the page's style, measures zero; the last good
  // sizes then stay in force.
  if (cssW <= 0 || cssH <= 0) return;
  cssW_ = cssW;
  cssH_ = cssH;
  int w = options_.width, h = options_.height;
  // Both sides must be pinned, or the pair is worked out from the page. With a CSS size of 400x700
  // and a device ratio of 3 capped at 2, the canvas becomes 800x1400.
  if (w <= 0 || h <= 0) {
    double ratio = emscripten_get_device_pixel_ratio();
    if (!(ratio > 0)) ratio = 1;
    if (options_.maxPixelRatio > 0 && ratio > options_.maxPixelRatio) ratio = options_.maxPixelRatio;
    w = static_cast<int>(std::lround(cssW * ratio));
    h = static_cast<int>(std::lround(cssH * ratio));
  }
  // Setting a canvas's size clears its drawing buffer even if the numbers are the same, so it is
  // done only on a real change.
  if (w != pixW_ || h != pixH_) {
    emscripten_set_canvas_element_size(kCanvas, w, h);
    pixW_ = w;
    pixH_ = h;
  }
  touches_.SetCanvas(static_cast<float>(cssW), static_cast<float>(cssH), pixW_, pixH_);
  if (scene_) {
    scene_->screen().width = pixW_;
    scene_->screen().height = pixH_;
  }
}

void WebPlatform::Attach(Scene& scene) {
  // Set before UpdateCanvasSize, which writes the screen size only into an attached scene.
  scene_ = &scene;
  UpdateCanvasSize();
  // Keys are there on a computer; a phone's page shows its own keyboard for the name field.
  scene.input().SetHasKeyboard(false);
  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  if (options_.maxTextureSize > 0) maxTex = options_.maxTextureSize;
  if (maxTex > 0) scene.screen().maxTextureSize = maxTex;
  timed_ = std::make_unique<TimedRenderer>(*renderer_);
  scene.System<RenderSystem>().SetBackend(timed_.get());
  if (audio_) scene.System<AudioSystem>().SetBackend(audio_.get());
  overlay_->Attach(scene);
  field_ = std::make_unique<PageTextField>(scene);
  PageTextField::Instance = field_.get();
}

void WebPlatform::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (!scene_) return;
  // The page may not hear of a finger lifted while it is hidden, so a held press would stick.
  if (hidden) touches_.ReleaseAll(scene_->input());
  scene_->SetPaused(hidden);
  // The clock went on while hidden; that time is not the game's.
  lastNow_ = emscripten_get_now();
}

// The order matters: the size comes first so that the scene draws at the current one, then the
// scene, then the sound heard from the camera as that frame left it, and last the text field,
// placed over the finished layout.
void WebPlatform::RunFrame() {
  const double start = emscripten_get_now();
  UpdateCanvasSize();
  float dt = options_.fixedStep ? 1.0f / 60.0f : static_cast<float>((start - lastNow_) / 1000.0);
  lastNow_ = start;
  if (!(dt > 0)) dt = 1.0f / 60.0f;
  // Scales the fixed step too: at speed 2 a fixed frame is 1/30 s. A speed of zero or less counts
  // as 1.
  dt *= options_.speed > 0 ? options_.speed : 1.0f;
  emscripten_webgl_make_context_current(context_);
  if (scene_) {
    scene_->Frame(dt);
    if (audio_) {
      if (Camera* cam = scene_->System<RenderSystem>().MainCamera())
        audio_->SetListener(cam->node()->position(), cam->node()->rotation());
      audio_->Tick();
    }
    field_->AfterFrame(cssW_, cssH_, pixW_, pixH_);
  }
  const double end = emscripten_get_now();
  lastWorkMs_ = end - start;
  if (scene_ && firstFrameMs_ < 0) {
    // The clock counts milliseconds from the page's navigation, so end needs no origin taken off.
    // Once this is set it is no longer negative, and the block does not run again.
    firstFrameMs_ = end;
    mv_first_frame(end);
    Log::Info(Log::Format("web: first frame drawn %.0f ms after navigation", end));
  }
}

}  // namespace morvane
