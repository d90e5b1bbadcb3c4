// The frame, top to bottom. Each camera: its draws batched, the sun's shadow map, the clear, the
// opaque draws nearest first, the sky behind them, the transparent draws back to front. Then the
// interface over everything. The pieces live beside this file: GlResources (asset objects),
// GlPrograms and GlShaders, GlBatcher and GlGeometryPass (the draws), GlShadowPass, GlSkyPass,
// GlInterfacePass, GlCapture.
#include "engine/render/gl/GlRenderBackend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <utility>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

#include "engine/core/Log.h"
#include "engine/render/gl/GlApi.h"
#include "engine/render/gl/GlBatcher.h"
#include "engine/render/gl/GlCapture.h"
#include "engine/render/gl/GlGeometryPass.h"
#include "engine/render/gl/GlInterfacePass.h"
#include "engine/render/gl/GlPrograms.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShadowPass.h"
#include "engine/render/gl/GlSkyPass.h"
#include "engine/render/gl/GlState.h"

namespace morvane {

namespace {

// The first directional light: the one the mesh programs light with and shadows come from.
const LightInfo* SunOf(const FrameInfo& f) {
  for (const LightInfo& l : f.lights)
    if (l.type == LightType::Directional) return &l;
  return nullptr;
}

GlViewLighting LightingOf(const FrameInfo& f, const CameraView& v, const LightInfo* sun) {
  GlViewLighting l;
  l.viewProjection = v.viewProjection;
  if (sun) {
    l.sunDirection = sun->direction.Normalized();
    l.sunColor = sun->color;
  }
  l.ambient = f.ambient;
  return l;
}

// The cores this process may run on.
int UsableCores() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return static_cast<int>(std::thread::hardware_concurrency());
}

// Whether holding the swap back lets the rasteriser work beside this thread: a software
// rasteriser's swap waits for it to draw the frame on its own threads, and with cores to spare
// those threads can shade one frame while this one readies the next. On two cores they take both,
// and the next frame's work would only take turns with them.
bool SwapsGainFromBeingHeldBack() {
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  return renderer && std::strstr(renderer, "llvmpipe") && UsableCores() > 2;
}

}  // namespace

struct GlRenderBackend::Impl {
  explicit Impl(RenderStats& stats)
      : stats(stats),
        resources(screen),
        batcher(&resources),
        geometry(resources, programs, stats),
        shadow(programs, geometry),
        sky(programs, stats),
        ui(resources, programs, stats) {}

  bool Init(bool es, std::string* error);
  void Shutdown();
  void DrawView(const FrameInfo& frame, const CameraView& view, int shadowMapSize, float shadowDistance);
  GLuint TargetOf(const CameraView& view);
  bool ClearView(GLuint fbo, const CameraView& view, GlPixelRect& rect);

  RenderStats& stats;
  bool es = false;
  GlScreen screen;  // the window's framebuffer, or the capture target while capturing
  GlPrograms programs;
  GlResources resources;
  GlBatcher batcher;
  GlGeometryPass geometry;
  GlShadowPass shadow;
  GlSkyPass sky;
  GlInterfacePass ui;
  GlCaptureTarget capture;
  bool deferSwaps = false;  // see DeferSwap
};

GlRenderBackend::GlRenderBackend() : impl_(std::make_unique<Impl>(stats_)) {}

GlRenderBackend::~GlRenderBackend() = default;

bool GlRenderBackend::Init(bool es, std::string* error) {
  if (ready_) return true;
  ready_ = impl_->Init(es, error);
  if (!ready_) impl_->Shutdown();
  return ready_;
}

void GlRenderBackend::Shutdown() {
  pendingSwap_ = nullptr;
  if (!ready_) return;
  impl_->Shutdown();
  ready_ = false;
}

void GlRenderBackend::BeginFrame(const FrameInfo& frame) {
  stats_ = {};
  impl_->resources.BeginFrame();
  impl_->screen = {0, frame.width, frame.height};
}

void GlRenderBackend::DrawCamera(const FrameInfo& frame, const CameraView& view) {
  if (!ready_) return;
  // The view's items are batched before the held-back swap, while the rasteriser still works.
  impl_->batcher.Build(view);
  SwapPending();
  impl_->DrawView(frame, view, shadowMapSize, shadowDistance);
}

void GlRenderBackend::DrawOverlay(const FrameInfo&, const UiDrawList& ui) {
  if (!ready_) return;
  SwapPending();
  impl_->ui.Draw(ui, impl_->screen);
}

bool GlRenderBackend::DeferSwap(std::function<void()> swap) {
  if (!ready_ || !impl_->deferSwaps || !swap) return false;
  SwapPending();
  glFlush();  // the rasteriser starts on the frame now
  pendingSwap_ = std::move(swap);
  return true;
}

void GlRenderBackend::SwapPending() {
  if (!pendingSwap_) return;
  std::function<void()> swap = std::move(pendingSwap_);
  pendingSwap_ = nullptr;
  swap();
}

void GlRenderBackend::EndFrame() {
  if (ready_) impl_->resources.EndFrame();
}

TextureRef GlRenderBackend::CaptureScreenshot(const FrameInfo& frame,
                                              const std::vector<const CameraView*>& views,
                                              const UiDrawList* ui, int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return nullptr;
  Impl& d = *impl_;
  // Draw into the capture target as if it were the screen, leaving the frame's counts alone.
  const RenderStats saved = stats_;
  const GlScreen screen = d.screen;
  d.screen = {d.capture.Begin(width, height), width, height};
  for (const CameraView* v : views)
    if (v) {
      d.batcher.Build(*v);
      d.DrawView(frame, *v, shadowMapSize, shadowDistance);
    }
  if (ui) d.ui.Draw(*ui, d.screen);
  TextureRef out = ReadPixels(d.screen.framebuffer, false, d.es, width, height);
  d.screen = screen;
  glBindFramebuffer(GL_FRAMEBUFFER, screen.framebuffer);
  stats_ = saved;
  return out;
}

