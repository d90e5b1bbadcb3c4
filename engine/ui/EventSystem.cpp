/*
 * Turns the primary pointer's state into press, drag, click, hover and selection calls on
 * interface nodes. Process takes a press through Press, MoveAndDrag and Release; each finds the
 * node under the pointer by a raycast, and data_, pressChain_, downReceivers_ and hovered_ carry
 * the press from one to the next. Takers of an event are sought from the hit node upwards, and one
 * that passes events through does not end the search. Nodes are remembered as handles, because a
 * handler may destroy them between steps.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene_data/ComponentRegistry.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(EventSystem);

namespace {

Ref<EventSystem>& Current() {
  static Ref<EventSystem> c;
  return c;
}

// The handlers of an event on one node, as handles: a handler may destroy or disable others.
std::vector<Ref<Component>> HandlersOn(Node* n, uint32_t bit) {
  std::vector<Ref<Component>> out;
  if (!n) return out;
  for (auto& c : n->components()) {
    if (!c->isActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<PointerHandler*>(c.get()); h && (h->PointerEvents() & bit))
      out.emplace_back(c.get());
  }
  return out;
}

template <class F>
void Execute(Node* n, uint32_t bit, F&& call) {
  // The list is complete before the first call, so a handler added by a call misses this event and
  // one disabled by an earlier call is skipped.
  for (Ref<Component>& r : HandlersOn(n, bit)) {
    Component* c = r.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    if (h && (h->PointerEvents() & bit)) call(h);
  }
}

// One handler that does not pass events through is enough for the node to keep the event; Execute
// still calls the others on it.
bool Keeps(Node* n, uint32_t bit) {
  for (Ref<Component>& r : HandlersOn(n, bit))
    if (!dynamic_cast<PointerHandler*>(r.Get())->PassesEventsThrough()) return true;
  return false;
}

// The first node from start upwards with a taker of the event that keeps it.
Node* FindHandlerNode(Node* start, uint32_t bit) {
  for (Node* n = start; n; n = n->parent())
    if (Keeps(n, bit)) return n;
  return nullptr;
}

// Sends the event up from start, to the takers that pass it on and to the first node that keeps it,
// which is returned. Every node that got it is added to reached.
template <class F>
Node* ExecuteHierarchy(Node* start, uint32_t bit, F&& call, std::vector<NodeRef>& reached) {
  for (Node* n = start; n; n = n->parent()) {
    if (HandlersOn(n, bit).empty()) continue;
    // Decided before the calls, since a handler may disable itself and change the answer.
    bool keeps = Keeps(n, bit);
    Execute(n, bit, call);
    reached.emplace_back(n);
    if (keeps) return n;
  }
  return nullptr;
}

bool Contains(const std::vector<NodeRef>& v, const Node* n) {
  for (const NodeRef& r : v)
    if (r.Get() == n) return true;
  return false;
}

}  // namespace

EventSystem* EventSystem::current() {
  return Current().Get();
}

void EventSystem::OnEnabled() {
  Current() = this;
  if (node() && node()->scene()) node()->scene()->System<UiSystem>();
}

void EventSystem::OnDisabled() {
  // If B was enabled after A, B is current, and disabling A must not clear it.
  if (Current() == this) Current() = nullptr;
}

void EventSystem::OnDestroyed() {
  if (Current() == this) Current() = nullptr;
}

void EventSystem::SetSelectedGameObject(Node* n) {
  if (selecting_) return;  // a select handler selecting again would recurse
  Node* old = selected_.Get();
  if (old == n) return;
  selecting_ = true;
  if (old) Execute(old, kSelect, [](PointerHandler* h) { h->OnDeselect(); });
  // OnDeselect runs while selected_ still names the old node, OnSelect once it names the new one.
  selected_ = n;
  if (n) Execute(n, kSelect, [](PointerHandler* h) { h->OnSelect(); });
  selecting_ = false;
}

Graphic* EventSystem::Raycast(Vec2 screen) const {
  if (!node() || !node()->scene()) return nullptr;
  return node()->scene()->System<UiSystem>().Raycast(screen);
}

Node* EventSystem::HitNode(Vec2 pos) const {
  Graphic* g = Raycast(pos);
  return g ? g->node() : nullptr;
}

bool EventSystem::IsPointerOverUI() const {
  if (!node() || !node()->scene()) return false;
  Scene& s = *node()->scene();
  Vec2 pos = s.input().pointerPosition();
  // Repeated questions in one frame cost one raycast; a new frame asks again even for a still
  // pointer, as the interface may have changed below it.
  if (overUiFrame_ != s.time().frameCount() || !(overUiPos_ == pos)) {
    overUiFrame_ = s.time().frameCount();
    overUiPos_ = pos;
    overUi_ = HitNode(pos) != nullptr;
  }
  return overUi_;
}

void EventSystem::Process() {
  if (!node() || !node()->scene()) return;
  Input& in = node()->scene()->input();
  Vec2 pos = in.pointerPosition();
  bool down = in.GetPointerDown(Input::kPrimary);
  bool held = in.GetPointer(Input::kPrimary);
  bool up = in.GetPointerUp(Input::kPrimary);
  if (down) {
    if (pressActive_) Release(lastPos_);  // the release of the last press was never seen
    Press(pos);
  }
  // A press and release within one frame run all three steps; the move then has a zero delta, so
  // no drag starts and a click stays possible.
  if (pressActive_ && (held || up)) MoveAndDrag(pos);
  if (pressActive_ && up) Release(pos);
}

void EventSystem::Press(Vec2 pos) {
  data_ = PointerEventData{};
  data_.position = pos;
  data_.pressPosition = pos;
  data_.eligibleForClick = true;
  lastPos_ = pos;
  pressActive_ = true;
  Node* hit = HitNode(pos);
  data_.pointerCurrentRaycast = hit;
  data_.rawPointerPress = hit;
  pressChain_.clear();
  for (Node* n = hit; n; n = n->parent()) pressChain_.emplace_back(n);
  // Pressing away from the selected control deselects it, before the pointer-down handlers run and
  // may select another.
  if (FindHandlerNode(hit, kSelect) != currentSelectedGameObject()) SetSelectedGameObject(nullptr);
  UpdateHover(hit);
  downReceivers_.clear();
  Node* press = ExecuteHierarchy(
      hit, kPointerDown, [this](PointerHandler* h) { h->OnPointerDown(data_); }, downReceivers_);
  // A control that takes clicks but not pointer-down still counts as pressed, so that Release can
  // match it.
  if (!press) press = FindHandlerNode(hit, kPointerClick);
  data_.pointerPress = press;
  Node* drag = FindHandlerNode(hit, kPointerDrag);
  data_.pointerDrag = drag;
  if (drag) Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnInitializePotentialDrag(data_); });
}

void EventSystem::SendUp(const Node* except) {
  std::vector<NodeRef> targets;
  // Swapping empties the list before the calls, so the up is not sent twice: after a drag has
  // begun, Release finds neither receivers nor a pointerPress.
  targets.swap(downReceivers_);
  if (Node* p = data_.pointerPress.Get(); p && !Contains(targets, p)) targets.emplace_back(p);
  for (NodeRef& r : targets)
    if (Node* n = r.Get(); n && n != except)
      Execute(n, kPointerUp, [this](PointerHandler* h) { h->OnPointerUp(data_); });
}

void EventSystem::MoveAndDrag(Vec2 pos) {
  data_.delta = pos - lastPos_;
  data_.position = pos;
  lastPos_ = pos;
  Node* hit = HitNode(pos);
  data_.pointerCurrentRaycast = hit;
  UpdateHover(hit);
  Node* drag = data_.pointerDrag.Get();
  if (!drag || data_.delta.SqrMagnitude() <= 0) return;
  if (!data_.dragging) {
    auto t = static_cast<float>(pixelDragThreshold_);
    // Measured from the press position, so slow movement adds up. With a threshold of 10, an
    // offset of (6, 8) gives 100 and starts the drag, while (6, 7) gives 85 and does not.
    if ((pos - data_.pressPosition).SqrMagnitude() < t * t) return;
    data_.dragging = true;
    Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnBeginDrag(data_); });
  }
  if (data_.eligibleForClick || data_.pointerPress.Get()) {
    // The drag takes over: what was pressed lets go and will not click.
    SendUp(drag);
    data_.eligibleForClick = false;
    data_.pointerPress = nullptr;
  }
  Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnDrag(data_); });
}

void EventSystem::Release(Vec2 pos) {
  data_.position = pos;
  Node* hit = HitNode(pos);
  data_.pointerCurrentRaycast = hit;
  Node* press = data_.pointerPress.Get();
  SendUp(nullptr);
  if (data_.eligibleForClick) {
    // Released over what was pressed: triggers on the way up click, then the control itself.
    Node* click = FindHandlerNode(hit, kPointerClick);
    // Nodes below the click taker only pass the event on, and click if they were under the press
    // too. The taker itself must be the pressed node: pressing a button's label and releasing on
    // its icon leads to the same button twice, so it clicks.
    for (Node* n = hit; n && n != click; n = n->parent())
      if (Contains(pressChain_, n))
        Execute(n, kPointerClick, [this](PointerHandler* h) { h->OnPointerClick(data_); });
    if (click && click == press)
      Execute(click, kPointerClick, [this](PointerHandler* h) { h->OnPointerClick(data_); });
  }
  if (Node* drag = data_.pointerDrag.Get(); drag && data_.dragging)
    Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnEndDrag(data_); });
  data_.pointerPress = nullptr;
  data_.rawPointerPress = nullptr;
  data_.pointerDrag = nullptr;
  data_.dragging = false;
  data_.eligibleForClick = false;
  pressChain_.clear();
  pressActive_ = false;
  // Hover lasts only as long as a press, so whatever is still entered gets its exit here.
  UpdateHover(nullptr);
}

void EventSystem::UpdateHover(Node* hit) {
  std::vector<NodeRef> chain;
  for (Node* n = hit; n; n = n->parent()) chain.emplace_back(n);
  auto contains = [](const std::vector<NodeRef>& v, Node* n) {
    return std::any_of(v.begin(), v.end(), [n](const NodeRef& r) { return r.Get() == n; });
  };
  std::vector<NodeRef> old;
  // Only the difference between the chains is told, exits first: moving from A to its sibling B
  // exits A and enters B, while their shared parent hears nothing. hovered_ already holds the new
  // chain when the handlers run.
  old.swap(hovered_);
  hovered_ = chain;
  for (NodeRef& r : old)
    if (Node* n = r.Get(); n && !contains(chain, n))
      Execute(n, kPointerExit, [this](PointerHandler* h) { h->OnPointerExit(data_); });
  for (NodeRef& r : chain)
    if (Node* n = r.Get(); n && !contains(old, n))
      Execute(n, kPointerEnter, [this](PointerHandler* h) { h->OnPointerEnter(data_); });
}

void EventSystem::Reflect(Reflector& r) {
  r.Field("pixelDragThreshold", pixelDragThreshold_);
}

}  // namespace morvane
