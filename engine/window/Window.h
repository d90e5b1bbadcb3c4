// The desktop platform layer: an SDL2 window with a GL 3.3 core (or GLES 3.0) context, input
// into the scene, the GL renderer, OpenAL sound and the real font metrics. The engine never loops:
// the program calls RunFrame() once per frame for as long as it returns true.
#pragma once

#include <memory>
#include <string>

#include "engine/input/Input.h"
#include "engine/render/Texture.h"

namespace morvane {

class Scene;
class GlRenderBackend;
class OpenAlAudioBackend;
class FontLibrary;

/// How the window opens.
struct WindowOptions {
  int width = 540, height = 960;
  std::string title = "Morvane";
  bool resizable = true;
  bool vsync = true;
  /// Frames per second at most (0: as fast as the swap allows).
  int frameCap = 60;
  /// Open the sound device (a missing device is not an error: the game runs silent).
  bool audio = true;
  /// Every frame advances 1/60 s whatever the clock says (screenshots and tests).
  bool fixedStep = false;
  /// Ask for a GLES 3.0 context only (the phones' and browsers' flavour), not desktop GL.
  bool gles = false;
};

class Window {
 public:
  Window();
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Reads "WxH" (both 1..16384); false leaves w and h alone.
  static bool ParseSize(const std::string& text, int& w, int& h);
  /// The engine key for an SDL key code (Key::None when the game has no use for it).
  static Key KeyFromSdl(int sdlKeycode);

  /// Opens the window, the GL context, the renderer, the fonts and (when asked) the sound device.
  bool Open(const WindowOptions& options, std::string* error = nullptr);
  void Close();
  bool isOpen() const { return window_ != nullptr; }

  /// Connects a scene: screen size, keyboard flag, render and audio backends, interface overlay.
  void Attach(Scene& scene);
  void Detach();
  Scene* scene() const { return scene_; }

  /// One frame: events, the scene's frame (which renders), sound, swap, frame cap.
  /// False once the window has been asked to close.
  bool RunFrame();
  /// Runs frames frames and writes the last one as it was shown to path (".jpg"/".jpeg": JPEG,
  /// else PNG).
  bool RunScreenshot(int frames, const std::string& path, std::string* error = nullptr);
  /// The back buffer of the last frame RunFrame drew when CaptureNextFrame() was called before it.
  void CaptureNextFrame() { captureNext_ = true; }
  TextureRef lastCapture() const { return lastCapture_; }

  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }
  void ToggleFullscreen();
  /// Rumbles every connected game controller for ms milliseconds (a phone's vibration).
  void Rumble(int ms);
  /// Size of the drawable in pixels.
  int drawableWidth() const { return drawW_; }
  int drawableHeight() const { return drawH_; }
  bool isGles() const { return es_; }
  /// The context's version and flavour ("4.5 core", "3.2 es"), with the renderer string.
  const std::string& glDescription() const { return glInfo_; }
  /// Milliseconds from the start of the process to the first swap of an attached scene's frame
  /// (negative until then); logged once as "first frame presented after N ms".
  double firstFrameMs() const { return firstFrameMs_; }
  /// Milliseconds since the process started (since this library was loaded where the system
  /// does not tell).
  static double ProcessAgeMs();

  GlRenderBackend& renderer() { return *renderer_; }
  /// Null when no sound device opened.
  OpenAlAudioBackend* audio() { return audio_.get(); }
  FontLibrary& fonts() { return *fonts_; }

 private:
  void PumpEvents();
  void UpdateScreenSize();
  void HandleEvent(const void* sdlEvent);

  void* window_ = nullptr;   // SDL_Window
  void* context_ = nullptr;  // SDL_GLContext
  bool es_ = false;
  std::string glInfo_;
  WindowOptions options_;
  std::unique_ptr<GlRenderBackend> renderer_;
  std::unique_ptr<OpenAlAudioBackend> audio_;
  std::unique_ptr<FontLibrary> fonts_;
  struct Overlay;
  std::unique_ptr<Overlay> overlay_;
  Scene* scene_ = nullptr;
  int drawW_ = 0, drawH_ = 0, winW_ = 0, winH_ = 0;
  uint64_t lastCounter_ = 0;
  bool quit_ = false;
  bool captureNext_ = false;
  double firstFrameMs_ = -1;
  TextureRef lastCapture_;
  // The finger that acts as the primary pointer (-1: none).
  int64_t primaryFinger_ = -1;
  Vec2 stick_;
  Vec2 dpad_;
};

}  // namespace morvane
