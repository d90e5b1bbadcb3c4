/*
 * Keeps the layer name table, the enabled state of components and the behaviour of scene nodes.
 * Each node is owned by its parent's child list or by the scene's root list, while parent_ and
 * scene_ are plain back pointers. Activation flows down: SetActive, SetParent and AddChild end in
 * RecomputeActive, which passes each component of a changed node to NotifyComponentState, where
 * the hooks run. Transforms flow the other way: setters store local values and mark the subtree
 * stale, and the world getters rebuild what they need from the parents on demand.
 */
#include "engine/core/Node.h"

#include <array>
#include <string_view>

#include "engine/core/Scene.h"

namespace morvane {

// ---------------------------------------------------------------- layers

namespace {
// Built on the first call, so use during static initialisation finds it ready. Slots left empty,
// such as 3, count as unnamed.
std::array<std::string, Layers::kCount>& LayerNames() {
  static std::array<std::string, Layers::kCount> names = [] {
    std::array<std::string, Layers::kCount> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "UI";
    return n;
  }();
  return names;
}
}  // namespace

// The lowest index wins when two layers share a name. Empty slots are skipped, so an empty name
// gives -1 rather than the first unnamed layer.
int Layers::NameToLayer(const std::string& name) {
  auto& n = LayerNames();
  for (int i = 0; i < kCount; ++i)
    if (!n[i].empty() && n[i] == name) return i;
  return -1;
}
const std::string& Layers::LayerToName(int layer) {
  // Static because a reference to it is returned and must outlive the call.
  static const std::string empty;
  return layer >= 0 && layer < kCount ? LayerNames()[layer] : empty;
}
void Layers::SetName(int layer, const std::string& name) {
  if (layer >= 0 && layer < kCount) LayerNames()[layer] = name;
}
// With the initial names, "Water" and "UI" give 1 << 4 | 1 << 5 = 48. The shift is unsigned so
// that layer 31 fits.
uint32_t Layers::Mask(std::initializer_list<const char*> names) {
  uint32_t m = 0;
  for (const char* n : names) {
    int l = NameToLayer(n);
    if (l >= 0) m |= 1u << l;
  }
  return m;
}

// ---------------------------------------------------------------- component

Scene& Component::scene() const {
  // Valid only while the component sits on a node that is in a scene; both pointers are followed
  // unchecked.
  return *node_->scene();
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  // Stored before the notification, which reads it to choose the hook. A component without a node
  // just keeps the flag until AttachComponent evaluates it.
  enabled_ = e;
  if (node_) node_->NotifyComponentState(this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && node_ && node_->activeInHierarchy() && !destroyPending_;
}

// ---------------------------------------------------------------- node

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() {
  // Components go before children so that a component's destructor still sees its subtree.
  components_.clear();
  componentTypes_.clear();
  children_.clear();
}

void Node::SetActive(bool a) {
  if (activeSelf_ == a) return;
  activeSelf_ = a;
  RecomputeActive(true);
}

// Brings the hooks in line with the component's current state, and does nothing when they already
// agree, so it may be called repeatedly. OnCreated runs once, the first time the node is active,
// even if the component is disabled.
void Node::NotifyComponentState(Component* c) {
  if (scene_ && scene_->tearingDown()) return;
  if (activeInHierarchy_ && !c->created_ && !c->destroyPending_) {
    // Each flag is set before its hook, so a hook that leads back here does not fire a second
    // time.
    c->created_ = true;
    c->OnCreated();
  }
  // Worked out after OnCreated, since that hook may have disabled the component or deactivated the
  // node.
  bool want = c->enabled_ && activeInHierarchy_ && !c->destroyPending_ && c->node_ == this;
  if (want && !c->enabledNotified_) {
    c->enabledNotified_ = true;
    c->OnEnabled();
    // OnEnabled may have switched the component off again, which clears the flag through a nested
    // call; the scene is then not told.
    if (c->enabledNotified_ && scene_) scene_->OnComponentEnabled(c);
  } else if (!want && c->enabledNotified_) {
    c->enabledNotified_ = false;
    c->OnDisabled();
  }
}

void Node::RecomputeActive(bool notify) {
  bool should = activeSelf_ && !isTemplate_ && scene_ != nullptr &&
                (parent_ ? parent_->activeInHierarchy_ : true) && !destroyPending_;
  // Children derive their state from this node's, so an unchanged value here ends the walk for the
  // whole subtree.
  if (should == activeInHierarchy_) return;
  // Set before any hook or child runs, because both read it.
  activeInHierarchy_ = should;
  if (notify) {
    // Index loops: a hook may add components or children while we walk.
    for (size_t i = 0; i < components_.size(); ++i) {
      NotifyComponentState(components_[i].get());
      if (activeInHierarchy_ != should) return;  // a hook flipped us again; that call did the rest
    }
  }
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->RecomputeActive(notify);
}

// Changes only the pointers and flags. Callers follow it with RecomputeActive, which fires the
// hooks that result.
void Node::SetSceneRecursive(Scene* s, bool isTemplate) {
  scene_ = s;
  isTemplate_ = isTemplate;
  for (auto& c : children_) c->SetSceneRecursive(s, isTemplate);
}

std::unique_ptr<Node> Node::DetachFromParent() {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == this) {
      // Ownership is moved out first; erasing a slot that still held the pointer would delete this
      // node. parent_ still names the old parent, and the caller must replace it.
      std::unique_ptr<Node> self = std::move(*it);
      list.erase(it);
      return self;
    }
  }
  return nullptr;
}

