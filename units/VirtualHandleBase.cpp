/*
 * Places a ring where the touch began and a knob at the drag offset, limited to the ring's radius.
 * The positions are read from Player in each frame; transforms the scene left unbound are looked
 * up by node name in the first frame. Until all three links are set, OnFrame leaves the display as
 * it is.
 */
#include "units/VirtualHandleBase.h"

#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/RectTransform.h"
#include "framework/Public.h"
#include "units/PlayerControllerBase.h"

namespace morvane {

VirtualHandleBase* VirtualHandleBase::Instance = nullptr;

MORVANE_REGISTER_COMPONENT(VirtualHandleBase);

void VirtualHandleBase::OnCreated() {
  Instance = this;
}

void VirtualHandleBase::OnDestroyed() {
  // Another instance may have taken over the pointer by now, and it must stay registered.
  if (Instance == this) Instance = nullptr;
}

void VirtualHandleBase::OnFirstFrame() {
  if (!HandleBase) HandleBase = Public::GetChild<RectTransform>(node(), "HandleBase");
  if (!Handle) Handle = Public::GetChild<RectTransform>(node(), "Handle");
}

void VirtualHandleBase::OnFrame() {
  if (!Player || !HandleBase || !Handle) return;
  const Vec3 start = Player->StartTouchPosition;
  const Vec3 keep = Player->KeepTouchPosition;
  if (start == Vec3::Zero() && keep == Vec3::Zero()) {
    // Parked at the world origin, which the interface layout keeps out of sight.
    HandleBase->node()->SetPosition(Vec3::Zero());
    Handle->node()->SetPosition(Vec3::Zero());
    return;
  }
  HandleBase->SetAnchoredPosition(Vec2{start.x, start.y});
  Vec2 drag{keep.x - start.x, keep.y - start.y};
  const float radius = HandleBase->rect().width * 0.5f;
  const float length = drag.Magnitude();
  // Shortens the drag to the radius and keeps its direction: with a ring 200 wide, a drag of (300,
  // 0) is scaled by 100 / 300 to (100, 0).
  if (length > radius) drag = drag * (radius / length);
  Handle->SetAnchoredPosition(drag);
}

void VirtualHandleBase::Reflect(Reflector& r) {
  r.Field("HandleBase", HandleBase);
  r.Field("Handle", Handle);
  r.Field("Player", Player);
}

}  // namespace morvane
