// The menu's small machinery kept by the manager: the player's name.
#include "core/_2_GameManager.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "framework/Public.h"
#include "progression/PlayerDataBase.h"
#include "ui/_2_UiController.h"
#include "ui/_2_UnitUiData.h"
#include "units/_2_PlayerController.h"
#include "units/_2_UnitController.h"

namespace morvane {

void _2_GameManager::RefreshPlayerName() {
  const std::string name = PlayerDataBase::PlayerName();
  if (_2_UiController::Instance) {
    if (ObjectPack* menu = _2_UiController::Instance->uiPanels.Get("MenuPanel"))
      if (auto* field = Public::GetChild<InputField>(menu->gameObject.Get(), "InputField", "UserName_Case"))
        field->SetTextWithoutNotify(name);
  }
  _2_UnitController* player = _2_PlayerController::Instance ? _2_PlayerController::Instance->Unit.Get() : nullptr;
  if (!player) return;
  if (auto* data = player->node()->GetComponent<_2_UnitUiData>()) {
    data->UserName = name;
    player->node()->SetName(name);
    if (Node* tag = data->Ui.Get("Information", "NameData_Case"))
      if (auto* text = tag->GetComponentInChildren<Text>(true)) text->SetText(name);
  }
}

}  // namespace morvane
