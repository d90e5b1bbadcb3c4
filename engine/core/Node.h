// Scene nodes: a named transform in a tree, carrying components.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace morvane {

class Scene;

/// The 32 named layers. Layer 2 ("Ignore Raycast") is skipped by ray and sweep queries by default.
class Layers {
 public:
  static constexpr int kCount = 32;
  /// Layer index of a name, or -1.
  static int NameToLayer(const std::string& name);
  /// Name of a layer index, or "" when unnamed.
  static const std::string& LayerToName(int layer);
  static void SetName(int layer, const std::string& name);
  /// Mask of the named layers (unknown names are skipped).
  static uint32_t Mask(std::initializer_list<const char*> names);
  static constexpr uint32_t kDefaultQueryMask = ~(1u << 2);
};

namespace component_internal {
// What each component type has been found to be, per queried type T: a failed dynamic_cast walks
// the whole class chain and compares type names, and component lookups ask it of every component
// on a node. Learnt once per (concrete type, T) into a small open-addressed table keyed by the
// type's address.
struct TypeAnswer {
  const std::type_info* type = nullptr;
  bool is = false;
};
inline constexpr size_t kTypeSlots = 256;  // a power of two, well above the component types there are
inline size_t TypeSlot(const std::type_info* t) {
  return static_cast<size_t>((reinterpret_cast<uintptr_t>(t) >> 3) * 0x9E3779B97F4A7C15ull >> 56) &
         (kTypeSlots - 1);
}
template <class T>
struct KnownTypes {
  static inline TypeAnswer answers[kTypeSlots];
};
}  // namespace component_internal

/// Whether a component of concrete type `type` (c is one) is a T, as a dynamic_cast would say.
template <class T>
bool IsComponentA(const std::type_info* type, const Component& c) {
  using namespace component_internal;
  if (type == &typeid(T)) return true;
  TypeAnswer* answers = KnownTypes<T>::answers;
  for (size_t i = TypeSlot(type), probes = 0; probes < kTypeSlots; i = (i + 1) & (kTypeSlots - 1), ++probes) {
    TypeAnswer& a = answers[i];
    if (a.type == type) return a.is;
    if (!a.type) {
      a.type = type;
      a.is = dynamic_cast<const T*>(&c) != nullptr;
      return a.is;
    }
  }
  return dynamic_cast<const T*>(&c) != nullptr;  // a full table (never, in practice)
}

/// Whether the component is a T (or derives from it), as a dynamic_cast would say.
template <class T>
bool IsComponentA(const Component& c) {
  return IsComponentA<T>(&typeid(c), c);
}

/// A node of the scene tree.
class Node final : public Object {
 public:
  explicit Node(std::string name = "Node");
  ~Node() override;

  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(const std::string& t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void SetLayer(int l) { layer_ = l; }

  // --- activation ---
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active, inside a scene (templates never are).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool a);

