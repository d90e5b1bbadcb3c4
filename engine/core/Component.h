// Components: behaviour attached to a node, called by the engine through hooks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"

namespace morvane {

class Node;
class Scene;
class Reflector;
class Collider;

/// Which hooks a component type overrides; the scene only calls the ones set.
enum HookBits : uint32_t {
  kHookFirstFrame = 1u << 0,
  kHookFrame = 1u << 1,
  kHookAfterFrame = 1u << 2,
  kHookPhysicsStep = 1u << 3,
  kHookPause = 1u << 4,
};

/// Base of every component. Hooks run on the main thread; inactive nodes and disabled
/// components get no frame hooks.
class Component : public Object {
 public:
  Component() = default;
  Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
  ~Component() override = default;

  /// The node this component is on.
  Node* node() const { return node_; }
  /// The scene of the node.
  Scene& scene() const;
  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  /// Enabled and on a node that is active in the hierarchy.
  bool isActiveAndEnabled() const;

  /// Called once, when the node is first active in the hierarchy.
  virtual void OnCreated() {}
  virtual void OnEnabled() {}
  virtual void OnDisabled() {}
  /// Before the component's first OnFrame.
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnPhysicsStep() {}
  /// Solid contact between a collider of this node (or of this body) and other.
  virtual void OnHitBegin(Collider* other) { (void)other; }
  virtual void OnHitEnd(Collider* other) { (void)other; }
  /// Overlap where either collider is a trigger.
  virtual void OnOverlapBegin(Collider* other) { (void)other; }
  virtual void OnOverlapEnd(Collider* other) { (void)other; }
  virtual void OnPauseChanged(bool paused) { (void)paused; }
  virtual void OnDestroyed() {}
  /// A message delivered by the host application by method name (see engine/host).
  virtual void OnHostMessage(const std::string& method, const std::string& msg) {
    (void)method;
    (void)msg;
  }

  /// Lists the fields the scene may set, by their given names.
  virtual void Reflect(Reflector& r) { (void)r; }
  /// The registered type name.
  virtual const char* TypeName() const = 0;
  /// A copy of this component with the same field values (for template instantiation).
  virtual std::unique_ptr<Component> CloneComponent() const = 0;
  virtual uint32_t HookMask() const = 0;

 private:
  friend class Node;
  friend class Scene;
  Node* node_ = nullptr;
  bool enabled_ = true;
  bool created_ = false;
  bool firstFrameDone_ = false;
  bool enabledNotified_ = false;  // OnEnabled ran and OnDisabled has not
  uint32_t listed_ = 0;           // hook lists (and the first-frame queue) this component is in
};

template <class T>
constexpr uint32_t ComputeHookMask() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>) m |= kHookFirstFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) m |= kHookAfterFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) m |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnPauseChanged), void (Component::*)(bool)>) m |= kHookPause;
  return m;
}

}  // namespace morvane

/// Put in the body of every concrete component class.
#define MORVANE_COMPONENT(T)                                                                          \
 public:                                                                                              \
  [[maybe_unused]] static constexpr const char* kTypeName = #T;                                       \
  const char* TypeName() const override { return #T; }                                                \
  std::unique_ptr<::morvane::Component> CloneComponent() const override { return std::make_unique<T>(*this); } \
  uint32_t HookMask() const override { return ::morvane::ComputeHookMask<T>(); }                      \
                                                                                                      \
 private:

/// Put in the body of an abstract component base class.
#define MORVANE_ABSTRACT_COMPONENT(T) \
 public:                              \
  [[maybe_unused]] static constexpr const char* kTypeName = #T;

