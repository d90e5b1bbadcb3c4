/*
 * Swaps the designed text of the node's Text component for the localized one, passing the designed
 * text as the fallback; a node without Text is left alone.
 */
#include "framework/LocalizationText.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Text.h"
#include "framework/ZorevevBase.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(LocalizationText);

void LocalizationText::OnFirstFrame() {
  Text* text = node()->GetComponent<Text>();
  if (!text) return;
  text->SetText(ZorevevBase::GetText(Name, text->text()));
}

void LocalizationText::Reflect(Reflector& r) { r.Field("Name", Name); }

}  // namespace morvane
