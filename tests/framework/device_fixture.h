// A scene with an in-memory preference store and a scripted host, and the singletons of the
// device profile reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/host/ScriptedHost.h"
#include "engine/io/PrefsStore.h"
#include "framework/FileDataBase.h"
#include "framework/Localization.h"
#include "framework/Storage.h"

namespace morvane::testing_support {

class DeviceScene : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs.Open();
    scene = std::make_unique<Scene>();
    scene->SetPrefs(&prefs);
    scene->SetHost(&host);
    Localization::ResetInstance();
    Storage::iemi = Storage::kBuildSalt;
  }
  void TearDown() override {
    scene.reset();
    Localization::ResetInstance();
    FileDataBase::UserNames.clear();
    if (!assetsDir.empty()) {
      if (hadAssetsEnv)
        setenv("MORVANE_ASSETS_DIR", savedAssetsEnv.c_str(), 1);
      else
        unsetenv("MORVANE_ASSETS_DIR");
      std::filesystem::remove_all(assetsDir);
    }
  }
  /// Points the resources at a fresh folder for this test and writes a file there.
  void PutAsset(const std::string& rel, const std::string& text) {
    if (assetsDir.empty()) {
      char tmpl[] = "/tmp/morvane-assets-XXXXXX";
      ASSERT_NE(mkdtemp(tmpl), nullptr);
      assetsDir = tmpl;
      const char* old = std::getenv("MORVANE_ASSETS_DIR");
      hadAssetsEnv = old != nullptr;
      if (old) savedAssetsEnv = old;
      setenv("MORVANE_ASSETS_DIR", assetsDir.c_str(), 1);
    }
    std::filesystem::path p = assetsDir + "/" + rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
  }
  void SetDeviceLanguageCode(const std::string& code) {
    host.SetAnswer(ScriptedHost::Channel::Native, 119, code);
  }

  PrefsStore prefs;
  ScriptedHost host;
  std::unique_ptr<Scene> scene;
  std::string assetsDir, savedAssetsEnv;
  bool hadAssetsEnv = false;
};

}  // namespace morvane::testing_support
