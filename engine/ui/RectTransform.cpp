/*
 * Keeps a node's local position and its anchored placement in step, on demand. Sync asks UpToDate
 * whether anything the placement depends on changed; if so, it turns an outside move of the node
 * into a new anchored position, and Apply then places the node, records what it was placed from
 * and syncs the children if the rectangle changed. Setters sync before changing a field and place
 * the node again afterwards. The scene's tree version lets an unchanged rectangle answer without
 * walking up its parents.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Node.h"
#include "engine/core/Reflect.h"
#include "engine/core/Scene.h"
#include "engine/scene_data/ComponentRegistry.h"

namespace morvane {

MORVANE_REGISTER_COMPONENT(RectTransform);

RectTransform* RectTransform::parentRect() const {
  Node* n = node();
  return n && n->parent() ? n->parent()->GetComponent<RectTransform>() : nullptr;
}

Vec2 RectTransform::ReferencePoint(RectF p, Vec2 aMin, Vec2 aMax, Vec2 pivot) {
  return {p.x + p.width * (aMin.x + (aMax.x - aMin.x) * pivot.x),
          p.y + p.height * (aMin.y + (aMax.y - aMin.y) * pivot.y)};
}

RectF RectTransform::CurrentRect() const {
  if (!rectValid_) return {-pivot_.x * sizeDelta_.x, -pivot_.y * sizeDelta_.y, sizeDelta_.x, sizeDelta_.y};
  return rect_;
}

namespace {
// Placements derive from one another down the tree, so whatever a rectangle's placement depends on
// bumps the scene's tree version when it changes; an answer of UpToDate holds while it stays.
void NoteChange(const Node* n) {
  if (Scene* s = n ? n->scene() : nullptr) s->NoteTreeChange();
}
}  // namespace

void RectTransform::Changed() {
  stale_ = true;
  NoteChange(node());
}

bool RectTransform::UpToDate() const {
  if (syncing_) return true;  // its Sync is under way; a nested one would return at once too
  const Node* n = node();
  if (!synced_ || stale_ || !n) return false;
  const Scene* scene = n->scene();
  if (scene && checkedAt_ == scene->treeVersion()) return true;
  if (!Check()) return false;
  // Stamped only after a passed check, so a failed one is repeated until an Apply has run.
  if (scene) checkedAt_ = scene->treeVersion();
  return true;
}

bool RectTransform::Check() const {
  const Node* n = node();
  const Vec3 local = n->localPosition();
  if (local.x != syncedLocal_.x || local.y != syncedLocal_.y) return false;
  const Node* p = n->parent();
  if (!((p ? p->handle() : Handle{}) == syncedParent_)) return false;
  const RectTransform* prt = p ? p->GetComponent<RectTransform>() : nullptr;
  if (!((prt ? prt->handle() : Handle{}) == syncedParentRect_)) return false;
  if (!prt) return syncedParentArea_ == RectF{};
  // The parent must be current itself before its stored rectangle can be compared; this recursion
  // climbs until an ancestor's stamp matches or the chain ends.
  return prt->UpToDate() && prt->CurrentRect() == syncedParentArea_;
}

void RectTransform::Sync() const {
  Node* n = node();
  if (!n || syncing_ || UpToDate()) return;
  syncing_ = true;
  RectTransform* prt = parentRect();
  // rect() syncs the parent first, and its Apply may call Sync on this node again; syncing_ makes
  // that nested call return.
  RectF parent = prt ? prt->rect() : RectF{};
  // Before the first Apply there is no recorded position to compare with, so the anchored position
  // from the fields places the node.
  if (synced_) {
    Handle parentHandle = n->parent() ? n->parent()->handle() : Handle{};
    Vec2 local{n->localPosition().x, n->localPosition().y};
    if (!(parentHandle == syncedParent_)) {
      // Reparented: a kept local position keeps the anchored position (copies, SetParent without
      // keeping the world placement); a new local position was a world placement, so derive.
      if (!(local == syncedLocal_))
        anchored_ = local - ReferencePoint(parent, anchorMin_, anchorMax_, pivot_);
    } else if (!(local == syncedLocal_)) {
      // Uses the reference point of the last Apply, because the node was moved relative to that
      // one. With refPoint_ 100 and anchored 10, a node moved from 110 to 130 gets anchored 30.
      anchored_ = local - refPoint_;
    }
  }
  Apply(parent);
  syncing_ = false;
}

void RectTransform::Apply(RectF parent) const {
  Node* n = node();
  // The anchors' span of the parent plus the size delta: a parent 200 wide, anchors 0 and 1 and
  // delta -20 give 180, and with pivot 0.5 the rectangle starts at x -90.
  Vec2 size{parent.width * (anchorMax_.x - anchorMin_.x) + sizeDelta_.x,
            parent.height * (anchorMax_.y - anchorMin_.y) + sizeDelta_.y};
  RectF r{-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
  refPoint_ = ReferencePoint(parent, anchorMin_, anchorMax_, pivot_);
  Vec2 local = refPoint_ + anchored_;
  Vec3 cur = n->localPosition();
  if (cur.x != local.x || cur.y != local.y) n->SetLocalPosition({local.x, local.y, cur.z});
  syncedLocal_ = local;
  syncedParent_ = n->parent() ? n->parent()->handle() : Handle{};
  const RectTransform* prt = parentRect();
  syncedParentRect_ = prt ? prt->handle() : Handle{};
  syncedParentArea_ = parent;
  synced_ = true;
  stale_ = false;
  NoteChange(n);  // what the children's placement derives from may have changed
  // Compared before rect_ is overwritten. The rectangle is relative to its own pivot, so a node
  // that merely moved compares equal and the descent to its children stops here.
  bool changed = !rectValid_ || !(r == rect_);
  rect_ = r;
  rectValid_ = true;
  if (!changed) return;
  // Children anchored to this rectangle follow it now, so plain node reads stay right.
  for (size_t i = 0; i < static_cast<size_t>(n->childCount()); ++i)
    if (auto* c = n->GetChild(static_cast<int>(i))->GetComponent<RectTransform>()) c->Sync();
}

Vec2 RectTransform::anchorMin() const {
  return anchorMin_;
}
Vec2 RectTransform::anchorMax() const {
  return anchorMax_;
}
Vec2 RectTransform::pivot() const {
  return pivot_;
}
Vec2 RectTransform::sizeDelta() const {
  return sizeDelta_;
}

Vec2 RectTransform::anchoredPosition() const {
  Sync();
  return anchored_;
}

RectF RectTransform::rect() const {
  Sync();
  return CurrentRect();
}

// Setting a field to the value it has changes nothing and derives nothing (placement is brought up
// to date when it is read); text shadows copy their text's fields every frame.
void RectTransform::SetAnchorMin(Vec2 v) {
  if (v == anchorMin_) return;
  // Settles a pending reparenting with the old anchors. Sync computes the reference point from the
  // current fields in that case, so changing them first would derive a different anchored
  // position.
  Sync();
  anchorMin_ = v;
  Changed();
  Sync();
}
void RectTransform::SetAnchorMax(Vec2 v) {
  if (v == anchorMax_) return;
  Sync();
  anchorMax_ = v;
  Changed();
  Sync();
}
void RectTransform::SetPivot(Vec2 v) {
  if (v == pivot_) return;
  Sync();
  pivot_ = v;
  Changed();
  Sync();
}
void RectTransform::SetSizeDelta(Vec2 v) {
  if (v == sizeDelta_) return;
  Sync();
  sizeDelta_ = v;
  Changed();
  Sync();
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
  // The node may have been moved since the last read, so the anchored position is derived before
  // it is compared.
  Sync();
  if (v == anchored_ && UpToDate()) return;
  anchored_ = v;
  Changed();
  if (node()) {
    RectTransform* prt = parentRect();
    Apply(prt ? prt->rect() : RectF{});
  }
}

Vec2 RectTransform::offsetMin() const {
  Vec2 a = anchoredPosition();
  return {a.x - sizeDelta_.x * pivot_.x, a.y - sizeDelta_.y * pivot_.y};
}
Vec2 RectTransform::offsetMax() const {
  Vec2 a = anchoredPosition();
  return {a.x + sizeDelta_.x * (1 - pivot_.x), a.y + sizeDelta_.y * (1 - pivot_.y)};
}
void RectTransform::SetOffsetMin(Vec2 v) {
  Vec2 offset = v - offsetMin();
  Sync();
  // The size gives up what the corner moves, and the pivot takes its share so that the opposite
  // corner stays. With anchored 10, delta 100 and pivot 0.5 the offsets are -40 and 60; setting
  // the minimum to -20 gives delta 80, anchored 20 and a maximum still at 60.
  sizeDelta_ = sizeDelta_ - offset;
  anchored_ = anchored_ + Vec2{offset.x * (1 - pivot_.x), offset.y * (1 - pivot_.y)};
  Changed();
  Sync();
}
void RectTransform::SetOffsetMax(Vec2 v) {
  Vec2 offset = v - offsetMax();
  Sync();
  sizeDelta_ = sizeDelta_ + offset;
  // The mirror case weighs by the pivot itself, which holds the lower-left corner in place.
  anchored_ = anchored_ + Vec2{offset.x * pivot_.x, offset.y * pivot_.y};
  Changed();
  Sync();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  int a = axis == Axis::Horizontal ? 0 : 1;
  RectTransform* prt = parentRect();
  Vec2 parentSize = prt ? Vec2{prt->rect().width, prt->rect().height} : Vec2{};
  Sync();
  // Takes off the part the anchors already supply: size 150 in a parent 200 wide with anchors 0
  // and 1 gives delta -50.
  sizeDelta_.Axis(a) = size - parentSize.Axis(a) * (anchorMax_.Axis(a) - anchorMin_.Axis(a));
  Changed();
  Sync();
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
  int a = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
  bool end = edge == Edge::Top || edge == Edge::Right;
  Sync();
  float anchor = end ? 1.0f : 0.0f;
  anchorMin_.Axis(a) = anchor;
  anchorMax_.Axis(a) = anchor;
  sizeDelta_.Axis(a) = size;
  float piv = pivot_.Axis(a);
  // Both anchors now sit on the edge, so this is the signed distance from the edge to the pivot.
  // Inset 10, size 100 and pivot 0.5 give 60 from the left edge and -60 from the right.
  anchored_.Axis(a) = end ? -inset - size * (1 - piv) : inset + size * piv;
  Changed();
  if (node()) {
    RectTransform* prt = parentRect();
    Apply(prt ? prt->rect() : RectF{});
  }
}

void RectTransform::GetLocalCorners(Vec3 out[4]) const {
  RectF r = rect();
  out[0] = {r.x, r.y, 0};
  out[1] = {r.x, r.yMax(), 0};
  out[2] = {r.xMax(), r.yMax(), 0};
  out[3] = {r.xMax(), r.y, 0};
}

void RectTransform::GetWorldCorners(Vec3 out[4]) const {
  GetLocalCorners(out);
  if (!node()) return;
  for (int i = 0; i < 4; ++i) out[i] = node()->TransformPoint(out[i]);
}

bool RectTransform::ScreenPointToLocalPoint(Vec2 screen, Vec2& local) const {
  Vec3 c[4];
  GetWorldCorners(c);
  RectF r = rect_;
  // Solve screen = c0 + u * (c3 - c0) + v * (c1 - c0) in x, y (an orthographic look along z).
  Vec2 e1{c[3].x - c[0].x, c[3].y - c[0].y};
  Vec2 e2{c[1].x - c[0].x, c[1].y - c[0].y};
  float det = e1.x * e2.y - e1.y * e2.x;
  if (std::fabs(det) < 1e-9f) {
    // A rectangle without any extent has no edges to solve with, so the node's inverse transform
    // is used; if only one side is zero, the call fails.
    if (r.width == 0 && r.height == 0 && node()) {
      Vec3 p = node()->InverseTransformPoint({screen.x, screen.y, node()->position().z});
      local = {p.x, p.y};
      return true;
    }
    return false;
  }
  Vec2 d{screen.x - c[0].x, screen.y - c[0].y};
  // Cramer's rule gives fractions along the two edges, 0 to 1 inside. They are not clamped, so
  // points outside still convert: u 1.5 on a rectangle from -50, 100 wide, gives x 100.
  float u = (d.x * e2.y - d.y * e2.x) / det;
  float v = (e1.x * d.y - e1.y * d.x) / det;
  local = {r.x + u * r.width, r.y + v * r.height};
  return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
  Vec2 p;
  if (!ScreenPointToLocalPoint(screen, p)) return false;
  return rect_.Contains(p);
}

void RectTransform::Reflect(Reflector& r) {
  if (synced_) Sync();  // so that a dump sees the derived anchored position
  // The same calls serve reading and writing, so comparing values before and after shows whether
  // data came in.
  Vec2 before[5] = {anchorMin_, anchorMax_, pivot_, anchored_, sizeDelta_};
  r.Field("anchorMin", anchorMin_);
  r.Field("anchorMax", anchorMax_);
  r.Field("pivot", pivot_);
  r.Field("anchoredPosition", anchored_);
  r.Field("sizeDelta", sizeDelta_);
  Vec2 after[5] = {anchorMin_, anchorMax_, pivot_, anchored_, sizeDelta_};
  for (int i = 0; i < 5; ++i)
    if (!(before[i] == after[i])) {
      // Makes Sync skip deriving from the node's position, which would overwrite the anchored
      // position just read.
      synced_ = false;  // data was read: it places the node
      NoteChange(node());
    }
  if (!synced_ && node()) Sync();
}

}  // namespace morvane
