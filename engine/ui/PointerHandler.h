// What the event system sends to interface components. A component takes part by also deriving
// from PointerHandler and saying which events it takes; the event system gives each event to the
// nearest taker on the hit node or its ancestors (active and enabled components only). A taker
// that passes events through (EventTrigger) gets them and lets them go on to the next one above.
#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace morvane {

/// The primary pointer as the event system sees it.
struct PointerEventData {
  Vec2 position;                  ///< screen pixels, origin bottom-left
  Vec2 delta;                     ///< movement since the last frame
  Vec2 pressPosition;             ///< where the press began
  NodeRef pointerCurrentRaycast;  ///< the topmost hit graphic's node
  NodeRef pointerPress;           ///< the node that took the press (null once a drag took over)
  NodeRef rawPointerPress;        ///< the hit node at the press
  NodeRef pointerDrag;            ///< the node that takes drags
  bool dragging = false;
  bool eligibleForClick = false;
};

/// Event bits, for PointerHandler::PointerEvents().
enum PointerEventBits : uint32_t {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kPointerEnter = 1u << 3,
  kPointerExit = 1u << 4,
  kPointerDrag = 1u << 5,  ///< initialise-potential-drag, begin, drag and end drag
  kSelect = 1u << 6,       ///< select and deselect
};

/// Receiver of pointer events (mixed into components).
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// The events this handler takes (PointerEventBits).
  virtual uint32_t PointerEvents() const = 0;
  /// True when events go on to the next taker above after this one (observers such as triggers).
  virtual bool PassesEventsThrough() const { return false; }
  virtual void OnPointerDown(PointerEventData& e) { (void)e; }
  virtual void OnPointerUp(PointerEventData& e) { (void)e; }
  virtual void OnPointerClick(PointerEventData& e) { (void)e; }
  virtual void OnPointerEnter(PointerEventData& e) { (void)e; }
  virtual void OnPointerExit(PointerEventData& e) { (void)e; }
  /// A press landed on this drag handler; a drag may follow.
  virtual void OnInitializePotentialDrag(PointerEventData& e) { (void)e; }
  virtual void OnBeginDrag(PointerEventData& e) { (void)e; }
  virtual void OnDrag(PointerEventData& e) { (void)e; }
  virtual void OnEndDrag(PointerEventData& e) { (void)e; }
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

}  // namespace morvane
