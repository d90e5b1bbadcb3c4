// A copyable callable like std::function that keeps callables of up to Capacity bytes inside
// itself: the delayed actions' callbacks capture a few references, positions and rotations, which
// std::function would put on the heap every time an action starts.
#pragma once

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace morvane {

// Only declared, so a Signature that is not of the form R(Args...) does not compile.
template <class Signature, size_t Capacity = 64>
class SmallFunction;

namespace small_function_detail {
// std::function is a class, so the pointer tests in the converting constructor miss it; this trait
// picks it out for the empty check.
template <class T>
struct IsStdFunction : std::false_type {};
template <class S>
struct IsStdFunction<std::function<S>> : std::true_type {};
}  // namespace small_function_detail

// A null ops_ means empty. Otherwise ops_ points to the operations for the stored type, and
// buffer_ holds either the callable itself or a pointer to one on the heap. Capacity must
// therefore be at least the size of a pointer.
template <class R, class... Args, size_t Capacity>
class SmallFunction<R(Args...), Capacity> {
 public:
  SmallFunction() = default;
  SmallFunction(std::nullptr_t) {}
  // Excluding SmallFunction itself keeps a copy from a non-const object on the copy constructor
  // instead of wrapping one SmallFunction in another.
  template <
      class F, class D = std::decay_t<F>,
      class = std::enable_if_t<!std::is_same_v<D, SmallFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  SmallFunction(F&& f) {
    // An empty std::function or a null function pointer makes an empty callable, as with std::function.
    if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                  small_function_detail::IsStdFunction<D>::value) {
      if (!f) return;
    }
    // With the default Capacity, a nothrow-movable lambda with 64 bytes of captures stays in
    // buffer_; one with 72 goes to the heap.
    if constexpr (kInline<D>) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      ops_ = &kInlineOps<D>;
    } else {
      *reinterpret_cast<D**>(buffer_) = new D(std::forward<F>(f));
      ops_ = &kHeapOps<D>;
    }
  }
  SmallFunction(const SmallFunction& o) : ops_(o.ops_) {
    if (ops_) ops_->copy(o.buffer_, buffer_);
  }
  SmallFunction(SmallFunction&& o) noexcept : ops_(o.ops_) {
    if (ops_) ops_->move(o.buffer_, buffer_);
    // The move operation has already destroyed or handed over the source's callable, so the source
    // must become empty or its destructor would release it again.
    o.ops_ = nullptr;
  }
  SmallFunction& operator=(const SmallFunction& o) {
    if (this != &o) {
      // Copying may throw, so it happens in a temporary first; until it succeeds, the current
      // callable is untouched.
      SmallFunction copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  SmallFunction& operator=(SmallFunction&& o) noexcept {
    if (this != &o) {
      // Must come before ops_ is replaced, since the old table is what knows how to destroy the
      // old callable.
      Reset();
      ops_ = o.ops_;
      if (ops_) ops_->move(o.buffer_, buffer_);
      o.ops_ = nullptr;
    }
    return *this;
  }
  SmallFunction& operator=(std::nullptr_t) {
    Reset();
    return *this;
  }
  ~SmallFunction() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  // The const_cast lets a const SmallFunction run a callable that changes its own state, as
  // std::function does.
  R operator()(Args... args) const {
    if (!ops_) throw std::bad_function_call();
    return ops_->call(const_cast<unsigned char*>(buffer_), std::forward<Args>(args)...);
  }

 private:
  struct Ops {
    R (*call)(void* self, Args&&... args);
    void (*copy)(const void* from, void* to);
    void (*move)(void* from, void* to) noexcept;  // leaves nothing to destroy in from
    void (*destroy)(void* self) noexcept;
  };
  // The nothrow move is required because Ops::move is noexcept. Types that fail it live on the
  // heap, where moving only copies the pointer.
  template <class D>
  static constexpr bool kInline =
      sizeof(D) <= Capacity &&
      alignof(D) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<D>;
  template <class D>
  static constexpr Ops kInlineOps = {
      [](void* self, Args&&... args) -> R {
        return std::invoke(*static_cast<D*>(self), std::forward<Args>(args)...);
      },
      [](const void* from, void* to) { ::new (to) D(*static_cast<const D*>(from)); },
      [](void* from, void* to) noexcept {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* self) noexcept { static_cast<D*>(self)->~D(); },
  };
  template <class D>
  static constexpr Ops kHeapOps = {
      [](void* self, Args&&... args) -> R {
        return std::invoke(**static_cast<D**>(self), std::forward<Args>(args)...);
      },
      [](const void* from, void* to) { *static_cast<D**>(to) = new D(**static_cast<D* const*>(from)); },
      [](void* from, void* to) noexcept { *static_cast<D**>(to) = *static_cast<D**>(from); },
      [](void* self) noexcept { delete *static_cast<D**>(self); },
  };

  void Reset() {
    if (ops_) ops_->destroy(buffer_);
    ops_ = nullptr;
  }

  const Ops* ops_ = nullptr;
  // Left uninitialised while empty. The alignment matches the limit tested in kInline.
  alignas(std::max_align_t) unsigned char buffer_[Capacity];
};

}  // namespace morvane
