// Assets: shared, named resources (materials, textures, sprites, clips, curves, meshes, fonts).
// Game code passes asset handles around and never looks inside those it does not own.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace morvane {

/// Base of every asset kind. Each kind declares `static constexpr const char* kKind`.
class Asset {
 public:
  virtual ~Asset() = default;
  virtual const char* Kind() const = 0;
  std::string name;
};

/// The process-wide asset table: assets by kind and name, created on demand by per-kind loaders.
class AssetLibrary {
 public:
  using Loader = std::function<std::shared_ptr<Asset>(const std::string& name)>;
  static AssetLibrary& Get();

  /// Registers an asset under its kind and name (replacing an earlier one).
  void Add(std::shared_ptr<Asset> a);
  /// The asset, loading it through the kind's loader when it is not there yet; null if unknown.
  std::shared_ptr<Asset> Find(const std::string& kind, const std::string& name);
  template <class A>
  std::shared_ptr<A> Find(const std::string& name) {
    return std::dynamic_pointer_cast<A>(Find(A::kKind, name));
  }
  void SetLoader(const std::string& kind, Loader l) { loaders_[kind] = std::move(l); }
  /// Drops every asset (loaders stay).
  void Clear() { assets_.clear(); }

 private:
  std::map<std::string, std::map<std::string, std::shared_ptr<Asset>>> assets_;
  std::map<std::string, Loader> loaders_;
};

}  // namespace morvane