void Node::SetParent(Node* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  if (parent && parent->IsChildOf(this)) return;  // would make a cycle
  // World values are read before the node is detached, since afterwards they would be computed
  // through the new parent.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  std::unique_ptr<Node> self = DetachFromParent();
  if (!self) return;
  parent_ = parent;
  if (parent) {
    if (parent->scene_ != scene_ || parent->isTemplate_ != isTemplate_)
      SetSceneRecursive(parent->scene_, parent->isTemplate_);
    parent->children_.push_back(std::move(self));
  } else {
    scene_->roots_.push_back(std::move(self));
  }
  if (keepWorld) {
    if (parent) {
      // A node at world x = 5 moved under an unrotated, unscaled parent at x = 3 gets local x = 2.
      localPosition_ = parent->InverseTransformPoint(wp);
      localRotation_ = (parent->rotation().Inverse() * wr).Normalized();
      Vec3 ps = parent->lossyScale();
      // World scale 6 under parent scale 2 gives local 3. An axis on which the parent's scale is
      // zero keeps the world value, avoiding a division by zero.
      localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                     ps.z != 0 ? ws.z / ps.z : ws.z};
    } else {
      localPosition_ = wp;
      localRotation_ = wr;
      localScale_ = ws;
    }
  }
  MarkTransformDirty();
  // Comes last so that hooks see the final parent, scene and transform.
  RecomputeActive(true);
}

Node* Node::AddChild(std::unique_ptr<Node> child) {
  // Kept because the move into children_ empties the argument.
  Node* raw = child.get();
  raw->parent_ = this;
  raw->SetSceneRecursive(scene_, isTemplate_);
  children_.push_back(std::move(child));
  raw->MarkTransformDirty();
  raw->RecomputeActive(true);
  return raw;
}

void Node::TakeContentsOf(std::unique_ptr<Node> other) {
  for (auto& c : other->components_) {
    c->node_ = this;
    // typeid on a reference to a polymorphic object yields the concrete type, which component
    // lookups compare against.
    const Component& moved = *c;
    componentTypes_.push_back(&typeid(moved));
    components_.push_back(std::move(c));
  }
  // The moved-from entries are null pointers; both lists are emptied together so that they stay
  // the same length.
  other->components_.clear();
  other->componentTypes_.clear();
  for (auto& ch : other->children_) {
    ch->parent_ = this;
    ch->SetSceneRecursive(scene_, isTemplate_);
    ch->MarkTransformDirty();  // its cached world values were relative to the other node
    children_.push_back(std::move(ch));
  }
  other->children_.clear();
  // Components that were already here pass through without a hook if their state is up to date.
  for (auto& c : components_) NotifyComponentState(c.get());
  MarkTransformDirty();
  for (auto& ch : children_) ch->RecomputeActive(true);
}

