/*
 * Keeps named number pairs in a plain vector, searched from the front by name. Add is the only way
 * in here and relies on Get to choose between updating and appending.
 */
#include "framework/NumberGroup.h"

namespace morvane {

// The returned reference points into the vector, so a later append or removal can invalidate it.
NumberPack& NumberGroup::Add(const std::string& name, int32_t i, float f, bool isPlus) {
  NumberPack* p = Get(name);
  if (!p) {
    numberPacks.emplace_back(name, i, f);
    return numberPacks.back();
  }
  if (i != kKeepInt) {
    // Counters wrap like the 32-bit ints they are rather than overflow.
    p->intNumber =
        isPlus ? static_cast<int32_t>(static_cast<uint32_t>(p->intNumber) + static_cast<uint32_t>(i)) : i;
  }
  if (f != kKeepFloat) p->floatNumber = f;
  return *p;
}

NumberPack* NumberGroup::Get(const std::string& name) {
  for (auto& p : numberPacks)
    if (p.Name == name) return &p;
  return nullptr;
}

bool NumberGroup::Find(const std::string& name) const {
  for (auto& p : numberPacks)
    if (p.Name == name) return true;
  return false;
}

void NumberGroup::Remove(const std::string& name) {
  for (auto it = numberPacks.begin(); it != numberPacks.end(); ++it)
    if (it->Name == name) {
      numberPacks.erase(it);
      return;
    }
}

void NumberGroup::Remove(const NumberPack& pack) {
  // Compares addresses, not names: a copy of an entry matches nothing and removes nothing.
  for (auto it = numberPacks.begin(); it != numberPacks.end(); ++it)
    if (&*it == &pack) {
      numberPacks.erase(it);
      return;
    }
}

}  // namespace morvane
