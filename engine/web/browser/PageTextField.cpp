#include "engine/web/browser/PageTextField.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace morvane {

PageTextField* PageTextField::Instance = nullptr;

namespace {

// The JavaScript of the EM_JS blocks is not C++: clang-format would split its operators.
// clang-format off
// x, y, w, h in CSS pixels from the canvas's top-left; shown 0 hides the <input>.
EM_JS(void, mv_field_place, (int shown, double x, double y, double w, double h, const char* text, int maxLength), {
  if (Module['morvanePlaceField']) Module['morvanePlaceField'](shown, x, y, w, h, UTF8ToString(text), maxLength);
});
// clang-format on

bool Within(const Node* n, const Node* ancestor) {
  for (; n; n = n->parent())
    if (n == ancestor) return true;
  return false;
}

InputField* FindField(Scene& scene) {
  std::vector<InputField*> found;
  for (auto& root : scene.roots()) {
    root->GetComponentsInChildren<InputField>(found, false);
    for (InputField* f : found)
      if (f->IsInteractable()) return f;
    found.clear();
  }
  return nullptr;
}

}  // namespace

void PageTextField::AfterFrame(double cssW, double cssH, int pixW, int pixH) {
  // The menu's field comes and goes with its panel; a look twice a second finds it soon enough.
  if (!field_ || !field_->IsInteractable()) {
    field_ = nullptr;
    if (++sinceScan_ >= 30) {
      sinceScan_ = 0;
      field_ = FindField(scene_);
    }
  }
  InputField* f = field_.Get();
  auto* rt = f ? f->node()->GetComponent<RectTransform>() : nullptr;
  bool show = rt && pixW > 0 && pixH > 0;
  double x = 0, y = 0, w = 0, h = 0;
  if (show) {
    Vec3 c[4];
    rt->GetWorldCorners(c);
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (const Vec3& p : c) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    // Covered by a dialog, or off the screen: no <input> to tap there.
    Graphic* top = scene_.System<UiSystem>().Raycast({(x0 + x1) / 2, (y0 + y1) / 2});
    show = top && top->node() && Within(top->node(), f->node()) && x1 > 0 && y1 > 0 && x0 < pixW && y0 < pixH;
    const double sx = cssW / pixW, sy = cssH / pixH;
    x = x0 * sx;
    w = (x1 - x0) * sx;
    y = (pixH - y1) * sy;
    h = (y1 - y0) * sy;
  }
  // While the player types, the <input> stays where it is even if the layout moves under it.
  if (!show && editing_) return;
  if (!show && !shown_) return;
  // The page's layout is touched only when something moved or changed.
  const std::string text = show ? f->text() : "";
  const int limit = show ? f->characterLimit() : 0;
  if (show == shown_ && x == placed_[0] && y == placed_[1] && w == placed_[2] && h == placed_[3] &&
      text == placedText_ && limit == placedLimit_)
    return;
  shown_ = show;
  placed_[0] = x;
  placed_[1] = y;
  placed_[2] = w;
  placed_[3] = h;
  placedText_ = text;
  placedLimit_ = limit;
  mv_field_place(show ? 1 : 0, x, y, w, h, text.c_str(), limit);
}

void PageTextField::OnPageEvent(Event e, const std::string& text) {
  InputField* f = field_.Get();
  if (!f) return;
  switch (e) {
    case Event::Focus:
      editing_ = true;
      before_ = f->text();
      f->ActivateInputField();
      break;
    case Event::Text:
      f->SetText(text);
      break;
    case Event::Cancel:
      f->SetText(before_);
      [[fallthrough]];
    case Event::End:
      if (e == Event::End) f->SetText(text);
      editing_ = false;
      f->DeactivateInputField();
      break;
  }
}

}  // namespace morvane

extern "C" EMSCRIPTEN_KEEPALIVE void morvane_name_input(int event, const char* text) {
  if (morvane::PageTextField::Instance)
    morvane::PageTextField::Instance->OnPageEvent(static_cast<morvane::PageTextField::Event>(event),
                                                  text ? text : "");
}
