// The menu's option strip on the shipped scene, pressed through the pointer: it folds out from
// under the top edge and back, sized to its buttons; the music and vibration switches show their
// state and are remembered across a restart; the click sound and buttons that hide themselves.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "core/game_fixture.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"
#include "progression/_2_PlayerData.h"
#include "services/AdsController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class Options : public GameFixture {
 protected:
  // changeMoney belongs to no single game, so whatever one test leaves in it would still be there
  // for the next.
  void TearDown() override { PlayerDataBase::changeMoney.Clear(); }

  Node* Menu(const std::string& path) { return Public::GetChild(Ui("MenuPanel"), path); }
  RectTransform* Strip() { return Menu("OptionStrip_Case")->GetComponent<RectTransform>(); }
  // Equals Height() while the strip is folded away and 0 while it is fully open; values between
  // mean it is sliding.
  float Y() { return Strip()->anchoredPosition().y; }
  float Height() { return Strip()->sizeDelta().y; }
  Node* Toggle() { return Menu("OptionState_Button"); }
  std::string ToggleSprite() { return Toggle()->GetComponent<Image>()->sprite()->name; }
  Image* State(const char* button) { return Public::GetChild<Image>(Menu(button), "EventTrigger"); }
  AudioSource& Music() { return *gm().BgmSource; }
  // 0 for folded and 1 for open. It changes with the press itself, while Y() takes until the
  // slide's end to catch up.
  int32_t Counter() { return gm().steper.GetSteper("OptionStrip", 0); }
};

TEST_F(Options, TheStripStartsFoldedAwayAndTheToggleOpensAndClosesIt) {
  StartGame();
  // Two buttons of 96 with 12 between and 16 above and below.
  EXPECT_FLOAT_EQ(Height(), 248);
  EXPECT_FLOAT_EQ(Y(), 248);
  EXPECT_EQ(Counter(), 0);
  EXPECT_EQ(ToggleSprite(), "Option_On");
  Tap(Toggle());
  EXPECT_EQ(Counter(), 1);
  EXPECT_EQ(ToggleSprite(), "Option_Off");
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Y(), 0);
  // Open, its switches are on screen and take taps.
  EXPECT_TRUE(Menu("Voice_Button")->activeInHierarchy());
  Tap(Toggle());
  EXPECT_EQ(Counter(), 0);
  EXPECT_EQ(ToggleSprite(), "Option_On");
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Y(), 248);
}

TEST_F(Options, ASecondPressDuringTheSlideTurnsItRoundFromWhereItIs) {
  StartGame();
  gm().ChangeOptionState();
  // Four frames leave the strip partway, and the two asserts below stop the test if it has already
  // arrived, as then nothing would be turned round.
  Frames(4);
  const float mid = Y();
  ASSERT_GT(mid, 0);
  ASSERT_LT(mid, 248);
  gm().ChangeOptionState();
  Frames(1);
  EXPECT_GE(Y(), mid);  // no jump back to the open end first
  float last = Y();
  // Y may only grow on the way back, and these twelve frames, with the one before them, must be
  // enough to reach 248 exactly.
  for (int i = 0; i < 12; ++i) {
    Frames(1);
    EXPECT_GE(Y(), last);
    last = Y();
  }
  EXPECT_FLOAT_EQ(Y(), 248);
  EXPECT_EQ(Counter(), 0);
}

TEST_F(Options, TheStripIsAsTallAsItsShownButtonsAndEnteringTheMenuFoldsItAtOnce) {
  StartGame();
  Menu("PhoneShake_Button")->SetActive(false);
  // No frame runs before the height is read, so this call itself must measure the strip.
  gm().OpenOptionStrip();
  // One button is left: 96 plus its 12 makes 108, and the 16 above and below add 32, giving 140.
  // With both shown it is 2 * 108 + 32 = 248.
  EXPECT_FLOAT_EQ(Height(), 108 + 32);
  Menu("PhoneShake_Button")->SetActive(true);
  gm().ChangeOptionState();
  Seconds(0.3f);
  ASSERT_FLOAT_EQ(Y(), 0);
  gm().StartGame();
  gm().TurnToMenu();
  // Nothing waits after TurnToMenu, so the strip has to be folded already, without a slide.
  EXPECT_FLOAT_EQ(Y(), Height());
  EXPECT_EQ(Counter(), 0);
  EXPECT_EQ(ToggleSprite(), "Option_On");
}

