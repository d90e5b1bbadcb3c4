// A real window under a virtual display for the renderer's tests. Without DISPLAY an Xvfb of this
// process's own is started (it picks a free display number itself); without an Xvfb binary the
// tests skip.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/window/Window.h"

namespace morvane {

class VirtualDisplay {
 public:
  /// True when a display is available (the environment's, or an Xvfb started here).
  static bool Ensure(std::string* why) {
    static VirtualDisplay d;
    if (!d.ok_ && why) *why = d.why_;
    return d.ok_;
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

 private:
  VirtualDisplay() {
    const char* env = std::getenv("DISPLAY");
    if (env && *env) {
      ok_ = true;
      return;
    }
    std::string xvfb;
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
      if (access(p, X_OK) == 0) xvfb = p;
    if (xvfb.empty()) {
      why_ = "no DISPLAY and no Xvfb";
      return;
    }
    int fds[2];
    if (pipe(fds) != 0) {
      why_ = "pipe failed";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      std::string fd = std::to_string(fds[1]);
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "720x1280x24", "-nolisten", "tcp",
            static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number it took once it is ready for clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 15000) > 0) {
      char c;
      if (read(fds[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    close(fds[0]);
    if (number.empty()) {
      why_ = "Xvfb did not start";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    ok_ = true;
  }
  bool ok_ = false;
  std::string why_;
  pid_t pid_ = -1;
};

/// A fixed-size window without sound whose frames advance exactly 1/60 s, as fast as drawn.
inline WindowOptions TestWindowOptions(int width, int height) {
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.resizable = false;
  o.vsync = false;
  o.frameCap = 0;
  o.audio = false;
  o.fixedStep = true;
  return o;
}

/// A scene drawn in a 180 x 320 window; frames advance 1/60 s.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kW = 180, kH = 320;

  void SetUp() override {
    std::string why;
    if (!VirtualDisplay::Ensure(&why)) GTEST_SKIP() << why;
    ASSERT_TRUE(window.Open(TestWindowOptions(kW, kH), &why)) << why;
    window.Attach(scene);
  }

  /// A camera at z = -5 looking along +Z, clearing to a solid colour.
  Camera* AddCamera(Rgba background, const char* name = "Camera") {
    Node* n = scene.CreateNode(name);
    n->SetTag("MainCamera");
    n->SetPosition({0, 0, -5});
    auto* c = n->AddComponent<Camera>();
    c->clearFlags = CameraClearFlags::SolidColor;
    c->backgroundColor = background;
    return c;
  }

  static MaterialRef Flat(Rgba c, const char* shader = "Unlit") {
    auto m = std::make_shared<Material>(shader);
    m->SetColor(c);
    return m;
  }

  Node* AddMesh(MeshRef mesh, MaterialRef mat, Vec3 pos, int layer = 0, const char* name = "Mesh") {
    Node* n = scene.CreateNode(name);
    n->SetPosition(pos);
    n->SetLayer(layer);
    n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
    n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
    return n;
  }

  /// A screen-space canvas whose units are screen pixels.
  Node* AddCanvas() {
    Node* n = scene.CreateNode("Canvas");
    n->AddComponent<RectTransform>();
    n->AddComponent<Canvas>();
    return n;
  }

  /// An interface node covering x0..x1, y0..y1 in screen pixels (origin bottom-left).
  Node* AddRect(Node* canvas, RectF r, const char* name = "Rect") {
    Node* n = scene.CreateNode(name, canvas);
    auto* rt = n->AddComponent<RectTransform>();
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0, 0});
    rt->SetSizeDelta({r.width, r.height});
    rt->SetAnchoredPosition({r.x, r.y});
    return n;
  }

  /// Runs a couple of frames and returns the last one as shown.
  TextureRef Shot(int frames = 2) {
    for (int i = 0; i < frames - 1; ++i) window.RunFrame();
    window.CaptureNextFrame();
    window.RunFrame();
    return window.lastCapture();
  }

  static bool Near(Rgba a, Rgba b, float eps = 0.06f) {
    return std::fabs(a.r - b.r) < eps && std::fabs(a.g - b.g) < eps && std::fabs(a.b - b.b) < eps;
  }

  Scene scene;
  Window window;  // after the scene: closes (and detaches) first
};

}  // namespace morvane
