// Small lookups the manager's state files share (defined in core/_2_GameManager_Hooks.cpp).
#pragma once

#include <string>
#include <vector>

namespace morvane::manager_panels {

/// Shows those panels under the interface root and hides the others.
void ShowOnlyPanels(std::vector<std::string> names);
/// A rewarded video can be shown now.
bool RewardedReady();
/// The platform is the editor.
bool IsEditorPlatform();

}  // namespace morvane::manager_panels
