// Rendering benchmark: a busy round's worth of drawing in a 720 x 1280 window (17 riders of 17
// parts with weapon trails and soft ground shadows, ~300 props, particles, world sprites, ~60
// interface elements, sky), or the shipped game scene with --game. --game --round has the bot play
// rounds of the game and times only frames of Gaming, once the round has run --round-warmup seconds
// (the field is full and the weapons have grown by then). --shadow-map lights the busy scene with
// the sun's shadow map instead of the ground shadows, for comparison. --fog fades the busy scene's
// ground into the sky from START to END camera heights away (the far part of the ground is
// dropped in a dither then, as in a late round of the game). Reports frame times (median,
// p95), frames per second, draw calls (median and most in a frame) and triangles per frame, where
// the frame's time goes, and resident memory.
//
//   bench_render_bench [--frames N] [--window WxH] [--game [--round] [--round-warmup S] [--seed N]]
//                      [--shadow-map] [--sky-blend B] [--fog START,END] [--pitch DEG] [--screenshot FILE]
//
// Needs a display (run under Xvfb: `Xvfb :99 -screen 0 720x1280x24 & DISPLAY=:99 ...`).
// A phone-like budget of two cores for the software rasteriser:
//   LP_NUM_THREADS=2 taskset -c 0,1 bench_render_bench
// The time to the first frame of the game itself is logged by `morvane` ("first frame presented
// after N ms", from the start of the process).
#include <sys/resource.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/GameSession.h"
#include "core/GameState.h"
#include "core/RoundDriver.h"
#include "core/_2_GameManager.h"
#include "engine/core/Asset.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/StageTimes.h"
#include "engine/mesh/Primitives.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/gl/GlRenderBackend.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/window/Window.h"
#include "progression/Goods.h"

using namespace morvane;

