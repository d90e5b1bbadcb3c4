// Engine objects and the weak handles that refer to them.
//
// Every node and component is an Object with an instance number that is unique among live objects.
// Code that keeps an object past the current call keeps a handle: a slot and a generation checked
// against the object table, so a handle to a destroyed object reads as null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace morvane {

class Object;
class Node;

namespace object_table {
/// A slot of the object table: the object and the generation handles to it must carry.
struct Slot {
  Object* ptr = nullptr;
  uint32_t gen = 0;
};
/// The table's storage as handles read it, kept current whenever the table grows. Handles are
/// read very often (every weak reference), so the read is inline and has no initialisation guard.
extern const Slot* gSlots;
extern size_t gSlotCount;
}  // namespace object_table

/// A weak reference to any engine object, checked by generation.
struct Handle {
  uint32_t slot = 0;
  uint32_t gen = 0;  ///< 0 means "no object"
  bool operator==(const Handle&) const = default;
  /// The object, or null when it was destroyed or never set.
  Object* Get() const {
    if (gen == 0 || slot >= object_table::gSlotCount) return nullptr;
    const object_table::Slot& s = object_table::gSlots[slot];
    return s.gen == gen ? s.ptr : nullptr;
  }
  bool IsNull() const { return Get() == nullptr; }
};

/// The base of nodes and components.
class Object {
 public:
  Object();
  /// A copy is a new object: it gets its own slot and instance number.
  Object(const Object&);
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// The engine's per-object instance number; unique among live objects.
  int32_t GetInstanceID() const { return instanceId_; }
  /// A weak handle to this object.
  Handle handle() const { return handle_; }
  /// True once the object is scheduled for destruction at the end of the frame.
  bool IsDestroyPending() const { return destroyPending_; }

 protected:
  friend class Scene;
  friend class Node;
  bool destroyPending_ = false;

 private:
  void Register();
  Handle handle_;
  int32_t instanceId_ = 0;
};

/// Live object count (for tests and leak checks).
size_t LiveObjectCount();
/// Objects made since the program started, destroyed ones included (for benchmarks).
int64_t MadeObjectCount();

/// A typed weak reference. Reads as null once the target is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : Handle{}) {}
  T* Get() const { return static_cast<T*>(h_.Get()); }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  Ref& operator=(T* p) {
    h_ = p ? static_cast<const Object*>(p)->handle() : Handle{};
    return *this;
  }
  const Handle& handle() const { return h_; }
  Handle& handle() { return h_; }

 private:
  Handle h_;
};

/// A weak handle of a scene node.
using NodeRef = Ref<Node>;

}  // namespace morvane
