// A list of run-time handlers that can be unsubscribed (the game's delegate lists).
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace morvane {

/// Handlers run in subscription order. Invoking works on a snapshot, so a handler may subscribe
/// or unsubscribe (itself or others) while the list runs; the change applies from the next call.
template <class... Args>
class HandlerList {
 public:
  using Fn = std::function<void(Args...)>;
  using Id = uint64_t;

  /// Subscribes f; the id unsubscribes it.
  Id Add(Fn f) {
    entries_.push_back({++lastId_, std::move(f)});
    return lastId_;
  }
  /// Unsubscribes; false when the id is not subscribed.
  bool Remove(Id id) {
    for (size_t i = 0; i < entries_.size(); ++i)
      if (entries_[i].id == id) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
        return true;
      }
    return false;
  }
  bool Contains(Id id) const {
    for (auto& e : entries_)
      if (e.id == id) return true;
    return false;
  }
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  /// Calls every handler with args.
  void Invoke(Args... args) const {
    if (entries_.empty()) return;
    std::vector<Entry> snapshot = entries_;
    for (auto& e : snapshot) e.fn(args...);
  }

 private:
  struct Entry {
    Id id;
    Fn fn;
  };
  std::vector<Entry> entries_;
  Id lastId_ = 0;
};

}  // namespace morvane
