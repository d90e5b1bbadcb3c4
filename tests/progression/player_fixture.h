// A scene with an in-memory preference store, an English device profile and the player data
// component, with a settable local clock.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/io/PrefsStore.h"
#include "framework/Localization.h"
#include "framework/ZorevevBase.h"
#include "progression/_2_PlayerData.h"

namespace morvane::testing_support {

class PlayerScene : public ::testing::Test {
 protected:
  void SetUp() override {
    prefs.Open();
    scene = std::make_unique<Scene>();
    scene->SetPrefs(&prefs);
    scene->time().SetLocalClock([this] { return now; });
    profile = scene->CreateNode("Profile")->AddComponent<ZorevevBase>();
    profile->language = Language::English;
    Localization::ResetInstance();
  }
  void TearDown() override {
    scene.reset();
    PlayerDataBase::changeMoney.Clear();
    Localization::ResetInstance();
  }
  /// A player data component, as the scene configures it, with its record loaded.
  _2_PlayerData* MakePlayer() {
    auto* p = scene->CreateNode("PlayerData")->AddComponent<_2_PlayerData>();
    p->SelctUnitName = "DefaultUnit";
    p->SelctWeaponName = "DefaultWeapon";
    p->Load();
    return p;
  }
  _2_Data& Rec() { return *_2_PlayerData::_Data(); }

  PrefsStore prefs;
  std::unique_ptr<Scene> scene;
  ZorevevBase* profile = nullptr;
  DateTime now{2024, 3, 7, 9, 5, 0, 0};
};

}  // namespace morvane::testing_support