int Node::GetSiblingIndex() const {
  // A detached node without a parent has no list to search.
  if (!parent_ && !scene_) return 0;
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  // Where it was found last is checked first: interface code asks every frame, and lists of
  // children change far less often than that.
  if (siblingHint_ < list.size() && list[siblingHint_].get() == this) return static_cast<int>(siblingHint_);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == this) {
      siblingHint_ = static_cast<uint32_t>(i);
      return static_cast<int>(i);
    }
  return 0;
}

void Node::SetSiblingIndex(int index) {
  auto& list = parent_ ? parent_->children_ : scene_->roots_;
  int cur = GetSiblingIndex();
  if (index < 0) index = 0;
  // Also what makes SetAsLastSibling work: its 1 << 30 is cut to the last position.
  if (index >= static_cast<int>(list.size())) index = static_cast<int>(list.size()) - 1;
  if (index == cur) return;
  std::unique_ptr<Node> self = std::move(list[cur]);
  list.erase(list.begin() + cur);
  // The index counts positions after the removal: moving B to 2 in A B C D leaves A C D, then A C
  // B D, so B ends at exactly 2.
  list.insert(list.begin() + index, std::move(self));
}

Node* Node::Find(const std::string& childName) const {
  for (auto& c : children_)
    if (c->name_ == childName) return c.get();
  return nullptr;
}

Node* Node::FindPath(const std::string& path) const {
  // Each part is looked at in place: spawning binds animators by path, hundreds of lookups a round.
  const std::string_view all(path);
  const Node* cur = this;
  size_t start = 0;
  // Start may equal the length, as after the slash in "a/"; the part is then empty and the node
  // found so far is the result. Empty parts and "." stay on the current node, so "" returns this
  // node, while ".." is looked up as an ordinary name.
  while (cur && start <= all.size()) {
    const size_t slash = all.find('/', start);
    const std::string_view part =
        all.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (!part.empty() && part != ".") {
      const Node* next = nullptr;
      for (auto& c : cur->children_)
        if (c->name_ == part) {
          next = c.get();
          break;
        }
      cur = next;
    }
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return const_cast<Node*>(cur);
}

// A node counts as a child of itself, and a null ancestor gives false.
bool Node::IsChildOf(const Node* ancestor) const {
  for (const Node* n = this; n; n = n->parent_)
    if (n == ancestor) return true;
  return false;
}

std::string Node::Path() const {
  return parent_ ? parent_->Path() + "/" + name_ : name_;
}

// ---------------------------------------------------------------- transform

void Node::MarkTransformDirty() {
  // Reported before the early return, so the scene hears of a change even when this subtree is
  // already stale.
  if (scene_) scene_->NoteTreeChange();
  // Reading any cached value of a descendant computes that value here first, so a node with all
  // of them stale has descendants with all of them stale.
  if (dirty_ == kAllDirty) return;
  dirty_ = kAllDirty;
  // Two moves with no world value read in between raise this once, as the second finds everything
  // stale.
  ++transformVersion_;
  for (auto& c : children_) c->MarkTransformDirty();
}

void Node::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  MarkTransformDirty();
}
void Node::SetLocalRotation(Quat q) {
  localRotation_ = q;
  MarkTransformDirty();
}
void Node::SetLocalScale(Vec3 s) {
  localScale_ = s;
  MarkTransformDirty();
}

