// The browser's platform layer, beside the desktop's SDL window: a WebGL 2 context on the page's
// canvas with the GL renderer on its GLSL ES 3.00 path, touch and mouse from emscripten's html5
// events, OpenAL sound (emscripten's, on Web Audio, resumed by the first touch), the shipped fonts,
// and the page's visibility. The browser calls RunFrame() once per animation frame; nothing loops.
#pragma once

#include <memory>
#include <string>

#include "engine/web/TouchRouter.h"

namespace morvane {

class Scene;
class GlRenderBackend;
class OpenAlAudioBackend;
class FontLibrary;
class UiOverlay;
class PageTextField;

struct WebPlatformOptions {
  /// The canvas's pixel size pinned (both > 0), e.g. 540x960 to play as the desktop's window;
  /// else the canvas's CSS size times the device pixel ratio.
  int width = 0, height = 0;
  /// The device pixel ratio used at most (a phone's 3 costs nine times the pixels of 1).
  float maxPixelRatio = 2;
  /// Every frame advances 1/60 s whatever the clock says (traces, tests).
  bool fixedStep = false;
  /// Game seconds per second of the page's clock.
  float speed = 1;
  bool audio = true;
  /// What the scene is told of the largest texture (0: what WebGL says).
  int maxTextureSize = 0;
};

class WebPlatform {
 public:
  WebPlatform();
  ~WebPlatform();
  WebPlatform(const WebPlatform&) = delete;
  WebPlatform& operator=(const WebPlatform&) = delete;

  /// The WebGL 2 context on "#canvas", the renderer, the fonts, the sound and the page's events.
  bool Open(const WebPlatformOptions& options, std::string* error);
  void Attach(Scene& scene);
  /// One animation frame: canvas size, the scene's frame (input, logic, render), sound.
  void RunFrame();
  /// The page was hidden (pause, let go of fingers) or shown again.
  void SetHidden(bool hidden);

  int width() const { return pixW_; }
  int height() const { return pixH_; }
  /// The canvas as laid out on the page, in CSS pixels.
  double cssWidth() const { return cssW_; }
  double cssHeight() const { return cssH_; }
  /// Milliseconds since navigation at the end of the first frame drawn (negative until then).
  double firstFrameMs() const { return firstFrameMs_; }
  /// How long the last frame's work took, in milliseconds, and how much of it was drawing.
  double lastFrameWorkMs() const { return lastWorkMs_; }
  double lastRenderMs() const;
  const std::string& glDescription() const { return glInfo_; }

  // The html5 callbacks' way in.
  Scene* scene() const { return scene_; }
  TouchRouter& touches() { return touches_; }
  void UpdateCanvasSize();

 private:
  WebPlatformOptions options_;
  intptr_t context_ = 0;
  std::string glInfo_;
  std::unique_ptr<GlRenderBackend> renderer_;
  class TimedRenderer;
  std::unique_ptr<TimedRenderer> timed_;
  std::unique_ptr<OpenAlAudioBackend> audio_;
  std::unique_ptr<FontLibrary> fonts_;
  std::unique_ptr<UiOverlay> overlay_;
  std::unique_ptr<PageTextField> field_;
  Scene* scene_ = nullptr;
  TouchRouter touches_;
  int pixW_ = 0, pixH_ = 0;
  double cssW_ = 0, cssH_ = 0;
  double lastNow_ = 0;
  double firstFrameMs_ = -1;
  double lastWorkMs_ = 0;
  bool hidden_ = false;
};

}  // namespace morvane
