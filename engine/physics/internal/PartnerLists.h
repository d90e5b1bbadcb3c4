// Short lists of partners, one per owner (a list is an index into the pool, -1 when empty), in one
// pool that recycles its nodes: once it has grown to the busiest moment, adding and removing
// allocate nothing. The newest partner comes first.
#pragma once

#include <cstdint>
#include <vector>

namespace morvane::physics_internal {

template <class T>
class PartnerLists {
 public:
  void Add(int32_t& list, T value) {
    const int32_t n = Take();
    nodes_[static_cast<size_t>(n)] = {value, list};
    list = n;
  }
  /// Removes one entry of value; false when there is none.
  bool Remove(int32_t& list, T value) {
    for (int32_t* at = &list; *at >= 0; at = &nodes_[static_cast<size_t>(*at)].next)
      if (nodes_[static_cast<size_t>(*at)].value == value) {
        const int32_t n = *at;
        *at = nodes_[static_cast<size_t>(n)].next;
        Free(n);
        return true;
      }
    return false;
  }
  void Clear(int32_t& list) {
    while (list >= 0) {
      const int32_t n = list;
      list = nodes_[static_cast<size_t>(n)].next;
      Free(n);
    }
  }
  template <class F>
  void ForEach(int32_t list, F&& f) const {
    for (int32_t n = list; n >= 0; n = nodes_[static_cast<size_t>(n)].next)
      f(nodes_[static_cast<size_t>(n)].value);
  }

 private:
  struct Entry {
    T value;
    int32_t next;
  };
  int32_t Take() {
    if (free_ >= 0) {
      const int32_t n = free_;
      free_ = nodes_[static_cast<size_t>(n)].next;
      return n;
    }
    nodes_.push_back({});
    return static_cast<int32_t>(nodes_.size() - 1);
  }
  void Free(int32_t n) {
    nodes_[static_cast<size_t>(n)].next = free_;
    free_ = n;
  }

  std::vector<Entry> nodes_;
  int32_t free_ = -1;
};

}  // namespace morvane::physics_internal