namespace {

float g_pitch = 40;  // camera pitch in degrees (--pitch)

long ResidentKb(const char* field) {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  return 0;
}

// Resident KiB of the mappings of the software rasteriser's own code (LLVM and the driver): a
// phone's GPU driver has nothing like it, so it is reported apart from the rest.
long DriverCodeKb() {
  std::ifstream f("/proc/self/smaps");
  std::string line;
  bool driver = false;
  long kb = 0;
  while (std::getline(f, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') != std::string::npos && line.find(' ') > line.find('-')) {
      driver = line.find("libLLVM") != std::string::npos || line.find("_dri.so") != std::string::npos;
    } else if (driver && line.rfind("Rss:", 0) == 0) {
      kb += std::atol(line.c_str() + 4);
    }
  }
  return kb;
}

// CPU time of every thread of the process (the rasteriser's too), in ms: steadier than wall time
// on a shared machine.
double ProcessCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

MaterialRef Mat(const char* shader, Rgba c) {
  auto m = std::make_shared<Material>(shader);
  m->SetColor(c);
  return m;
}

Node* MeshNode(Scene& s, const char* name, Node* parent, MeshRef mesh, MaterialRef mat, Vec3 pos) {
  Node* n = s.CreateNode(name, parent);
  n->SetLocalPosition(pos);
  n->AddComponent<MeshFilter>()->mesh = std::move(mesh);
  n->AddComponent<MeshRenderer>()->SetSharedMaterial(std::move(mat));
  return n;
}

Node* UiNode(Scene& s, Node* parent, Vec2 anchor, Vec2 pos, Vec2 size, const char* name = "Ui") {
  Node* n = s.CreateNode(name, parent);
  auto* rt = n->AddComponent<RectTransform>();
  rt->SetAnchorMin(anchor);
  rt->SetAnchorMax(anchor);
  rt->SetPivot(anchor);
  rt->SetSizeDelta(size);
  rt->SetAnchoredPosition(pos);
  return n;
}

Text* AddText(Scene& s, Node* parent, Vec2 anchor, Vec2 pos, Vec2 size, const std::string& text, int fontSize,
              Rgba color, TextAnchor align = TextAnchor::MiddleLeft) {
  auto* t = UiNode(s, parent, anchor, pos, size, "Text")->AddComponent<Text>();
  t->SetText(text);
  t->SetFontSize(fontSize);
  t->SetColor(color);
  t->SetAlignment(align);
  return t;
}

struct Rider {
  Node* root;
  std::vector<Node*> limbs;
  float phase;
};

// What the benchmark moves each frame.
struct Busy {
  std::vector<Rider> riders;
  std::vector<Text*> scores;
  Image* radial = nullptr;
  Material* sky = nullptr;
};

bool g_shadowMap = false;            // --shadow-map: the sun's shadow map instead of ground shadows
float g_fogStart = 0, g_fogEnd = 0;  // --fog: in camera heights; 0: none

Busy BuildBusyScene(Scene& s) {
  Busy b;
  auto sky = Mat("Sky", {0.56f, 0.77f, 0.93f, 1});
  sky->SetColor("_SpaceColor", {0.04f, 0.06f, 0.16f, 1});
  sky->SetFloat("_Blend", 0.3f);
  if (g_fogEnd > 0) {
    for (const char* k : {"_FogStart", "_SpaceFogStart"}) sky->SetFloat(k, g_fogStart);
    for (const char* k : {"_FogEnd", "_SpaceFogEnd"}) sky->SetFloat(k, g_fogEnd);
  }
  b.sky = sky.get();
  Node* settings = s.CreateNode("RenderSettings");
  auto* rs = settings->AddComponent<RenderSettings>();
  rs->skybox = sky;
  rs->ambientLight = {0.45f, 0.45f, 0.5f, 1};
  rs->Apply();

  Node* sun = s.CreateNode("Sun");
  sun->SetRotation(Quat::Euler(50, -30, 0));
  auto* light = sun->AddComponent<Light>();
  light->color = {1, 0.95f, 0.85f, 1};
  light->intensity = 0.9f;
  light->shadows = g_shadowMap ? LightShadows::Soft : LightShadows::None;

  Node* camNode = s.CreateNode("Main Camera");
  camNode->SetTag("MainCamera");
  camNode->SetPosition({0, 16, -18});
  camNode->SetRotation(Quat::Euler(g_pitch, 0, 0));
  camNode->AddComponent<Camera>()->clearFlags = CameraClearFlags::Skybox;

  // Ground with a tiled checker texture.
  auto checker = Texture::Solid(64, 64, {0.45f, 0.7f, 0.35f, 1});
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (((x / 32) + (y / 32)) % 2) checker->SetPixel(x, y, {0.4f, 0.63f, 0.3f, 1});
  auto ground = Mat("Standard", Rgba::White());
  ground->SetMainTexture(checker);
  ground->SetMainTextureScale({12, 12});
  MeshNode(s, "Ground", nullptr, Primitives::Plane(70, 70), ground, {0, 0, 0});

  // ~300 props of a few kinds.
  MeshRef rocks[3] = {Primitives::Rock(0.6f, 1), Primitives::Rock(0.5f, 2), Primitives::Rock(0.8f, 3)};
  MeshRef trunk = Primitives::Cylinder(0.15f, 1.0f), crown = Primitives::Cone(0.7f, 1.6f),
          crate = Primitives::Cube(0.8f);
  MaterialRef stone = Mat("Standard", {0.6f, 0.6f, 0.62f, 1}), wood = Mat("Standard", {0.5f, 0.33f, 0.2f, 1}),
              leaf = Mat("Standard", {0.2f, 0.55f, 0.25f, 1}), box = Mat("Standard", {0.8f, 0.6f, 0.3f, 1});
  Random& rng = s.random();
  for (int i = 0; i < 300; ++i) {
    Vec3 p{rng.Range(-32.0f, 32.0f), 0, rng.Range(-30.0f, 34.0f)};
    if (std::fabs(p.x) < 6 && std::fabs(p.z) < 6) p.x += 12;
    int kind = i % 4;
    if (kind == 0) {
      MeshNode(s, "Rock", nullptr, rocks[i % 3], stone, p + Vec3{0, 0.3f, 0});
    } else if (kind == 1) {
      Node* t = MeshNode(s, "Tree", nullptr, trunk, wood, p + Vec3{0, 0.5f, 0});
      MeshNode(s, "Crown", t, crown, leaf, {0, 1.2f, 0});
    } else {
      Node* c = MeshNode(s, "Crate", nullptr, crate, box, p + Vec3{0, 0.4f, 0});
      c->SetEulerAngles({0, rng.Range(0.0f, 90.0f), 0});
    }
  }

  // 17 riders: 17 box parts each (shared part meshes), one colour per rider, a trailing weapon.
  const Vec3 parts[17] = {{0.36f, 0.2f, 0.24f},  {0.34f, 0.22f, 0.22f}, {0.4f, 0.3f, 0.26f},
                          {0.26f, 0.26f, 0.26f}, {0.1f, 0.3f, 0.1f},    {0.1f, 0.3f, 0.1f},
                          {0.09f, 0.28f, 0.09f}, {0.09f, 0.28f, 0.09f}, {0.12f, 0.4f, 0.12f},
                          {0.12f, 0.4f, 0.12f},  {0.11f, 0.38f, 0.11f}, {0.11f, 0.38f, 0.11f},
                          {0.14f, 0.08f, 0.22f}, {0.14f, 0.08f, 0.22f}, {0.3f, 0.08f, 0.3f},
                          {0.05f, 1.1f, 0.05f},  {0.2f, 0.2f, 0.05f}};
  const Vec3 at[17] = {{0, 0.9f, 0},          {0, 1.05f, 0},        {0, 1.3f, 0},      {0, 1.62f, 0},
                       {-0.27f, 1.3f, 0},     {0.27f, 1.3f, 0},     {-0.27f, 1.0f, 0}, {0.27f, 1.0f, 0},
                       {-0.1f, 0.6f, 0},      {0.1f, 0.6f, 0},      {-0.1f, 0.22f, 0}, {0.1f, 0.22f, 0},
                       {-0.1f, 0.04f, 0.05f}, {0.1f, 0.04f, 0.05f}, {0, 1.8f, 0},      {0.35f, 1.2f, 0.5f},
                       {0.35f, 1.75f, 0.5f}};
  MeshRef partMesh[17];
  for (int k = 0; k < 17; ++k) partMesh[k] = Primitives::Box(parts[k]);
  auto trailMat = Mat("Trail", {1, 1, 1, 0.8f});
  for (int r = 0; r < 17; ++r) {
    Rider rider;
    rider.root = s.CreateNode("Rider");
    rider.phase = r * 0.37f;
    float hue = r / 17.0f;
    Rgba c{0.5f + 0.5f * std::sin(hue * 6.28f), 0.5f + 0.5f * std::sin(hue * 6.28f + 2.1f),
           0.5f + 0.5f * std::sin(hue * 6.28f + 4.2f), 1};
    auto skin = Mat("Standard", c);
    for (int k = 0; k < 17; ++k)
      rider.limbs.push_back(MeshNode(s, "Part", rider.root, partMesh[k], skin, at[k]));
    Node* tip = s.CreateNode("Tip", rider.limbs[15]);
    tip->SetLocalPosition({0, 0.5f, 0});
    auto* trail = tip->AddComponent<TrailRenderer>();
    trail->time = 0.4f;
    trail->startWidth = 0.25f;
    trail->SetSharedMaterial(trailMat);
    // A name-tag marker over the head.
    auto* marker = s.CreateNode("Marker", rider.root)->AddComponent<SpriteRenderer>();
    marker->node()->SetLocalPosition({0, 2.3f, 0});
    marker->node()->SetLocalScale({0.4f, 0.4f, 0.4f});
    marker->sprite = AssetLibrary::Get().Find<Sprite>("Circle");
    marker->color = c;
    if (!g_shadowMap) {
      // The game's shadow: a soft disc on the ground under the rider.
      auto* blob = s.CreateNode("GroundShadow", rider.root)->AddComponent<SpriteRenderer>();
      blob->node()->SetLocalPosition({0, 0.003f, 0});
      blob->node()->SetLocalEulerAngles({90, 0, 0});
      blob->node()->SetLocalScale({2.2f, 2.2f, 1});
      blob->sprite = AssetLibrary::Get().Find<Sprite>("SoftShadow");
      blob->color = {0.05f, 0.04f, 0.1f, 0.42f};
      blob->castShadows = false;
    }
    b.riders.push_back(rider);
  }

  // Particle bursts around the arena.
  auto spark = Mat("Particle", {1, 0.8f, 0.3f, 1});
  spark->SetMainTexture(AssetLibrary::Get().Find<Texture>("Circle"));
  for (int i = 0; i < 3; ++i) {
    Node* n = s.CreateNode("Sparks");
    n->SetPosition({-8.0f + 8 * i, 0.5f, 4});
    n->SetEulerAngles({-90, 0, 0});
    auto* ps = n->AddComponent<ParticleSystem>();
    ps->main.startLifetime = {0.8f, 1.6f};
    ps->main.startSpeed = {2, 5};
    ps->main.startSize = {0.2f, 0.5f};
    ps->main.gravityModifier = 0.5f;
    ps->emission.rateOverTime = 60;
    ps->colorOverLifetime.enabled = true;
    ps->SetSharedMaterial(spark);
  }

  // The interface: rank board, clock, coins, buttons, gauges and a stick, ~60 elements.
  Node* canvas = s.CreateNode("Canvas");
  canvas->AddComponent<RectTransform>();
  auto* scaler = canvas->AddComponent<CanvasScaler>();
  scaler->SetUiScaleMode(ScaleMode::ScaleWithScreenSize);
  scaler->SetReferenceResolution({720, 1280});
  canvas->AddComponent<Canvas>();
  auto round = AssetLibrary::Get().Find<Sprite>("RoundRect");
  auto circle = AssetLibrary::Get().Find<Sprite>("Circle");
  for (int i = 0; i < 17; ++i) {
    Node* row = UiNode(s, canvas, {0, 1}, {12, -120 - 34.0f * i}, {250, 30}, "Row");
    auto* bg = row->AddComponent<Image>();
    bg->SetColor({0, 0, 0, 0.35f});
    char buf[96];
    std::snprintf(buf, sizeof buf, "%2d  Rider %c  <color=#FFD24A>%.2fM</color>", i + 1, 'A' + i,
                  3.5 - i * 0.12);
    b.scores.push_back(AddText(s, row, {0, 0.5f}, {8, 0}, {240, 30}, buf, 20, Rgba::White()));
  }
  AddText(s, canvas, {0.5f, 1}, {0, -30}, {300, 60}, "01:27", 48, Rgba::White(), TextAnchor::MiddleCenter);
  AddText(s, canvas, {1, 1}, {-20, -30}, {240, 50}, "<size=36>1,250</size> coins", 26, {1, 0.85f, 0.3f, 1},
          TextAnchor::MiddleRight);
  AddText(s, canvas, {0.5f, 1}, {0, -90}, {600, 40}, "击倒对手，骑上坐骑！", 30, {1, 1, 1, 1},
          TextAnchor::MiddleCenter);
  const char* labels[4] = {"Pause", "Shop", "Skin", "Speed+"};
  for (int i = 0; i < 4; ++i) {
    Node* btn = UiNode(s, canvas, {1, 0}, {-20, 40 + 90.0f * i}, {160, 70}, "Button");
    auto* img = btn->AddComponent<Image>();
    img->SetSprite(round);
    img->SetType(ImageType::Sliced);
    img->SetColor({0.2f, 0.45f, 0.9f, 1});
    AddText(s, btn, {0.5f, 0.5f}, {0, 0}, {150, 60}, labels[i], 26, Rgba::White(), TextAnchor::MiddleCenter);
  }
  Node* gauge = UiNode(s, canvas, {0.5f, 1}, {0, -150}, {300, 24}, "Gauge");
  gauge->AddComponent<Image>()->SetColor({0, 0, 0, 0.5f});
  auto* fill = UiNode(s, gauge, {0, 0.5f}, {0, 0}, {300, 24}, "Fill")->AddComponent<Image>();
  fill->SetColor({0.95f, 0.3f, 0.2f, 1});
  fill->SetType(ImageType::Filled);
  fill->SetFillMethod(FillMethod::Horizontal);
  fill->SetFillAmount(0.62f);
  b.radial = UiNode(s, canvas, {0, 0}, {40, 300}, {90, 90}, "Cooldown")->AddComponent<Image>();
  b.radial->SetSprite(circle);
  b.radial->SetType(ImageType::Filled);
  b.radial->SetFillMethod(FillMethod::Radial360);
  b.radial->SetColor({1, 1, 1, 0.8f});
  auto* pad = UiNode(s, canvas, {0, 0}, {60, 60}, {200, 200}, "Stick")->AddComponent<Image>();
  pad->SetSprite(circle);
  pad->SetColor({1, 1, 1, 0.25f});
  auto* knob = UiNode(s, pad->node(), {0.5f, 0.5f}, {30, 20}, {80, 80}, "Knob")->AddComponent<Image>();
  knob->SetSprite(circle);
  knob->SetColor({1, 1, 1, 0.7f});
  return b;
}

float g_skyBlend = -1;  // fixed sky blend (--sky-blend), else it cycles

void Animate(Busy& b, float t) {
  for (size_t i = 0; i < b.riders.size(); ++i) {
    Rider& r = b.riders[i];
    float a = t * 0.4f + r.phase * 2.0f;
    float radius = 5.0f + (i % 5) * 2.2f;
    r.root->SetPosition({std::cos(a) * radius, 0, std::sin(a) * radius + 2});
    r.root->SetRotation(Quat::LookRotation({-std::sin(a), 0, std::cos(a)}));
    float swing = std::sin(t * 9 + r.phase) * 40;
    r.limbs[15]->SetLocalEulerAngles({60, swing, 0});
    r.limbs[8]->SetLocalEulerAngles({swing * 0.5f, 0, 0});
    r.limbs[9]->SetLocalEulerAngles({-swing * 0.5f, 0, 0});
  }
  if (b.radial) b.radial->SetFillAmount(std::fmod(t * 0.3f, 1.0f));
  if (b.sky) b.sky->SetFloat("_Blend", g_skyBlend >= 0 ? g_skyBlend : 0.5f + 0.5f * std::sin(t * 0.2f));
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::min<double>(v.size() - 1, std::floor(p * (v.size() - 1) + 0.5)));
  return v[i];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 300, width = 720, height = 1280;
  bool game = false, round = false;
  float roundWarmup = 20;
  uint64_t seed = 1;
  float skyBlend = -1;
  std::string shot;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) {
      frames = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--window" && i + 1 < argc) {
      if (!Window::ParseSize(argv[++i], width, height)) return 2;
    } else if (a == "--sky-blend" && i + 1 < argc) {
      skyBlend = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--fog" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%f,%f", &g_fogStart, &g_fogEnd) != 2 || !(g_fogEnd > 0)) {
        std::fprintf(stderr, "render_bench: --fog takes START,END in camera heights, END above 0\n");
        return 2;
      }
    } else if (a == "--pitch" && i + 1 < argc) {
      g_pitch = static_cast<float>(std::atof(argv[++i]));
    } else if (a == "--game") {
      game = true;
    } else if (a == "--round") {
      game = round = true;
    } else if (a == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (a == "--round-warmup" && i + 1 < argc) {
      roundWarmup = std::max(0.0f, static_cast<float>(std::atof(argv[++i])));
    } else if (a == "--shadow-map") {
      g_shadowMap = true;
    } else if (a == "--screenshot" && i + 1 < argc) {
      shot = argv[++i];
    } else {
      std::fprintf(stderr,
                   "usage: %s [--frames N] [--window WxH] [--game [--round] [--round-warmup S] [--seed N]] "
                   "[--shadow-map] "
                   "[--sky-blend B] [--fog START,END] [--pitch DEG] [--screenshot FILE]\n",
                   argv[0]);
      return 2;
    }
  }
  g_skyBlend = skyBlend;
  WindowOptions o;
  o.width = width;
  o.height = height;
  o.vsync = false;
  o.frameCap = 0;
  o.audio = false;
  o.fixedStep = true;
  o.title = "Morvane render benchmark";
  Window window;
  std::string err;
  if (!window.Open(o, &err)) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
      // `make bench` runs every benchmark; this one needs a display and says so instead of failing.
      std::printf("render_bench: skipped, no display (run it under Xvfb with DISPLAY set)\n");
      return 0;
    }
    std::fprintf(stderr, "render_bench: %s\n", err.c_str());
    return 1;
  }
  std::unique_ptr<GameSession> session;
  std::unique_ptr<Scene> own;
  Scene* scene = nullptr;
  Busy busy;
  if (game) {
    GameOptions g;
    g.seed = seed;
    session = std::make_unique<GameSession>(g);
    if (!session->Load(&err)) {
      std::fprintf(stderr, "render_bench: cannot load the game: %s\n", err.c_str());
      return 1;
    }
    scene = &session->scene();
  } else {
    own = std::make_unique<Scene>();
    scene = own.get();
    busy = BuildBusyScene(*scene);
  }
  window.Attach(*scene);
  const long rssBefore = ResidentKb("VmRSS:");
  std::unique_ptr<RoundDriver> driver;
  if (round) driver = std::make_unique<RoundDriver>(*scene);
  auto gaming = [] {
    return _2_GameManager::Instance && _2_GameManager::Instance->_gameState() == GameState::Gaming;
  };
  // One frame of the window, with the bot around it in a round.
  auto frame = [&] {
    if (driver) driver->BeforeFrame();
    window.RunFrame();
    if (driver) driver->AfterFrame();
  };
  // Warm-up: uploads, glyph rasterising, particles reaching their steady count; in a round, the
  // menu, the start and the round's first seconds.
  for (int i = 0; i < 60; ++i) {
    if (!game) Animate(busy, i / 60.0f);
    frame();
  }
  if (driver) {
    int gamingFrames = 0;
    const int warm = static_cast<int>(roundWarmup * 60);
    for (int i = 0; i < 60 * 60 * 10 && gamingFrames < warm && !driver->stuck(); ++i) {
      frame();
      if (gaming()) ++gamingFrames;
    }
    if (!gaming()) {
      std::fprintf(stderr, "render_bench: the bot's round did not reach %.0f s of play\n", roundWarmup);
      return 1;
    }
  }
  const int ridersAtStart = _2_GameManager::Instance ? _2_GameManager::Instance->SurviveCount() : 0;
  std::vector<double> ms, drawCalls;
  double tris = 0, ui = 0;
  StageTimes stages;
  scene->SetStageTimes(&stages);
  double cpuMs = 0;
  int skipped = 0;  // frames of a round's end and the next start, not timed
  for (int i = 0; i < frames;) {
    if (!game) Animate(busy, (60 + i) / 60.0f);
    if (driver && !gaming()) {
      scene->SetStageTimes(nullptr);
      frame();
      scene->SetStageTimes(&stages);
      if (++skipped > 60 * 60 * 10) break;
      continue;
    }
    if (!shot.empty() && i == frames - 1) window.CaptureNextFrame();
    const double c0 = ProcessCpuMs();
    auto t0 = std::chrono::steady_clock::now();
    frame();
    auto t1 = std::chrono::steady_clock::now();
    cpuMs += ProcessCpuMs() - c0;
    ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    const RenderStats& s = scene->System<RenderSystem>().stats();
    drawCalls.push_back(static_cast<double>(s.drawCalls));
    tris += static_cast<double>(s.triangles);
    ui += s.uiBatches;
    ++i;
  }
  frames = static_cast<int>(ms.size());
  if (frames == 0) {
    std::fprintf(stderr, "render_bench: no frame was timed\n");
    return 1;
  }
  double draws = 0;
  for (double d : drawCalls) draws += d;
  const double cpuPerFrame = cpuMs / frames;
  scene->SetStageTimes(nullptr);
  double median = Percentile(ms, 0.5), p95 = Percentile(ms, 0.95);
  std::printf("render_bench: %s scene, %dx%d, %s\n",
              round  ? "game round"
              : game ? "game"
                     : "synthetic busy",
              window.drawableWidth(), window.drawableHeight(), window.glDescription().c_str());
  std::printf("  frames            %d\n", frames);
  if (round)
    std::printf("  round             timed from %.0f s of play, %d riders standing then%s\n", roundWarmup,
                ridersAtStart, skipped ? ", over more than one round" : "");
  std::printf("  frame time        median %.2f ms, p95 %.2f ms\n", median, p95);
  std::printf("  frames per second %.1f (median)\n", median > 0 ? 1000.0 / median : 0.0);
  std::printf("  CPU time/frame    %.2f ms (all threads)\n", cpuPerFrame);
  std::printf("  draw calls/frame  %.1f (interface batches %.1f), median %.0f, most %.0f\n", draws / frames,
              ui / frames, Percentile(drawCalls, 0.5), Percentile(drawCalls, 1.0));
  std::printf("  triangles/frame   %.0f\n", tris / frames);
  std::printf("  GL meshes %zu, textures %zu\n", window.renderer().meshCount(),
              window.renderer().textureCount());
  const long driverKb = DriverCodeKb();
  std::printf(
      "  resident memory   %ld MiB (peak %ld MiB; %ld MiB before the timed frames), of which the\n"
      "                    rasteriser's code (LLVM, driver) %ld MiB\n",
      ResidentKb("VmRSS:") / 1024, ResidentKb("VmHWM:") / 1024, rssBefore / 1024, driverKb / 1024);
  // The frame's own stages against the whole frame: what is left is the window's (events, the
  // swap, which waits for the rasteriser).
  double frameMs = 0;
  for (double m : ms) frameMs += m;
  frameMs /= frames;
  const double perFrame = 1e-6 / frames;
  const double drawMs = static_cast<double>(stages[FrameStage::Render].nanoseconds) * perFrame;
  const double sceneMs = static_cast<double>(stages.TotalNanoseconds()) * perFrame;
  std::printf(
      "  mean frame        %.2f ms: drawing (Render stage) %.2f, the rest of the frame %.2f, "
      "present (swap) %.2f\n",
      frameMs, drawMs, sceneMs - drawMs, frameMs - sceneMs);
  std::printf("== render.median.ms %.4f\n== render.p95.ms %.4f\n== render.fps %.2f\n", median, p95,
              median > 0 ? 1000.0 / median : 0.0);
  std::printf("== render.cpu.ms %.4f\n== render.draws %.2f\n== render.ui.batches %.2f\n", cpuPerFrame,
              draws / frames, ui / frames);
  std::printf("== render.draws.max %.0f\n", Percentile(drawCalls, 1.0));
  std::printf("== render.stage.ms %.4f\n== render.present.ms %.4f\n", drawMs, frameMs - sceneMs);
  std::printf("== render.rss.mb %.2f\n== render.rss.peak.mb %.2f\n", ResidentKb("VmRSS:") / 1024.0,
              ResidentKb("VmHWM:") / 1024.0);
  std::printf("== render.rss.driver.mb %.2f\n", driverKb / 1024.0);
  if (!shot.empty()) {
    std::string e;
    TextureRef t = window.lastCapture();
    bool ok = t && (shot.size() > 4 && (shot.substr(shot.size() - 4) == ".jpg") ? SaveTextureJPEG(shot, *t)
                                                                                : SaveTexturePNG(shot, *t));
    std::printf("  screenshot        %s%s\n", shot.c_str(), ok ? "" : " (not written)");
  }
  window.Detach();
  return 0;
}
