/*
 * Runs a scene in an SDL window with an OpenGL context. Open builds the window, context, renderer,
 * fonts and sound, Attach connects a scene to them, and RunFrame, called in a loop until it
 * returns false, pumps events, advances the scene and presents the picture. HandleEvent turns
 * SDL's keys, mouse, fingers and controllers into calls on the attached scene's Input; with no
 * scene the frame is cleared to black. Close detaches the scene and takes the rest down, and does
 * nothing on a window that is not open.
 */
#include "engine/window/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/openal/OpenAlAudioBackend.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gl/FontLibrary.h"
#include "engine/render/gl/FreeTypeFontMetrics.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/render/gl/UiOverlay.h"

namespace morvane {

struct Window::Overlay {
  explicit Overlay(FontLibrary& f) : ui(f) {}
  UiOverlay ui;
};

namespace {
SDL_Window* Sdl(void* w) {
  return static_cast<SDL_Window*>(w);
}

// A stick axis in [-1, 1] with a dead zone around the rest position.
float Axis(Sint16 raw) {
  float v = raw / 32767.0f;
  constexpr float kDead = 0.2f;
  if (std::fabs(v) < kDead) return 0;
  // Rescaled so that the value climbs from 0 at the dead zone's edge instead of jumping to 0.2: a
  // half tilt of 0.5 gives (0.5 - 0.2) / 0.8 = 0.375.
  return Clamp((std::fabs(v) - kDead) / (1 - kDead), 0, 1) * (v < 0 ? -1.0f : 1.0f);
}

// Taken while the program's libraries load, before main: the fallback origin of ProcessAgeMs.
const auto g_loadedAt = std::chrono::steady_clock::now();

bool EndsWith(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i]) return false;
  return true;
}
}  // namespace

// Milliseconds since the process started, including the loading before main. Whatever fails on the
// Linux route, be it an unreadable file, a short line or a clock behind the start time, drops
// through to the time since g_loadedAt, which is later than the real start and so reads lower.
double Window::ProcessAgeMs() {
#if defined(__linux__)
  // The process's start in clock ticks since boot (field 22 of /proc/self/stat, after the
  // parenthesised name), against the boot clock.
  std::ifstream f("/proc/self/stat");
  std::string stat;
  std::getline(f, stat);
  // The name may itself hold spaces and parentheses, so the last ')' is the one that ends it.
  const size_t close = stat.rfind(')');
  timespec now{};
  if (close != std::string::npos && clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
    // Two past the parenthesis is field 3. Each turn moves p behind the next space, so 19 turns
    // reach field 22; if the spaces run out early, p is null and the fallback is used.
    const char* p = stat.c_str() + close + 2;
    for (int field = 3; field < 22 && *p; ++field) {
      p = std::strchr(p, ' ');
      if (!p) break;
      ++p;
    }
    const long ticks = sysconf(_SC_CLK_TCK);
    if (p && *p && ticks > 0) {
      const double startMs = std::strtod(p, nullptr) * 1000.0 / static_cast<double>(ticks);
      const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
      if (nowMs >= startMs) return nowMs - startMs;
    }
  }
#endif
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - g_loadedAt).count();
}

Window::Window() = default;

Window::~Window() {
  Close();
}

