// Screenshots of the menu between rounds in a window under a virtual display: the day's sign-in
// dialog a new player meets, the menu with its upgrades and offer once it is claimed, and the
// option strip folded out. Each is drawn, and none looks like another.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/GameSession.h"
#include "core/_2_GameManager.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "game_window_fixture.h"
#include "ui/_2_UiController.h"

namespace morvane {
namespace {

class WindowMenuScreenshot : public GameWindowTest {
 protected:
  Node* Ui(const std::string& panel, const std::string& name) {
    return Public::GetChild(_2_UiController::Instance->uiPanels.Get(panel)->gameObject.Get(), name);
  }
};

TEST_F(WindowMenuScreenshot, TheSignInDialogTheMenuAndTheOptionStripAreDrawnAndDiffer) {
  Run(20);
  TextureRef dialog = Shot();
  ASSERT_TRUE(dialog);
  EXPECT_GT(DistinctColours(*dialog), 8) << "the sign-in dialog looks blank";
  Node* claim = Ui("DialogBoxPanel", "SignIn_Button");
  ASSERT_TRUE(claim->activeInHierarchy());

  Click(claim);
  Run(40);  // the coins fly home
  TextureRef menu = Shot();
  ASSERT_TRUE(menu);
  EXPECT_GT(DistinctColours(*menu), 8) << "the menu looks blank";
  EXPECT_GT(DifferentFraction(*dialog, *menu), 0.2) << "the menu looks like the dialog over it";
  // The upgrade row is drawn where its buttons are.
  for (const char* b : {"Speed_Button", "Strong_Button", "AdsGetTime_Button"}) {
    const RectF r = ScreenRect(Ui("MenuPanel", b));
    EXPECT_GE(r.width, 44 * kW / 540.0f) << b;  // a finger's width on a 540 x 960 phone
    EXPECT_GE(r.height, 44 * kH / 960.0f) << b;
    EXPECT_GT(DifferentFraction(*dialog, *menu, r), 0.3) << b << " hidden by the dialog, shown after";
  }

  Node* toggle = Ui("MenuPanel", "OptionState_Button");
  Click(toggle);
  Run(20);
  TextureRef strip = Shot();
  ASSERT_TRUE(strip);
  EXPECT_GT(DistinctColours(*strip), 8);
  const RectF where = ScreenRect(Ui("MenuPanel", "OptionStrip_Case"));
  EXPECT_GT(where.y, kH * 0.5f);  // folded out from the top
  EXPECT_GT(DifferentFraction(*menu, *strip, where), 0.3) << "the strip is not drawn where it folds out";
  EXPECT_LT(DifferentFraction(*menu, *strip), 0.3) << "the rest of the menu stays as it was";
  EXPECT_GT(DifferentFraction(*dialog, *strip), 0.2);
}

}  // namespace
}  // namespace morvane
