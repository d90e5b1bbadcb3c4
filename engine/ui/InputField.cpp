/*
 * Keeps one string that grows and shrinks at its end. While an edit is under way, OnFrame passes
 * typed characters and Backspace to SetText, which cuts to the limit, refreshes the text and
 * placeholder nodes, then notifies. Ending by Return, Escape, deselection, disabling or lost
 * interactability goes through DeactivateInputField, so onEndEdit runs once per edit.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Utf8.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(InputField);

std::string InputField::Limited(const std::string& t) const {
  if (characterLimit_ <= 0) return t;
  // The limit counts UTF-16 units but the string is UTF-8, so it is turned into a byte length
  // first.
  return t.substr(0, Utf8PrefixForUtf16Units(t, static_cast<size_t>(characterLimit_)));
}

void InputField::Show() {
  if (Text* t = textComponent_.Get()) t->SetText(text_);
  if (Graphic* p = placeholder_.Get(); p && p->node()) p->node()->SetActive(text_.empty());
}

void InputField::SetTextWithoutNotify(const std::string& t) {
  text_ = Limited(t);
  Show();
}

void InputField::SetText(const std::string& t) {
  std::string v = Limited(t);
  // Compared after the cut: with limit 3 and "abc", typing "d" yields "abc" again and no event
  // runs.
  if (v == text_) return;
  text_ = v;
  Show();
  onValueChanged.Invoke(text_);
}

void InputField::SetCharacterLimit(int n) {
  characterLimit_ = n < 0 ? 0 : n;
  SetText(text_);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  original_ = text_;
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Cleared before the event, so a listener that ends the edit again returns early above.
  focused_ = false;
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  ActivateInputField();
}

void InputField::OnSelect() {
  Selectable::OnSelect();
  ActivateInputField();
}

void InputField::OnDeselect() {
  DeactivateInputField();
  Selectable::OnDeselect();
}

void InputField::OnFrame() {
  if (!focused_) return;
  if (!IsInteractable()) {
    DeactivateInputField();
    return;
  }
  Input& in = scene().input();
  if (in.GetKeyDown(Key::Escape)) {
    // Restored first, so onEndEdit receives the original text.
    SetText(original_);
    DeactivateInputField();
    return;
  }
  std::string typed;
  for (uint32_t cp : DecodeUtf8(in.inputString()))
    if (cp >= 0x20 && cp != 0x7F) AppendUtf8(typed, cp);
  if (!typed.empty()) SetText(text_ + typed);
  if (in.GetKeyDown(Key::Backspace) && !text_.empty()) {
    std::string t = text_;
    PopLastCodePoint(t);
    SetText(t);
  }
  if (in.GetKeyDown(Key::Return)) DeactivateInputField();
}

void InputField::OnEnabled() {
  Selectable::OnEnabled();
  Show();
}

void InputField::OnDisabled() {
  DeactivateInputField();
  Selectable::OnDisabled();
}

void InputField::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("text", text_);
  r.Field("characterLimit", characterLimit_);
  r.Field("textComponent", textComponent_);
  r.Field("placeholder", placeholder_);
  r.Field("onValueChanged", onValueChanged);
  r.Field("onEndEdit", onEndEdit);
}

}  // namespace morvane