bool Window::ParseSize(const std::string& text, int& w, int& h) {
  int a = 0, b = 0;
  char x = 0, extra = 0;
  // Exactly three conversions must succeed: "1280x720" gives 3, "1280x" gives 2, and "1280x720p"
  // gives 4 because extra picks up the leftover. w and h are written only once everything has
  // passed.
  if (std::sscanf(text.c_str(), "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
  if (a < 1 || b < 1 || a > 16384 || b > 16384) return false;
  w = a;
  h = b;
  return true;
}

Key Window::KeyFromSdl(int k) {
  // SDL numbers a to z, 0 to 9 and F1 to F12 in unbroken runs, so the distance from the first one
  // carries over; Key has to keep the same runs in the same order. SDLK_d is 3 past SDLK_a and
  // gives Key::A + 3.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_EQUALS:
      return Key::Equals;
    case SDLK_MINUS:
      return Key::Minus;
    case SDLK_KP_PLUS:
      return Key::Equals;
    case SDLK_KP_MINUS:
      return Key::Minus;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_AC_BACK:
      return Key::Escape;  // a phone's back button
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_RETURN:
      return Key::Return;
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_UP:
      return Key::Up;
    case SDLK_DOWN:
      return Key::Down;
    default:
      return Key::None;
  }
}

bool Window::Open(const WindowOptions& o, std::string* error) {
  // A second Open keeps the running window and ignores the new options.
  if (window_) return true;
  options_ = o;
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive once, as touches
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL: ") + SDL_GetError();
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | (o.resizable ? SDL_WINDOW_RESIZABLE : 0);
  // Desktop GL 3.3 core first; GLES 3.0 where that is what the platform has.
  struct Attempt {
    int profile, major, minor;
    bool es;
  } attempts[] = {{SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false}, {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true}};
  for (const Attempt& a : attempts) {
    if (o.gles && !a.es) continue;
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, a.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, a.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, a.minor);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // SDL applies the GL attributes when the window is made, so each attempt needs a new window
    // and one without a context is destroyed below.
    window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                               o.height, flags);
    if (!window_) break;
    context_ = SDL_GL_CreateContext(Sdl(window_));
    if (context_) {
      es_ = a.es;
      break;
    }
    SDL_DestroyWindow(Sdl(window_));
    window_ = nullptr;
  }
  if (!window_ || !context_) {
    if (error) *error = std::string("no GL 3.3 or GLES 3.0 context: ") + SDL_GetError();
    if (window_) SDL_DestroyWindow(Sdl(window_));
    window_ = nullptr;
    SDL_Quit();
    return false;
  }
  SDL_GL_MakeCurrent(Sdl(window_), context_);
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  const int version = epoxy_gl_version();
  glInfo_ = Log::Format("%d.%d %s, %s", version / 10, version % 10, es_ ? "es" : "core",
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  renderer_ = std::make_unique<GlRenderBackend>();
  std::string err;
  if (!renderer_->Init(es_, &err)) {
    if (error) *error = err;
    Close();
    return false;
  }
  fonts_ = std::make_unique<FontLibrary>();
  if (fonts_->Init(&err))
    FontMetrics::Set(std::make_shared<FreeTypeFontMetrics>(*fonts_));
  else
    Log::Warning("fonts: " + err + "; texts are laid out with approximate metrics and not drawn");
  overlay_ = std::make_unique<Overlay>(*fonts_);
  if (o.audio) {
    audio_ = std::make_unique<OpenAlAudioBackend>();
    if (!audio_->Open("", &err)) {
      Log::Info("audio: " + err + "; running silent");
      audio_.reset();
    }
  }
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i)) SDL_GameControllerOpen(i);
  SDL_StartTextInput();
  UpdateScreenSize();
  lastCounter_ = SDL_GetPerformanceCounter();
  quit_ = false;
  Log::Info("window: " + glInfo_);
  return true;
}

// The order carries the dependencies: the scene is detached while overlay_ and the backends still
// exist, the font metrics go before the library they were built on, and the renderer shuts down
// with its context current, before that context is deleted. With window_ null at the end, another
// call, such as the destructor's, returns at once.
void Window::Close() {
  if (!window_) return;
  Detach();
  FontMetrics::Set(nullptr);
  overlay_.reset();
  fonts_.reset();
  audio_.reset();
  if (renderer_) {
    SDL_GL_MakeCurrent(Sdl(window_), context_);
    renderer_->Shutdown();
    renderer_.reset();
  }
  if (context_) SDL_GL_DeleteContext(context_);
  context_ = nullptr;
  SDL_DestroyWindow(Sdl(window_));
  window_ = nullptr;
  SDL_StopTextInput();
  SDL_Quit();
}

void Window::Attach(Scene& scene) {
  // One window serves one scene, so an earlier one must let go of the backends first. A successful
  // Open has to come before, as renderer_ and overlay_ are used unchecked.
  Detach();
  scene_ = &scene;
  UpdateScreenSize();
  scene.input().SetHasKeyboard(true);
  GLint maxTex = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTex);
  if (maxTex > 0) scene.screen().maxTextureSize = maxTex;
  scene.System<RenderSystem>().SetBackend(renderer_.get());
  if (audio_) scene.System<AudioSystem>().SetBackend(audio_.get());
  overlay_->ui.Attach(scene);
}

void Window::Detach() {
  if (!scene_) return;
  overlay_->ui.Detach(*scene_);
  // Only this window's own backends are taken away; if the scene has been given another since, or
  // has no such system, it is left as it is.
  if (auto* rs = scene_->FindSystem<RenderSystem>(); rs && &rs->backend() == renderer_.get())
    rs->SetBackend(nullptr);
  if (auto* as = scene_->FindSystem<AudioSystem>(); as && as->backend() == audio_.get())
    as->SetBackend(nullptr);
  scene_ = nullptr;
}

