// Adding to a list of references without repeats, and taking an item out of one.
#pragma once

#include <algorithm>
#include <vector>

#include "engine/core/Object.h"

namespace morvane {

template <class T, class U>
void AppendOnce(std::vector<Ref<T>>& list, U* item) {
  for (auto& r : list)
    if (r.Get() == item) return;
  list.push_back(item);
}

template <class T, class U>
void EraseAll(std::vector<Ref<T>>& list, U* item) {
  list.erase(std::remove_if(list.begin(), list.end(), [item](const Ref<T>& r) { return r.Get() == item; }),
             list.end());
}

}  // namespace morvane
