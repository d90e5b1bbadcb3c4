/*
 * Polls the reader's two touch positions after each frame and switches the Graphics under the node
 * only when the answer differs from the one last applied.
 */
#include "ui/StickView.h"

#include <vector>

#include "engine/core/Node.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "units/PlayerControllerBase.h"
#include "units/VirtualHandleBase.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(StickView);

void StickView::OnFirstFrame() {
  Show(false);
}

void StickView::OnAfterFrame() {
  auto* stick = node()->GetComponent<VirtualHandleBase>();
  // With no stick or no reader this counts as no touch, and the images stay hidden.
  PlayerControllerBase* reader = stick ? stick->Player.Get() : nullptr;
  const bool touching =
      reader && !(reader->StartTouchPosition == Vec3::Zero() && reader->KeepTouchPosition == Vec3::Zero());
  if (touching != shown_) Show(touching);
}

void StickView::Show(bool on) {
  shown_ = on;
  std::vector<Graphic*> images;
  node()->GetComponentsInChildren<Graphic>(images, true);
  for (Graphic* g : images) g->SetEnabled(on);
}

}  // namespace morvane