TEST_F(Options, TheMusicSwitchFadesOutAndBackToTheScenesVolume) {
  StartGame();
  const float sceneVolume = Music().volume;
  ASSERT_GT(sceneVolume, 0);
  gm().ChangeOptionState();
  Seconds(0.3f);
  EXPECT_EQ(State("Voice_Button")->sprite()->name, "Voice_On");
  Tap(Menu("Voice_Button"));
  EXPECT_EQ(State("Voice_Button")->sprite()->name, "Voice_Off");
  EXPECT_GT(Music().volume, 0);  // a fade, not a cut
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Music().volume, 0);
  EXPECT_FALSE(gm().isVoice);
  EXPECT_EQ((*PlayerDataBase::GetJsonGameData())["isVoice"], false);
  // The next track of the next menu stays silent.
  gm().StartGame();
  gm().TurnToMenu();
  EXPECT_FLOAT_EQ(Music().volume, 0);
  // Entering the menu folded the strip, so it must be opened again before its switch can be
  // tapped.
  gm().ChangeOptionState();
  Seconds(0.3f);
  Tap(Menu("Voice_Button"));
  Seconds(0.3f);
  EXPECT_FLOAT_EQ(Music().volume, sceneVolume);
  EXPECT_EQ(State("Voice_Button")->sprite()->name, "Voice_On");
  EXPECT_EQ((*PlayerDataBase::GetJsonGameData())["isVoice"], true);
}

TEST_F(Options, TheVibrationSwitchFlipsShowsItsStateAndIsSaved) {
  StartGame();
  const bool before = GameManager::Instance->isShake;
  gm().ChangeOptionState();
  Seconds(0.3f);
  Tap(Menu("PhoneShake_Button"));
  EXPECT_EQ(GameManager::Instance->isShake, !before);
  // Vibration shows its state by tint, where music swaps sprites: if it was on, the tap turns it
  // off and the picture goes half grey; if it was off, the picture goes white.
  EXPECT_EQ(State("PhoneShake_Button")->color(), before ? Rgba(0.5f, 0.5f, 0.5f, 1) : Rgba::White());
  EXPECT_EQ((*PlayerDataBase::GetJsonGameData())["isShake"], !before);
  Tap(Menu("PhoneShake_Button"));
  EXPECT_EQ(GameManager::Instance->isShake, before);
}

TEST_F(Options, TheClickSoundPlaysAndAPressedButtonCanHideItself) {
  StartGame(/*rewardedReady=*/true);
  gm().PressVoice();
  bool clicked = false;
  for (const Ref<AudioSource>& a : Public::Instance->VoiceSources)
    if (a && a->clip && a->clip->name == "PressButton") clicked = true;
  EXPECT_TRUE(clicked);
  // The coin offer hides itself once taken.
  Node* coins = Menu("AdsGetMoney_Button");
  // One refresh may not bring the offer up, so it is asked for up to 100 times; the assert below
  // fails if it still does not show.
  for (int i = 0; i < 100 && !coins->activeSelf(); ++i) gm().RefreshAdsAttribute();
  ASSERT_TRUE(coins->activeSelf());
  const int64_t before = PlayerDataBase::Money();
  Tap(coins);
  EXPECT_FALSE(coins->activeSelf());
  EXPECT_GT(PlayerDataBase::Money(), before);
}

// A game on a data folder of its own, started twice.
TEST(OptionsSaved, TheMusicAndVibrationChoicesSurviveARestart) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "morvane-options-XXXXXX").string();
  // mkdtemp writes the unique suffix over the XXXXXX in place, so it needs a writable buffer, and
  // tmpl is the real path from here on.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  GameOptions o;
  o.dataDir = tmpl;
  bool shakeAtFirst = false;
  {
    // The block ends this session before the second one opens the same folder, so the second has
    // to find the choices in what was saved.
    GameSession game(o);
    ASSERT_TRUE(game.Load());
    for (int i = 0; i < 3; ++i) game.Frame();
    auto* gm = _2_GameManager::Instance;
    shakeAtFirst = gm->isShake;
    gm->ChangeVoiceState();
    gm->ChangeShakePhone();
    for (int i = 0; i < 30; ++i) game.Frame();
    ASSERT_TRUE(game.SaveProgress());
  }
  PlayerDataBase::changeMoney.Clear();
  {
    GameSession game(o);
    ASSERT_TRUE(game.Load());
    for (int i = 0; i < 3; ++i) game.Frame();
    auto* gm = _2_GameManager::Instance;
    EXPECT_FALSE(gm->isVoice);
    EXPECT_FLOAT_EQ(gm->BgmSource->volume, 0);
    // Compared with the value the first game started with, as the test assumes no default.
    EXPECT_EQ(gm->isShake, !shakeAtFirst);
    Node* menu = game.scene().FindPath("UiRoot/MenuPanel");
    EXPECT_EQ(Public::GetChild<Image>(Public::GetChild(menu, "Voice_Button"), "EventTrigger")->sprite()->name,
              "Voice_Off");
  }
  PlayerDataBase::changeMoney.Clear();
  std::filesystem::remove_all(tmpl);
}

}  // namespace
}  // namespace morvane
