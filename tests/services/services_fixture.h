// A scene with both bridge components, a scripted host, an in-memory preference store, an
// English device profile and player data.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/host/ScriptedHost.h"
#include "engine/io/PrefsStore.h"
#include "framework/Localization.h"
#include "framework/ZorevevBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"
#include "services/TesselAdsInstance.h"
#include "services/TesselNativeInstance.h"

namespace morvane::testing_support {

class ServicesScene : public ::testing::Test {
 protected:
  using Ch = ScriptedHost::Channel;
  static constexpr float kDt = 0.25f;  // exact in binary, so poll times land on whole frames

  void SetUp() override {
    prefs.Open();
    scene = std::make_unique<Scene>();
    scene->SetPrefs(&prefs);
    scene->SetHost(&host);
    Localization::ResetInstance();
    profile = scene->CreateNode("Profile")->AddComponent<ZorevevBase>();
    profile->language = Language::English;
    native = scene->CreateNode("TesselNativeInstance")->AddComponent<TesselNativeInstance>();
    ads = scene->CreateNode("TesselAdsInstance")->AddComponent<TesselAdsInstance>();
    player = scene->CreateNode("PlayerData")->AddComponent<_2_PlayerData>();
    player->Load();
  }
  void TearDown() override {
    scene.reset();
    Localization::ResetInstance();
    TesselNativeInstance::SetCaptureHook(nullptr);
  }
  /// The controller, made after the bridges as in the shipped scene (enabling it may send), given
  /// the record's best score as the game manager gives it.
  AdsController* MakeController() {
    auto* c = scene->CreateNode("AdsController")->AddComponent<AdsController>();
    c->BestScore = &PlayerDataBase::BestScore;
    return c;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) scene->Frame(kDt);
  }
  std::vector<int> NativeCodes() const {
    std::vector<int> out;
    for (auto& c : host.calls())
      if (c.channel == Ch::Native && c.code != TesselNative::TN_GETLANGUAGE) out.push_back(c.code);
    return out;
  }

  PrefsStore prefs;
  ScriptedHost host;
  std::unique_ptr<Scene> scene;
  ZorevevBase* profile = nullptr;
  TesselNativeInstance* native = nullptr;
  TesselAdsInstance* ads = nullptr;
  _2_PlayerData* player = nullptr;
};

}  // namespace morvane::testing_support
