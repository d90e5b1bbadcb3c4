/*
 * Keeps shared assets in a table by kind, then name; Find fills gaps by running the kind's loader
 * and storing the result.
 */
#include "engine/core/Asset.h"

namespace morvane {

AssetLibrary& AssetLibrary::Get() {
  static AssetLibrary lib;
  return lib;
}

void AssetLibrary::Add(std::shared_ptr<Asset> a) {
  if (!a) return;
  assets_[a->Kind()][a->name] = std::move(a);
}

std::shared_ptr<Asset> AssetLibrary::Find(const std::string& kind, const std::string& name) {
  auto& byName = assets_[kind];
  auto it = byName.find(name);
  if (it != byName.end()) return it->second;
  auto l = loaders_.find(kind);
  if (l == loaders_.end()) return nullptr;
  std::shared_ptr<Asset> a = l->second(name);
  // A failed load isn't stored, so the next Find runs the loader again.
  if (a) {
    a->name = name;
    byName[name] = a;
  }
  return a;
}

}  // namespace morvane
