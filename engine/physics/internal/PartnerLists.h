// Short lists of partners, one per owner (a list is the index of its slot, -1 when empty). Each
// list is a contiguous run that a search reads straight through; emptied slots keep their room and
// serve the next list, so once they have grown to the busiest moment, adding and removing
// allocate nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace morvane::physics_internal {

template <class T>
class PartnerLists {
 public:
  void Add(int32_t& list, T value) {
    if (list < 0) list = TakeSlot();
    slots_[static_cast<size_t>(list)].push_back(value);
  }
  /// Removes one entry of value (the order of the rest may change); false when there is none.
  bool Remove(int32_t& list, T value) {
    if (list < 0) return false;
    std::vector<T>& v = slots_[static_cast<size_t>(list)];
    for (size_t i = v.size(); i-- > 0;)  // the newest first: they mostly go first
      if (v[i] == value) {
        v[i] = v.back();
        v.pop_back();
        if (v.empty()) Release(list);
        return true;
      }
    return false;
  }
  void Clear(int32_t& list) {
    if (list < 0) return;
    slots_[static_cast<size_t>(list)].clear();
    Release(list);
  }
  /// f may remove from other lists, not from this one.
  template <class F>
  void ForEach(int32_t list, F&& f) const {
    if (list < 0) return;
    const std::vector<T>& v = slots_[static_cast<size_t>(list)];
    for (size_t i = 0; i < v.size(); ++i) f(v[i]);
  }

 private:
  int32_t TakeSlot() {
    if (!free_.empty()) {
      const int32_t s = free_.back();
      free_.pop_back();
      return s;
    }
    slots_.emplace_back().reserve(kRoom);
    return static_cast<int32_t>(slots_.size() - 1);
  }
  void Release(int32_t& list) {
    free_.push_back(list);
    list = -1;
  }

  static constexpr size_t kRoom = 16;  // most lists stay within it, whichever slot they get
  std::vector<std::vector<T>> slots_;
  std::vector<int32_t> free_;
};

}  // namespace morvane::physics_internal
