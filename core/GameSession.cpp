#include "core/GameSession.h"

#include "core/SceneCheck.h"
#include "core/_2_GameManager.h"
#include "engine/core/Log.h"
#include "engine/host/DesktopHost.h"
#include "engine/host/NullHost.h"
#include "engine/io/Paths.h"
#include "engine/io/PrefsStore.h"
#include "engine/io/Resources.h"
#include "engine/render/ImageEncode.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene_data/SceneLoader.h"
#include "framework/Localization.h"
#include "services/TesselNativeInstance.h"

#if defined(__GLIBC__)
#include <malloc.h>

#include <cstdlib>
#include <cstring>
#endif

namespace morvane {

namespace {

// The first round's start builds the whole field out of heap the process has never touched, and
// every fresh page it writes faults into the kernel inside that one frame. The pages are touched
// here, while the game loads, and kept: freed heap is no longer handed back to the system.
void WarmHeap() {
#if defined(__GLIBC__)
  constexpr size_t kWarmBytes = size_t{4} << 20;
  constexpr size_t kBlock = size_t{64} << 10;  // under the size glibc maps on its own
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kWarmBytes * 8));
  void* blocks[kWarmBytes / kBlock];
  for (void*& b : blocks) {
    b = std::malloc(kBlock);
    if (b) std::memset(b, 0, kBlock);
  }
  for (void* b : blocks) std::free(b);
#endif
}

}  // namespace

GameSession::GameSession(const GameOptions& options, Host* host) : scenePath_(options.scenePath) {
  // The text tables remember the device language they were read for: a new session asks its own
  // host again, as the game does when it starts, so that it plays as it would in a process of its own.
  Localization::ResetInstance();
  prefs_ = std::make_unique<PrefsStore>();
  if (!options.dataDir.empty()) {
    Paths::SetDataDir(options.dataDir);
    Paths::EnsureDir(options.dataDir);
    prefs_->Open(options.dataDir + "/prefs.json");
  } else {
    prefs_->Open();
  }
  if (!host) {
    if (options.hostSettings.empty() && !options.desktopHost)
      ownHost_ = std::make_unique<NullHost>();
    else
      ownHost_ = std::make_unique<DesktopHost>(options.hostSettings);
    host = ownHost_.get();
  }
  scene_ = std::make_unique<Scene>();
  scene_->random().InitState(options.seed);
  scene_->SetHost(host);
  scene_->SetPrefs(prefs_.get());
  _2_GameManager::devKeysEnabled = options.devKeys;
  scene_->System<RenderSystem>().renderEnabled = options.draw;
  // The share picture is the screen as the renderer draws it.
  Scene* scene = scene_.get();
  TesselNativeInstance::SetCaptureHook([scene](const std::string& file) {
    TextureRef shot = scene->System<RenderSystem>().CaptureScreen();
    return shot && SaveTexturePNG(file, *shot);
  });
}

GameSession::~GameSession() {
  TesselNativeInstance::SetCaptureHook(nullptr);
  scene_.reset();  // components may still write preferences while they go
}

bool GameSession::Load(std::string* error) {
  if (prefs_->inUse()) {
    if (error) *error = prefs_->lastError();
    return false;
  }
  SceneLoader loader(*scene_);
  loader.AddTemplateDir(Resources::Root() + "/prefabs");
  loader.AddSceneFile(scenePath_.empty() ? Resources::Root() + "/scenes/Main.json" : scenePath_);
  bool ok = loader.Finish();
  if (!ok && error) *error = loader.errors().empty() ? "load failed" : loader.errors().front();
  if (!ok) return false;
  const std::vector<std::string> missing = CheckSceneContent(*scene_);
  for (const std::string& m : missing) Log::Error("scene: " + m);
  if (!missing.empty() && error) {
    *error = "the scene lacks what the game needs: " + missing.front();
    for (size_t i = 1; i < missing.size(); ++i) *error += "; " + missing[i];
  }
  if (!missing.empty()) return false;
  WarmHeap();
  return true;
}

bool GameSession::dataFolderInUse() const {
  return prefs_->inUse();
}

bool GameSession::SaveProgress(std::string* error) {
  if (prefs_->saved() || prefs_->Save()) return true;
  if (error) *error = prefs_->lastError();
  return false;
}

}  // namespace morvane
