/*
 * Starts the game on the shipped scene and checks that what the code looks up by name or path is
 * really there. Each test calls StartGame first, because the manager and the controllers are then
 * reached through gm() and the static Instance pointers. Most lookups use EXPECT with the name as
 * the message, so one run lists several gaps; ASSERT guards pointers and lists that later lines
 * use. The first test covers the registered objects, prefabs, colours and voices, the second the
 * panels and buttons, the last the music, opponent names and texts.
 */
#include <gtest/gtest.h>

#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "framework/FileDataBase.h"
#include "framework/Localization.h"
#include "framework/VoiceTeam.h"
#include "game_fixture.h"
#include "legacy/_1_ViceUiController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class ShippedScene : public GameFixture {};

TEST_F(ShippedScene, HasEveryObjectTheGameLooksUpByName) {
  StartGame();
  auto& s = gm().sundries;
  for (const char* name : {"UnitsCase", "CenterPoint", "ClearPlace", "Effect_Case", "Things", "Flagments",
                           "WorldUi", "WeaponsPoint", "Goods_Camera", "UiModelPanel"})
    EXPECT_NE(s.Get("SceneObject", name), nullptr) << name;
  // The same name is asked for again with a type: the node must exist and also carry a Camera.
  EXPECT_NE(s.Get<Camera>("SceneObject", "Goods_Camera"), nullptr);
  for (const char* name : {"AttackRange_Case", "DataCircle_Image"})
    EXPECT_NE(s.Get("Prefab", name), nullptr) << name;
  EXPECT_NE(s.Get("Temporary", "Fps_Text"), nullptr);
  for (const char* c : {"Grey_0", "Green_0", "SkyBlue_0", "Pink_0", "Orange_0"})
    EXPECT_NE(s.GetColor(c), Rgba::Clear()) << c;
  EXPECT_TRUE(s.numberGroup.Find("UnitSkinContenPage"));
  EXPECT_TRUE(s.numberGroup.Find("WeaponSkinContenPage"));
  EXPECT_NE(s.voiceGroup.Get("PressButton"), nullptr);
  // These must stop the test on failure, because the voice of the "Dead" entry is read through the
  // pointer two lines down.
  ASSERT_NE(gm().VoiceEffects->Get("Default", "Dead"), nullptr);
  ASSERT_NE(gm().VoiceEffects->Get("Default", "BeAttacked"), nullptr);
  EXPECT_NE(gm().VoiceEffects->Get("Default", "Dead")->voice, nullptr);

  // The UI controller keeps a registry of its own, apart from the manager's, so its names are
  // checked separately.
  auto& ui = _2_UiController::Instance->sundries;
  for (const char* name :
       {"CountDownTime_Text", "ViceCountDownTime_Text", "MoneyPerformance_Case", "Hand_0", "Hand_1"})
    EXPECT_NE(ui.Get("SceneObject", name), nullptr) << name;
  EXPECT_NE(ui.Get("Prefab", "Coin_Image"), nullptr);
  EXPECT_NE(ui.GetObjectGroup("RewardButtons"), nullptr);

  ASSERT_NE(_1_ViceUiController::Instance, nullptr);
  auto& vice = _1_ViceUiController::Instance->sundries;
  for (const char* name : {"NameData_Case", "BonusScore_Text", "Mark_Image"})
    EXPECT_NE(vice.Get("Prefab", name), nullptr) << name;
  for (const char* name : {"Name_Case", "Mark_Case", "BonusScore_Case"})
    EXPECT_NE(vice.Get("SceneObject", name), nullptr) << name;
  // These two are found by path below the controller's node and not through its registry, so
  // renaming or moving either node breaks the lookup.
  Node* viceNode = _1_ViceUiController::Instance->node();
  EXPECT_NE(viceNode->FindPath("WeaponSize_Case/WeaponSize_Image"), nullptr);
  EXPECT_NE(viceNode->FindPath("WeaponSize_Case/WeaponSize_Text"), nullptr);
}

TEST_F(ShippedScene, HasThePanelsAndTheirNamedControls) {
  StartGame();
  Node* root = _2_UiController::Instance->node();
  for (const char* p : {"MenuPanel", "PublicPanel", "BasePanel", "GamingPanel", "EndPanel"}) {
    EXPECT_NE(root->Find(p), nullptr) << p;
    // A panel has to exist twice under the same name: as a child node of the UI root and as an
    // entry in uiPanels.
    EXPECT_TRUE(_2_UiController::Instance->uiPanels.Find(p)) << p;
  }
  for (const char* path :
       {"MenuPanel/TitleBackGround_Image", "MenuPanel/Title_Image", "MenuPanel/UserName_Case/InputField",
        "PublicPanel/MoneyData_Case/Text", "PublicPanel/PayMoney_Case", "GamingPanel/Rank_Case",
        "EndPanel/Background_Image", "EndPanel/Relife_Case/ProgressStrip_Image",
        "EndPanel/Relife_Case/Continue_Button", "EndPanel/Relife_Case/CountDownTime_Text",
        "EndPanel/Default_Settlement_Case/Title_Text",
        "EndPanel/Default_Settlement_Case/Buttons_Case/AdsAccept_Button", "DialogBoxPanel/Black_Image"})
    EXPECT_NE(root->FindPath(path), nullptr) << path;
  Node* rows = root->FindPath("EndPanel/Default_Settlement_Case/Rank_Case");
  ASSERT_NE(rows, nullptr);
  // Eight is the least; a scene with more rows passes too, and the loop then checks the parts of
  // the extra ones as well.
  ASSERT_GE(rows->childCount(), 8);
  for (int i = 0; i < rows->childCount(); ++i)
    for (const char* part : {"Name_Text", "Number_Text", "Explain_Text", "GainMoney_Text", "Coin_Image"})
      EXPECT_NE(Public::GetChild(rows->GetChild(i), part), nullptr) << i << " " << part;
  // The controls are bound to the manager.
  for (auto [path, method] :
       {std::pair{"MenuPanel/Start_Button", "StartGame"},
        std::pair{"EndPanel/Relife_Case/Continue_Button", "ReLife"},
        std::pair{"EndPanel/Default_Settlement_Case/Buttons_Case/Return_Button", "TurnToMenu"}}) {
    auto* b = root->FindPath(path)->GetComponent<Button>();
    ASSERT_NE(b, nullptr) << path;
    // Checked first because the next line indexes the list. Only the first bound call is compared,
    // so further calls on the same button are allowed.
    ASSERT_FALSE(b->onClick.calls.empty()) << path;
    EXPECT_EQ(b->onClick.calls[0].method, method);
  }
}

TEST_F(ShippedScene, HasMusicTextsAndOpponentNames) {
  StartGame();
  ASSERT_FALSE(gm().Bgms.empty());
  for (auto& clip : gm().Bgms) {
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(clip->length(), 5.0f);
  }
  EXPECT_TRUE(gm().BgmSource->isPlaying());
  EXPECT_GE(FileDataBase::UserNames.size(), 60u);
  // Each key is read in columns 0 and 1, so the nine keys make 18 lookups. A failure prints key
  // and column joined, such as "Metre1".
  for (const char* key : {"GameOver", "TimeOver", "Metre", "Second", "WatchVedio", "Skin_Button_Select",
                          "Skin_Button_Used", "Daily_Notification", "txtShareContent"})
    for (int col : {0, 1})
      EXPECT_NE(Localization::getInstance()->getLocalString(key, "", col), "") << key << col;
}

}  // namespace
}  // namespace morvane
