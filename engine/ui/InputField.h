// A one-line text entry. Pressing it selects it and starts editing; typed text (Input's
// inputString) is appended up to characterLimit UTF-16 units, Backspace removes the last
// character, Return ends the edit, Escape restores the text from before the edit and ends it;
// losing the selection ends it too. onValueChanged runs on every change (also when code sets
// the text), onEndEdit when an edit ends; both hand the text to bound calls without an argument.
//
// Scene fields: Selectable's, "text", "characterLimit" (0: none), "textComponent" (node path of
// the Text that shows the text), "placeholder" (node path of a Graphic shown while the text is
// empty), "onValueChanged", "onEndEdit" ({"calls": [...]}).
#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace morvane {

/// A one-line text entry.
class InputField : public Selectable {
  MORVANE_COMPONENT(InputField)
 public:
  const std::string& text() const { return text_; }
  /// Sets the text (cut to the limit) and runs onValueChanged when it changed.
  void SetText(const std::string& t);
  /// Sets the text without running onValueChanged.
  void SetTextWithoutNotify(const std::string& t);
  int characterLimit() const { return characterLimit_; }
  void SetCharacterLimit(int n);
  Text* textComponent() const { return textComponent_.Get(); }
  void SetTextComponent(Text* t) { textComponent_ = t; }
  Graphic* placeholder() const { return placeholder_.Get(); }
  void SetPlaceholder(Graphic* g) { placeholder_ = g; }
  /// Whether an edit is under way.
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  /// Ends the edit (runs onEndEdit when one was under way).
  void DeactivateInputField();

  ActionEvent onValueChanged;
  ActionEvent onEndEdit;

  uint32_t PointerEvents() const override { return Selectable::PointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;
  /// Reads this frame's typing while focused.
  void OnFrame() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void Reflect(Reflector& r) override;

 private:
  std::string Limited(const std::string& t) const;
  void Show();

  std::string text_;
  int characterLimit_ = 0;
  Ref<Text> textComponent_;
  Ref<Graphic> placeholder_;
  bool focused_ = false;
  std::string original_;
};

}  // namespace morvane
