// A whole game loaded from the shipped content, headless, with a scripted host, and helpers that
// press interface controls through the pointer as a finger would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/host/ScriptedHost.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "ui/_2_UiController.h"

namespace morvane::testing_support {

class GameFixture : public ::testing::Test {
 protected:
  static constexpr int kRewardReadyCode = 106;  // the ads channel's "is a rewarded video cached"

  /// A new player's first menu offers the day's sign-in; keepDialogs false puts it away unclaimed,
  /// for tests about anything else.
  void StartGame(bool rewardedReady = false, uint64_t seed = 1, bool keepDialogs = false) {
    host = std::make_unique<ScriptedHost>();
    host->SetAnswer(ScriptedHost::Channel::Ads, kRewardReadyCode, rewardedReady ? "true" : "false");
    GameOptions o;
    o.seed = seed;
    game = std::make_unique<GameSession>(o, host.get());
    std::string err;
    ASSERT_TRUE(game->Load(&err)) << err;
    Frames(2);
    if (!keepDialogs) _2_GameManager::Instance->DropDialogBoxes();
  }

  void Frames(int n, float dt = 1.0f / 60.0f) {
    for (int i = 0; i < n; ++i) game->Frame(dt);
  }
  /// Frames until `seconds` of frame time have passed.
  void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

  _2_GameManager& gm() { return *_2_GameManager::Instance; }
  Scene& scene() { return game->scene(); }
  Node* Ui(const std::string& path) { return scene().FindPath("UiRoot/" + path); }

  /// Presses and releases the primary pointer over the centre of a node's rectangle, as a tap.
  void Tap(Node* n) {
    ASSERT_NE(n, nullptr);
    auto* rt = n->GetComponent<RectTransform>();
    ASSERT_NE(rt, nullptr);
    Vec3 w[4];
    rt->GetWorldCorners(w);
    Vec3 c = (w[0] + w[2]) * 0.5f;
    scene().input().InjectPointerDown(Input::kPrimary, {c.x, c.y});
    game->Frame(1.0f / 60.0f);
    scene().input().InjectPointerUp(Input::kPrimary, {c.x, c.y});
    game->Frame(1.0f / 60.0f);
  }

  std::unique_ptr<ScriptedHost> host;
  std::unique_ptr<GameSession> game;
};

}  // namespace morvane::testing_support