void Window::UpdateScreenSize() {
  if (!window_) return;
  SDL_GL_GetDrawableSize(Sdl(window_), &drawW_, &drawH_);
  SDL_GetWindowSize(Sdl(window_), &winW_, &winH_);
  // A zero drawable size is not passed on; the scene keeps its last one.
  if (scene_ && drawW_ > 0 && drawH_ > 0) {
    scene_->screen().width = drawW_;
    scene_->screen().height = drawH_;
  }
}

void Window::ToggleFullscreen() {
  if (!window_) return;
  bool full = (SDL_GetWindowFlags(Sdl(window_)) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(Sdl(window_), full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  UpdateScreenSize();
}

void Window::HandleEvent(const void* p) {
  const SDL_Event& e = *static_cast<const SDL_Event*>(p);
  Input* in = scene_ ? &scene_->input() : nullptr;
  // Window points to drawable pixels, origin bottom-left.
  auto toScreen = [this](int x, int y) {
    float sx = winW_ > 0 ? static_cast<float>(drawW_) / winW_ : 1.0f;
    float sy = winH_ > 0 ? static_cast<float>(drawH_) / winH_ : 1.0f;
    // In an 800x600 window drawn at 1600x1200, the point (100, 50) becomes (200, 1100).
    return Vec2{x * sx, (winH_ - y) * sy};
  };
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && scene_) scene_->SetPaused(true);
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && scene_) scene_->SetPaused(false);
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        UpdateScreenSize();
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_F11) ToggleFullscreen();
      if (in)
        if (Key k = KeyFromSdl(e.key.keysym.sym); k != Key::None) in->InjectKeyDown(k);
      break;
    case SDL_KEYUP:
      if (in)
        if (Key k = KeyFromSdl(e.key.keysym.sym); k != Key::None) in->InjectKeyUp(k);
      break;
    case SDL_TEXTINPUT:
      if (in) in->InjectText(e.text.text);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!in || e.button.which == SDL_TOUCH_MOUSEID) break;
      int button = e.button.button == SDL_BUTTON_LEFT    ? Input::kPrimary
                   : e.button.button == SDL_BUTTON_RIGHT ? Input::kSecondary
                                                         : -1;
      if (button < 0) break;
      Vec2 pos = toScreen(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN)
        in->InjectPointerDown(button, pos);
      else
        in->InjectPointerUp(button, pos);
      break;
    }
    case SDL_MOUSEMOTION:
      if (in && e.motion.which != SDL_TOUCH_MOUSEID && primaryFinger_ < 0)
        in->InjectPointerMove(toScreen(e.motion.x, e.motion.y));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (!in) break;
      // Finger positions are fractions of the window from its top-left, so y is flipped: 0.25 down
      // a drawable 1200 pixels high is 900 from the bottom.
      Vec2 pos{e.tfinger.x * drawW_, (1.0f - e.tfinger.y) * drawH_};
      const auto id = static_cast<int64_t>(e.tfinger.fingerId);
      // The first finger down is the pointer until it lifts; other fingers are ignored.
      if (e.type == SDL_FINGERDOWN && primaryFinger_ < 0) {
        primaryFinger_ = id;
        in->InjectPointerDown(Input::kPrimary, pos);
      } else if (id == primaryFinger_) {
        if (e.type == SDL_FINGERMOTION) {
          in->InjectPointerMove(pos);
        } else if (e.type == SDL_FINGERUP) {
          in->InjectPointerUp(Input::kPrimary, pos);
          // Another finger still on the glass does not take over; the next one to go down does.
          primaryFinger_ = -1;
        }
      }
      break;
    }
    case SDL_CONTROLLERDEVICEADDED:
      // Here which is a device index, as SDL_GameControllerOpen wants; in the removed event below
      // it is an instance id.
      SDL_GameControllerOpen(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      if (SDL_GameController* c = SDL_GameControllerFromInstanceID(e.cdevice.which))
        SDL_GameControllerClose(c);
      // A controller pulled out with its stick pushed may send no return to centre, so the
      // direction is reset by hand, whichever controller went.
      stick_ = dpad_ = {};
      if (in) in->InjectStick({});
      break;
    case SDL_CONTROLLERAXISMOTION:
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) stick_.x = Axis(e.caxis.value);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
        stick_.y = -Axis(e.caxis.value);  // SDL's y grows downward
      if (in) in->InjectStick(dpad_.SqrMagnitude() > 0 ? dpad_ : stick_);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      float v = e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f;
      switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
          dpad_.x = -v;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
          dpad_.x = v;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
          dpad_.y = v;
          break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
          dpad_.y = -v;
          break;
        case SDL_CONTROLLER_BUTTON_START:
        case SDL_CONTROLLER_BUTTON_BACK:
          if (in) {
            if (v > 0)
              in->InjectKeyDown(Key::Escape);
            else
              in->InjectKeyUp(Key::Escape);
          }
          break;
        default:
          break;
      }
      // A held d-pad wins over the stick. Left and up together are (-1, 1), scaled to length 1 as
      // about (-0.71, 0.71); once released, dpad_ is zero and the stick counts again.
      if (in) in->InjectStick(dpad_.SqrMagnitude() > 0 ? dpad_.Normalized() : stick_);
      break;
    }
    default:
      break;
  }
}

void Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(&e);
}

bool Window::RunFrame() {
  if (!window_) return false;
  const uint64_t start = SDL_GetPerformanceCounter();
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  PumpEvents();
  UpdateScreenSize();
  float dt = options_.fixedStep ? 1.0f / 60.0f : static_cast<float>((start - lastCounter_) / freq);
  lastCounter_ = start;
  if (dt <= 0) dt = 1.0f / 60.0f;
  SDL_GL_MakeCurrent(Sdl(window_), context_);
  if (scene_) {
    scene_->Frame(dt);
    if (audio_) {
      if (Camera* cam = scene_->System<RenderSystem>().MainCamera())
        audio_->SetListener(cam->node()->position(), cam->node()->rotation());
      audio_->Tick();
    }
  } else {
    // An earlier frame's held-back swap has to go out before the clear, or the black would be
    // drawn over its picture.
    renderer_->SwapPending();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, drawW_, drawH_);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const bool captured = captureNext_;
  if (captureNext_) {
    captureNext_ = false;
    // Read before the swap, after which the back buffer's contents are undefined.
    lastCapture_ = renderer_->ReadScreen(drawW_, drawH_);
  }
  // The renderer may hold the swap back until the next frame first draws (see DeferSwap); not the
  // first frame's, whose presenting is logged, nor one read back.
  SDL_Window* w = Sdl(window_);
  // DeferSwap is reached only when the three tests before it are false, and a true result means
  // the renderer has taken the swap over. Otherwise any older swap goes out first, which keeps the
  // frames in order.
  if (!scene_ || firstFrameMs_ < 0 || captured || !renderer_->DeferSwap([w] { SDL_GL_SwapWindow(w); })) {
    renderer_->SwapPending();
    SDL_GL_SwapWindow(w);
  }
  if (scene_ && firstFrameMs_ < 0) {
    firstFrameMs_ = ProcessAgeMs();
    Log::Info(Log::Format("first frame presented after %.0f ms", firstFrameMs_));
  }
  if (options_.frameCap > 0) {
    // The swap may not wait (no vsync under a virtual display): keep to the cap ourselves.
    const double spent = (SDL_GetPerformanceCounter() - start) / freq;
    // At a cap of 60 the budget is 16.67 ms; a frame that took 10 waits 6, since the fraction of a
    // millisecond is cut off.
    const double budget = 1.0 / options_.frameCap;
    if (spent < budget) SDL_Delay(static_cast<Uint32>((budget - spent) * 1000.0));
  }
  return !quit_;
}

bool Window::RunScreenshot(int frames, const std::string& path, std::string* error) {
  if (!window_) {
    if (error) *error = "no window";
    return false;
  }
  // At least one frame runs, even for 0 or a negative count, and only the last is read back; the
  // ones before it move the scene on. A quit event does not cut the run short, as RunFrame's
  // result is not looked at.
  frames = std::max(1, frames);
  for (int i = 0; i < frames; ++i) {
    if (i == frames - 1) CaptureNextFrame();
    RunFrame();
  }
  if (!lastCapture_) {
    if (error) *error = "nothing was drawn";
    return false;
  }
  const bool jpeg = EndsWith(path, ".jpg") || EndsWith(path, ".jpeg");
  const bool ok = jpeg ? SaveTextureJPEG(path, *lastCapture_) : SaveTexturePNG(path, *lastCapture_);
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

void Window::Rumble(int ms) {
  // A negative length would turn into a huge one in the cast to Uint32.
  if (ms <= 0) return;
  // Every open controller rumbles, the low-frequency motor at about three eighths of full strength
  // and the high-frequency one at five eighths. The loop counts places in the device list, so each
  // is turned into an instance id first; a controller that is not open gives null and is passed
  // over.
  for (int i = 0; i < SDL_NumJoysticks(); ++i)
    if (SDL_IsGameController(i))
      if (SDL_GameController* c = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(i)))
        SDL_GameControllerRumble(c, 0x6000, 0xA000, static_cast<Uint32>(ms));
}

}  // namespace morvane
