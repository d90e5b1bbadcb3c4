// A phone types into a page's own <input>, with its keyboard and its input methods (pinyin and
// the rest), not into the canvas. The page keeps one <input> laid over the interface's text field
// while the field shows and nothing covers it, so the player's tap lands on the <input> itself
// and the browser opens the keyboard; what is typed goes into the field, and the edit ends (the
// field's onEndEdit) when the <input> lets go of the keyboard.
#pragma once

#include <string>

#include "engine/core/Object.h"

namespace morvane {

class Scene;
class InputField;

class PageTextField {
 public:
  explicit PageTextField(Scene& scene) : scene_(scene) {}
  /// After every frame: finds the field now and then, and lays the <input> over it or hides it.
  /// css*: the canvas's CSS size; pix*: its pixel size.
  void AfterFrame(double cssW, double cssH, int pixW, int pixH);

  enum class Event { Focus = 0, Text = 1, End = 2, Cancel = 3 };
  /// What the page's <input> did.
  void OnPageEvent(Event e, const std::string& text);

  /// The page's one field (null before a platform made it).
  static PageTextField* Instance;

 private:
  Scene& scene_;
  Ref<InputField> field_;
  int sinceScan_ = 1 << 20;
  bool shown_ = false;
  bool editing_ = false;
  std::string before_;     // the text when the edit began, for a cancel
  double placed_[4] = {};  // where the <input> was last put
  std::string placedText_;
  int placedLimit_ = 0;
};

}  // namespace morvane
