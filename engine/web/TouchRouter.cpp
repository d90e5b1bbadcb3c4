/*
 * Feeds page touches and mouse events to Input as primary and secondary presses. SetCanvas
 * supplies the scale that ToScreen applies to incoming points. Fingers take precedence: while a
 * primary finger is down, new mouse presses and moves are held back.
 */
#include "engine/web/TouchRouter.h"

#include "engine/input/Input.h"

namespace morvane {

void TouchRouter::SetCanvas(float cssWidth, float cssHeight, int pixelWidth, int pixelHeight) {
  // Sizes of zero or less become 1, since ToScreen divides by the CSS size.
  cssW_ = cssWidth > 0 ? cssWidth : 1;
  cssH_ = cssHeight > 0 ? cssHeight : 1;
  pixW_ = pixelWidth > 0 ? pixelWidth : 1;
  pixH_ = pixelHeight > 0 ? pixelHeight : 1;
}

Vec2 TouchRouter::ToScreen(float x, float y) const {
  // With 400x300 CSS pixels drawn as 800x600, the point (100, 75) becomes (200, 600 - 150) = (200,
  // 450).
  return {x * static_cast<float>(pixW_) / cssW_,
          static_cast<float>(pixH_) - y * static_cast<float>(pixH_) / cssH_};
}

void TouchRouter::TouchStart(Input& in, int64_t id, float x, float y) {
  if (primary_ == kNone) {
    primary_ = id;
    primaryAt_ = ToScreen(x, y);
    in.InjectPointerDown(Input::kPrimary, primaryAt_);
  } else if (secondary_ == kNone && id != primary_) {
    secondary_ = id;
    in.InjectPointerDown(Input::kSecondary, primaryAt_);
  }
}

void TouchRouter::TouchMove(Input& in, int64_t id, float x, float y) {
  // The secondary finger's movement is dropped, as its press and release use the primary's
  // position.
  if (id != primary_) return;
  primaryAt_ = ToScreen(x, y);
  in.InjectPointerMove(primaryAt_);
}

void TouchRouter::TouchEnd(Input& in, int64_t id, float x, float y) {
  if (id == primary_) {
    primaryAt_ = ToScreen(x, y);
    in.InjectPointerUp(Input::kPrimary, primaryAt_);
    primary_ = kNone;
  } else if (id == secondary_) {
    in.InjectPointerUp(Input::kSecondary, primaryAt_);
    secondary_ = kNone;
  }
}

void TouchRouter::MouseDown(Input& in, int button, float x, float y) {
  const int b = button == 0 ? Input::kPrimary : button == 2 ? Input::kSecondary : -1;
  if (b < 0 || mouse_[b]) return;
  mouseX_ = x;
  mouseY_ = y;
  // A finger on the screen owns the pointer; the mouse waits.
  if (primary_ != kNone) return;
  mouse_[b] = true;
  in.InjectPointerDown(b, ToScreen(x, y));
}

void TouchRouter::MouseUp(Input& in, int button, float x, float y) {
  const int b = button == 0 ? Input::kPrimary : button == 2 ? Input::kSecondary : -1;
  // Only a press that was injected gets a release, even if a finger has come down since.
  if (b < 0 || !mouse_[b]) return;
  mouse_[b] = false;
  mouseX_ = x;
  mouseY_ = y;
  in.InjectPointerUp(b, ToScreen(x, y));
}

void TouchRouter::MouseMove(Input& in, float x, float y) {
  // Remembered even while a finger owns the pointer, for MouseUpWhereLastSeen.
  mouseX_ = x;
  mouseY_ = y;
  if (primary_ != kNone) return;
  in.InjectPointerMove(ToScreen(x, y));
}

void TouchRouter::MouseUpWhereLastSeen(Input& in, int button) {
  MouseUp(in, button, mouseX_, mouseY_);
}

void TouchRouter::ReleaseAll(Input& in) {
  // Only pointers that are down get a release, so a second call injects nothing.
  if (primary_ != kNone) in.InjectPointerUp(Input::kPrimary, primaryAt_);
  if (secondary_ != kNone) in.InjectPointerUp(Input::kSecondary, primaryAt_);
  primary_ = secondary_ = kNone;
  for (int b = 0; b < 2; ++b)
    if (mouse_[b]) {
      mouse_[b] = false;
      in.InjectPointerUp(b, primaryAt_);
    }
}

}  // namespace morvane
