// Touches and the mouse of a page turned into the engine's two pointers: the first finger down is
// the primary pointer until it lifts, a second finger meanwhile is the secondary (a press where
// the primary is, so the primary's position does not jump), further fingers are ignored. Points
// come in the page's CSS pixels from the canvas's top-left and go out in the canvas's pixels
// from its bottom-left.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"

namespace morvane {

class Input;

class TouchRouter {
 public:
  /// The canvas as laid out (CSS pixels) and as drawn (pixels).
  void SetCanvas(float cssWidth, float cssHeight, int pixelWidth, int pixelHeight);
  /// Canvas pixels, origin bottom-left, for a point in CSS pixels from the top-left.
  Vec2 ToScreen(float cssX, float cssY) const;

  void TouchStart(Input& in, int64_t id, float cssX, float cssY);
  void TouchMove(Input& in, int64_t id, float cssX, float cssY);
  /// A lifted or cancelled finger.
  void TouchEnd(Input& in, int64_t id, float cssX, float cssY);

  /// button: 0 left, 2 right (the DOM's numbering); others are ignored.
  void MouseDown(Input& in, int button, float cssX, float cssY);
  void MouseUp(Input& in, int button, float cssX, float cssY);
  void MouseMove(Input& in, float cssX, float cssY);
  /// A button let go off the canvas: the press ends where the mouse was last seen on it.
  void MouseUpWhereLastSeen(Input& in, int button);

  /// Lets go of every finger and button (the page was hidden mid-touch).
  void ReleaseAll(Input& in);

  static constexpr int64_t kNone = -1;

 private:
  float cssW_ = 1, cssH_ = 1;
  int pixW_ = 1, pixH_ = 1;
  int64_t primary_ = kNone, secondary_ = kNone;
  Vec2 primaryAt_;
  bool mouse_[2] = {};
  float mouseX_ = 0, mouseY_ = 0;  // CSS pixels
};

}  // namespace morvane