  // --- tree ---
  Node* parent() const { return parent_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Node* GetChild(int i) const { return children_[i].get(); }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  /// Moves this node under parent (null: scene root). keepWorld keeps world position, rotation, scale.
  void SetParent(Node* parent, bool keepWorld = true);
  /// Appends a detached node (built by a loader or a copy) as the last child.
  Node* AddChild(std::unique_ptr<Node> child);
  /// Moves every component and child of other onto this node (loaders expand template copies so).
  void TakeContentsOf(std::unique_ptr<Node> other);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  /// Direct child of that name, or null.
  Node* Find(const std::string& childName) const;
  /// Node at a "/"-separated path below this node, or null.
  Node* FindPath(const std::string& path) const;
  bool IsChildOf(const Node* ancestor) const;
  Scene* scene() const { return scene_; }
  NodeRef ref() { return NodeRef(this); }
  /// Path from the tree's root, "/"-separated, for logs.
  std::string Path() const;

  // --- transform ---
  Vec3 localPosition() const { return localPosition_; }
  Quat localRotation() const { return localRotation_; }
  Vec3 localScale() const { return localScale_; }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalScale(Vec3 s);
  Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
  void SetLocalEulerAngles(Vec3 e) { SetLocalRotation(Quat::Euler(e)); }

  Vec3 position() const;
  void SetPosition(Vec3 p);
  Quat rotation() const;
  void SetRotation(Quat q);
  Vec3 eulerAngles() const { return rotation().EulerAngles(); }
  void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
  /// World scale, approximate under rotated non-uniform parents.
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3::Forward(); }
  Vec3 right() const { return rotation() * Vec3::Right(); }
  Vec3 up() const { return rotation() * Vec3::Up(); }
  /// Turns the node so that its forward is f (up kept world-up).
  void SetForward(Vec3 f);
  /// Sets the rotation to the turn from world up onto u.
  void SetUp(Vec3 u);
  const Mat4& localToWorld() const;
  const Mat4& worldToLocal() const;
  Vec3 TransformPoint(Vec3 p) const { return localToWorld().MultiplyPoint3x4(p); }
  Vec3 InverseTransformPoint(Vec3 p) const { return worldToLocal().MultiplyPoint3x4(p); }
  Vec3 TransformDirection(Vec3 d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(Vec3 d) const { return rotation().Inverse() * d; }
  /// Bumped whenever this node's world transform may have changed.
  uint32_t transformVersion() const { return transformVersion_; }

  // --- components ---
  template <class T>
  T* GetComponent() const {
    // In list order, as a cast would. The types sit side by side, so that the components a lookup
    // passes over are not read at all.
    for (size_t i = 0; i < componentTypes_.size(); ++i) {
      const Component& c = *components_[i];
      if (IsComponentA<T>(componentTypes_[i], c) && !c.IsDestroyPending())
        return static_cast<T*>(components_[i].get());
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (size_t i = 0; i < componentTypes_.size(); ++i) {
      const Component& c = *components_[i];
      if (IsComponentA<T>(componentTypes_[i], c) && !c.IsDestroyPending())
        out.push_back(static_cast<T*>(components_[i].get()));
    }
  }
  /// Depth-first (pre-order), this node first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchyOrTemplate()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : children_)
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchyOrTemplate()) return;
    GetComponents<T>(out);
    for (auto& ch : children_) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parent_)
      if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  T* AddComponent() {
    auto c = std::make_unique<T>();
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  /// Adds an already built component (used by the loader and by cloning).
  Component* AttachComponent(std::unique_ptr<Component> c);
  /// Takes a component off a node that runs no hooks (a template, or a tree not in a scene), at
  /// once; null when it is not this node's, or when the node is live (live ones go through
  /// Scene::Destroy, at the end of the frame).
  std::unique_ptr<Component> RemoveComponent(Component* c);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  /// Room for that many components and children, so that filling a copied node grows no list.
  void Reserve(size_t components, size_t children) {
    components_.reserve(components);
    componentTypes_.reserve(components);
    children_.reserve(children);
  }

  /// Visits this node and every descendant, pre-order.
  template <class F>
  void VisitPreOrder(F&& f) {
    f(this);
    for (size_t i = 0; i < children_.size(); ++i) children_[i]->VisitPreOrder(f);
  }

 private:
  friend class Scene;
  friend class Component;
  bool activeInHierarchyOrTemplate() const { return activeInHierarchy_ || (isTemplate_ && activeSelf_); }
  void MarkTransformDirty();
  void RecomputeActive(bool notify);
  void SetSceneRecursive(Scene* s, bool isTemplate);
  void NotifyComponentState(Component* c);
  std::unique_ptr<Node> DetachFromParent();
  /// Takes the component out of the list (null when it is not on this node).
  std::unique_ptr<Component> TakeComponent(const Component* c);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool isTemplate_ = false;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  std::vector<const std::type_info*> componentTypes_;  // the concrete type of each, in the same order

  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_{1, 1, 1};
  // World matrix, its inverse and the world rotation are computed on demand and kept until the
  // node or an ancestor moves; a bit of dirty_ says which ones are stale.
  enum : uint8_t { kWorldDirty = 1, kInverseDirty = 2, kRotationDirty = 4, kAllDirty = 7 };
  mutable Mat4 world_;
  mutable Mat4 worldInverse_;
  mutable Quat worldRotation_;
  mutable uint8_t dirty_ = kAllDirty;
  mutable uint32_t siblingHint_ = 0;  // GetSiblingIndex's last answer, checked before a search
  uint32_t transformVersion_ = 1;
};

}  // namespace morvane
