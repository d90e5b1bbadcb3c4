// The menu's name field: a name typed there is the one the record keeps and the one the showcase
// rider wears at once, cut to twelve UTF-16 units like the record's.
#include <gtest/gtest.h>

#include "core/game_fixture.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {
namespace {

using testing_support::GameFixture;

class PlayerName : public GameFixture {
 protected:
  InputField* Field() { return Public::GetChild<InputField>(Ui("MenuPanel"), "InputField", "UserName_Case"); }
  std::string TagText() {
    auto* data = _2_PlayerController::Instance->Unit.Get()->node()->GetComponent<_2_UnitUiData>();
    Node* tag = data ? data->Ui.Get("Information", "NameData_Case") : nullptr;
    Text* t = tag ? tag->GetComponentInChildren<Text>(true) : nullptr;
    return t ? t->text() : "<no name tag>";
  }
};

TEST_F(PlayerName, ATypedNameIsSavedAndWornByTheShowcaseRiderAtOnce) {
  StartGame();
  InputField* field = Field();
  ASSERT_NE(field, nullptr);
  struct Case {
    const char* typed;
    const char* shown;
  } cases[] = {{"Ada", "Ada"}, {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL"}};
  for (const Case& c : cases) {
    field->ActivateInputField();
    field->SetText(c.typed);
    field->DeactivateInputField();
    EXPECT_EQ(PlayerDataBase::PlayerName(), c.shown);
    EXPECT_EQ(TagText(), c.shown) << "the rider in the menu still wears the old name";
    EXPECT_EQ(_2_PlayerController::Instance->Unit.Get()->node()->name(), c.shown);
    EXPECT_EQ(field->text(), c.shown) << "the field shows what was kept";
  }
}

}  // namespace
}  // namespace morvane