TextureRef GlRenderBackend::ReadScreen(int width, int height) {
  if (!ready_ || width <= 0 || height <= 0) return nullptr;
  return ReadPixels(0, true, impl_->es, width, height);
}

size_t GlRenderBackend::meshCount() const {
  return impl_->resources.meshCount();
}

size_t GlRenderBackend::textureCount() const {
  return impl_->resources.textureCount();
}

// ---------------------------------------------------------------- one camera

void GlRenderBackend::Impl::DrawView(const FrameInfo& f, const CameraView& v, int shadowMapSize,
                                     float shadowDistance) {
  // The caller has built the batcher for the view.
  const GLuint fbo = TargetOf(v);
  geometry.Upload(batcher, v.bones);

  const LightInfo* sun = SunOf(f);
  GlViewLighting lighting = LightingOf(f, v, sun);
  const bool hasSky = v.clearFlags == CameraClearFlags::Skybox && v.sky;
  const GlSkyLook look = hasSky ? GlSkyLook::Of(*v.sky, v, f.time) : GlSkyLook{};
  if (hasSky) lighting.sky = &look;
  lighting.shadows = sun && sun->shadows && batcher.HasOpaqueCasters() && shadowMapSize > 0;
  if (lighting.shadows) {
    lighting.shadowMatrix = GlShadowPass::LightMatrix(v, sun->direction, shadowDistance, shadowMapSize);
    shadow.Render(batcher.commands(), lighting.shadowMatrix, shadowMapSize);
  }

  GlPixelRect rect;
  if (!ClearView(fbo, v, rect)) return;
  geometry.BeginView(lighting, lighting.shadows ? shadow.map() : 0);
  geometry.SetSheets(&v, &batcher.sheets(), rect);
  const std::vector<GlDrawCommand>& cmds = batcher.commands();
  const GlDrawCommand* first = cmds.data();
  const GlDrawCommand* last = first + cmds.size();
  const GlDrawCommand* transparent =
      std::find_if(first, last, [](const GlDrawCommand& c) { return !c.opaque; });
  geometry.Draw(first, transparent);
  // The sky goes after the opaque draws, at the far plane: the depth test drops every covered
  // pixel before the sky's shader runs, which is most of the screen during a round. Each dropped
  // block of pixels still costs a software rasteriser a test, so the rows the ground covers from
  // side to side are left out.
  if (hasSky) {
    const GlRowBand band = SkyRows(v, look, batcher.sheets(), rect);
    if (band.y1 > band.y0) {
      glScissor(rect.x, band.y0, rect.w, band.y1 - band.y0);
      sky.Draw(v, look);
      glScissor(rect.x, rect.y, rect.w, rect.h);
      geometry.ForgetState();
    }
  }
  geometry.Draw(transparent, last);
  geometry.EndView();
  geometry.SetSheets(nullptr, nullptr, {});
  ++stats.cameras;
}

// The camera's render texture's framebuffer, or the screen's.
GLuint GlRenderBackend::Impl::TargetOf(const CameraView& v) {
  if (v.target) {
    const GlTexture& t = resources.TextureFor(*v.target);
    if (t.fbo) return t.fbo;
  }
  return screen.framebuffer;
}

// Binds the view's target and clears its part (in rect) as the camera asks; false when that part
// is empty.
bool GlRenderBackend::Impl::ClearView(GLuint fbo, const CameraView& v, GlPixelRect& rect) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  const RectF r = v.pixelRect;
  const GLint x = static_cast<GLint>(std::lround(r.x)), y = static_cast<GLint>(std::lround(r.y));
  const GLsizei w = static_cast<GLsizei>(std::lround(r.width)),
                h = static_cast<GLsizei>(std::lround(r.height));
  if (w <= 0 || h <= 0) return false;
  rect = {x, y, w, h};
  glViewport(x, y, w, h);
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, y, w, h);
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const bool sky = v.clearFlags == CameraClearFlags::Skybox && v.sky;
  if (v.clearFlags == CameraClearFlags::Skybox || v.clearFlags == CameraClearFlags::SolidColor) {
    // Under a sky only depth: the sky covers every pixel the geometry leaves.
    Rgba c = v.backgroundColor;
    glClearColor(c.r, c.g, c.b, c.a);
    glClear(GL_DEPTH_BUFFER_BIT | (sky ? 0 : GL_COLOR_BUFFER_BIT));
  } else if (v.clearFlags == CameraClearFlags::Depth) {
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  return true;
}

// ---------------------------------------------------------------- set-up

bool GlRenderBackend::Impl::Init(bool isEs, std::string* error) {
  es = isEs;
  if (!programs.Init(es, error)) return false;
  resources.Init();
  geometry.Init();
  sky.Init();
  ui.Init();
  glFrontFace(GL_CW);  // front faces are clockwise on screen (left-handed meshes)
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  deferSwaps = SwapsGainFromBeingHeldBack();
  if (GLenum e = glGetError(); e != GL_NO_ERROR)
    Log::Warning(Log::Format("gl: error 0x%x while setting up", e));
  return true;
}

void GlRenderBackend::Impl::Shutdown() {
  capture.Shutdown();
  ui.Shutdown();
  sky.Shutdown();
  shadow.Shutdown();
  geometry.Shutdown();
  resources.Shutdown();
  programs.Shutdown();
}

}  // namespace morvane
