#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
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

Node* FindHandlerNode(Node* start, uint32_t bit) {
  for (Node* n = start; n; n = n->parent())
    if (!HandlersOn(n, bit).empty()) return n;
  return nullptr;
}

template <class F>
void Execute(Node* n, uint32_t bit, F&& call) {
  for (Ref<Component>& r : HandlersOn(n, bit)) {
    Component* c = r.Get();
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    if (h && (h->PointerEvents() & bit)) call(h);
  }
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
  if (FindHandlerNode(hit, kSelect) != currentSelectedGameObject()) SetSelectedGameObject(nullptr);
  UpdateHover(hit);
  Node* press = FindHandlerNode(hit, kPointerDown);
  if (press) Execute(press, kPointerDown, [this](PointerHandler* h) { h->OnPointerDown(data_); });
  if (!press) press = FindHandlerNode(hit, kPointerClick);
  data_.pointerPress = press;
  Node* drag = FindHandlerNode(hit, kPointerDrag);
  data_.pointerDrag = drag;
  if (drag) Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnInitializePotentialDrag(data_); });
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
    if ((pos - data_.pressPosition).SqrMagnitude() < t * t) return;
    data_.dragging = true;
    Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnBeginDrag(data_); });
  }
  if (Node* p = data_.pointerPress.Get(); p != drag) {
    // The drag takes over: the pressed control lets go and will not click.
    if (p) Execute(p, kPointerUp, [this](PointerHandler* h) { h->OnPointerUp(data_); });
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
  if (press) Execute(press, kPointerUp, [this](PointerHandler* h) { h->OnPointerUp(data_); });
  Node* click = FindHandlerNode(hit, kPointerClick);
  if (press && press == click && data_.eligibleForClick)
    Execute(click, kPointerClick, [this](PointerHandler* h) { h->OnPointerClick(data_); });
  if (Node* drag = data_.pointerDrag.Get(); drag && data_.dragging)
    Execute(drag, kPointerDrag, [this](PointerHandler* h) { h->OnEndDrag(data_); });
  data_.pointerPress = nullptr;
  data_.rawPointerPress = nullptr;
  data_.pointerDrag = nullptr;
  data_.dragging = false;
  data_.eligibleForClick = false;
  pressActive_ = false;
  UpdateHover(nullptr);
}

void EventSystem::UpdateHover(Node* hit) {
  std::vector<NodeRef> chain;
  for (Node* n = hit; n; n = n->parent()) chain.emplace_back(n);
  auto contains = [](const std::vector<NodeRef>& v, Node* n) {
    return std::any_of(v.begin(), v.end(), [n](const NodeRef& r) { return r.Get() == n; });
  };
  std::vector<NodeRef> old;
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
