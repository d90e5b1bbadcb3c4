// A member held on the heap but copied like a value: a copy clones the held object, an assignment
// assigns into it (its address stays), a move moves its contents. It lets a class hold a record by
// value in meaning while its header only forward-declares the record's type; the holder declares
// its constructors, assignments and destructor in the header and defines them where the type is
// complete.
#pragma once

#include <memory>
#include <utility>

namespace morvane {

template <class T>
class ValueBox {
 public:
  ValueBox() : p_(std::make_unique<T>()) {}
  explicit ValueBox(T value) : p_(std::make_unique<T>(std::move(value))) {}
  ValueBox(const ValueBox& o) : p_(std::make_unique<T>(*o.p_)) {}
  // The source keeps a (moved-from) object, so no box is ever empty.
  ValueBox(ValueBox&& o) : p_(std::make_unique<T>(std::move(*o.p_))) {}
  ValueBox& operator=(const ValueBox& o) {
    *p_ = *o.p_;
    return *this;
  }
  ValueBox& operator=(ValueBox&& o) {
    if (this != &o) *p_ = std::move(*o.p_);
    return *this;
  }
  ~ValueBox() = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }
  T* get() { return p_.get(); }
  const T* get() const { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

}  // namespace morvane