namespace {
// The product of two world matrices, which are affine (bottom row 0 0 0 1), as Mat4's product
// makes it, less the terms that multiply by the known zeros and ones: every entry adds the same
// products in the same order, and a left-out term would add a zero to a sum that started from +0.
// Column by column with the four rows together, as the full product goes.
Mat4 ComposeAffine(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int c = 0; c < 3; ++c) {
    const float b0 = b.m[c * 4], b1 = b.m[c * 4 + 1], b2 = b.m[c * 4 + 2];
    for (int rr = 0; rr < 4; ++rr)
      r.m[c * 4 + rr] = ((0.0f + a.m[rr] * b0) + a.m[4 + rr] * b1) + a.m[8 + rr] * b2;
  }
  // The last column of b ends in an implied 1, so a's translation is added whole: parent x = 10
  // with unit axes and child x = 2 gives 12.
  const float b0 = b.m[12], b1 = b.m[13], b2 = b.m[14];
  for (int rr = 0; rr < 4; ++rr)
    r.m[12 + rr] = (((0.0f + a.m[rr] * b0) + a.m[4 + rr] * b1) + a.m[8 + rr] * b2) + a.m[12 + rr];
  return r;
}
}  // namespace

// Recurses up through stale ancestors and stops at the first fresh one. The reference is to the
// cache, so its contents change when the matrix is next rebuilt after a move.
const Mat4& Node::localToWorld() const {
  if (dirty_ & kWorldDirty) {
    Mat4 local = Mat4::TRS(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? ComposeAffine(parent_->localToWorld(), local) : local;
    dirty_ &= ~kWorldDirty;
  }
  return world_;
}

const Mat4& Node::worldToLocal() const {
  if (dirty_ & kInverseDirty) {
    // Has its own stale bit, so the inverse is computed only for nodes that are asked for it.
    worldInverse_ = localToWorld().Inverse();
    dirty_ &= ~kInverseDirty;
  }
  return worldInverse_;
}

Vec3 Node::position() const {
  const Mat4& m = localToWorld();
  return {m.at(0, 3), m.at(1, 3), m.at(2, 3)};
}

void Node::SetPosition(Vec3 p) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
  MarkTransformDirty();
}

Quat Node::rotation() const {
  if (dirty_ & kRotationDirty) {
    // Multiplied from quaternions rather than taken from the matrix, so scale does not enter into
    // it.
    worldRotation_ = parent_ ? (parent_->rotation() * localRotation_) : localRotation_;
    dirty_ &= ~kRotationDirty;
  }
  return worldRotation_;
}

void Node::SetRotation(Quat q) {
  localRotation_ = parent_ ? (parent_->rotation().Inverse() * q).Normalized() : q;
  MarkTransformDirty();
}

Vec3 Node::lossyScale() const {
  // Multiplies per axis up to the root on each call, uncached and ignoring rotation.
  return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

void Node::SetForward(Vec3 f) {
  // Too short to give a direction (length under 1e-6), so the rotation stays as it was.
  if (f.SqrMagnitude() < 1e-12f) return;
  SetRotation(Quat::LookRotation(f, Vec3::Up()));
}

void Node::SetUp(Vec3 u) {
  if (u.SqrMagnitude() < 1e-12f) return;
  // Like the engine the game's conventions come from: the turn from world up, not from the current up.
  SetRotation(Quat::FromToRotation(Vec3::Up(), u));
}

// ---------------------------------------------------------------- components

Component* Node::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->node_ = this;
  componentTypes_.push_back(&typeid(*raw));
  components_.push_back(std::move(c));
  if (scene_) scene_->NoteTreeChange();
  // Runs after both lists and node_ are set, so a hook can already find the component on its node.
  NotifyComponentState(raw);
  return raw;
}

std::unique_ptr<Component> Node::RemoveComponent(Component* c) {
  if (!c || c->node_ != this || (scene_ && !isTemplate_)) return nullptr;
  std::unique_ptr<Component> out = TakeComponent(c);
  // Makes isActiveAndEnabled false and SetEnabled silent for the detached component.
  if (out) out->node_ = nullptr;
  return out;
}

std::unique_ptr<Component> Node::TakeComponent(const Component* c) {
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i].get() == c) {
      std::unique_ptr<Component> out = std::move(components_[i]);
      components_.erase(components_.begin() + static_cast<std::ptrdiff_t>(i));
      // Both lists lose the same index, because GetComponent pairs them by position.
      componentTypes_.erase(componentTypes_.begin() + static_cast<std::ptrdiff_t>(i));
      return out;
    }
  return nullptr;
}

}  // namespace morvane
