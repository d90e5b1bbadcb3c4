// Field reflection: each component lists the fields the scene may set, by their given names.
// The same listing serves the scene loader, template instantiation (reference remapping) and dumps.
//
//   void Reflect(Reflector& r) override {
//     Base::Reflect(r);
//     r.Field("Speed", Speed);
//     r.Field("Joints", Joints);      // records with a Reflect(Reflector&) member
//   }
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/core/Node.h"

namespace morvane {

/// Enum value names, by value; specialise with MORVANE_ENUM_NAMES.
template <class E>
std::span<const char* const> EnumNames(E) {
  return {};
}

#define MORVANE_ENUM_NAMES(E, ...)                               \
  inline std::span<const char* const> EnumNames(E) {             \
    static constexpr const char* const kNames[] = {__VA_ARGS__}; \
    return kNames;                                               \
  }

/// Name of an enum value, or its number as text.
template <class E>
std::string EnumName(E e) {
  auto names = EnumNames(e);
  auto i = static_cast<int64_t>(e);
  if (i >= 0 && static_cast<size_t>(i) < names.size()) return names[i];
  return std::to_string(i);
}

/// What an object reference field may point at.
struct RefInfo {
  bool isNode;
  const char* typeName;
  Object* (*pick)(Node*);  ///< the referenced object of a node (the node, or a component of it)
};

template <class T>
RefInfo RefInfoOf() {
  if constexpr (std::is_same_v<T, Node>) {
    return {true, "Node", [](Node* n) -> Object* { return n; }};
  } else {
    return {false, T::kTypeName, [](Node* n) -> Object* { return n ? n->GetComponent<T>() : nullptr; }};
  }
}

struct ListAdapter {
  size_t size;
  std::function<void(size_t)> resize;
  std::function<void(size_t, Reflector&)> element;
};

struct AssetAdapter {
  const char* kind;
  std::function<std::shared_ptr<Asset>()> get;
  std::function<bool(std::shared_ptr<Asset>)> set;  ///< false when the asset is of the wrong type
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <class T>
struct IsSharedAsset : std::false_type {};
template <class T>
struct IsSharedAsset<std::shared_ptr<T>> : std::is_base_of<Asset, T> {};
template <class T>
struct IsStringMap : std::false_type {};
template <class V>
struct IsStringMap<std::map<std::string, V>> : std::true_type {};

template <class T>
concept Reflectable = requires(T t, Reflector& r) {
  t.Reflect(r);
};

/// A visitor of fields. Subclasses implement the primitive cases.
class Reflector {
 public:
  virtual ~Reflector() = default;

  virtual void Prim(const char* name, bool& v) = 0;
  virtual void Prim(const char* name, int32_t& v) = 0;
  virtual void Prim(const char* name, int64_t& v) = 0;
  virtual void Prim(const char* name, float& v) = 0;
  virtual void Prim(const char* name, std::string& v) = 0;
  virtual void Prim(const char* name, Vec2& v) = 0;
  virtual void Prim(const char* name, Vec3& v) = 0;
  virtual void Prim(const char* name, Quat& v) = 0;  ///< as Euler degrees in data
  virtual void Prim(const char* name, Rgba& v) = 0;
  virtual void Prim(const char* name, RectF& v) = 0;
  virtual void EnumField(const char* name, int64_t& v, std::span<const char* const> names) = 0;
  virtual void ObjectRef(const char* name, Handle& h, const RefInfo& info) = 0;
  virtual void AssetRef(const char* name, const AssetAdapter& a) = 0;
  virtual void List(const char* name, const ListAdapter& a) = 0;
  virtual void Record(const char* name, const std::function<void(Reflector&)>& reflect) = 0;
  /// A map from names to values (for tables such as behaviour weights).
  virtual void Map(const char* name, std::vector<std::string>& keys,
                   const std::function<void(size_t, Reflector&)>& value,
                   const std::function<void(size_t)>& resize) {
    (void)name;
    (void)keys;
    (void)value;
    (void)resize;
  }

  template <class T>
  void Field(const char* name, T& v) {
    if constexpr (std::is_enum_v<T>) {
      int64_t x = static_cast<int64_t>(v);
      EnumField(name, x, EnumNames(v));
      v = static_cast<T>(x);
    } else if constexpr (IsRef<T>::value) {
      ObjectRef(name, v.handle(), RefInfoOf<typename IsRef<T>::Target>());
    } else if constexpr (IsSharedAsset<T>::value) {
      using A = typename T::element_type;
      AssetRef(name, AssetAdapter{A::kKind, [&v] { return std::static_pointer_cast<Asset>(v); },
                                  [&v](std::shared_ptr<Asset> a) {
                                    if (!a) {
                                      v.reset();
                                      return true;
                                    }
                                    auto t = std::dynamic_pointer_cast<A>(a);
                                    if (!t) return false;
                                    v = t;
                                    return true;
                                  }});
    } else if constexpr (IsVector<T>::value) {
      List(name, ListAdapter{v.size(), [&v](size_t n) { v.resize(n); },
                             [&v](size_t i, Reflector& r) { r.Field("", v[i]); }});
    } else if constexpr (Reflectable<T>) {
      Record(name, [&v](Reflector& r) { v.Reflect(r); });
    } else if constexpr (std::is_same_v<T, double>) {
      float f = static_cast<float>(v);
      Prim(name, f);
      v = f;
    } else {
      Prim(name, v);
    }
  }

  /// An ordered string-keyed table (kept as parallel vectors by the owner).
  template <class V>
  void Table(const char* name, std::vector<std::string>& keys, std::vector<V>& values) {
    Map(
        name, keys, [&values](size_t i, Reflector& r) { r.Field("", values[i]); },
        [&values, &keys](size_t n) {
          values.resize(n);
          keys.resize(n);
        });
  }
};

/// A reflector that does nothing for every field; subclasses override what they need.
class NullReflector : public Reflector {
 public:
  void Prim(const char*, bool&) override {}
  void Prim(const char*, int32_t&) override {}
  void Prim(const char*, int64_t&) override {}
  void Prim(const char*, float&) override {}
  void Prim(const char*, std::string&) override {}
  void Prim(const char*, Vec2&) override {}
  void Prim(const char*, Vec3&) override {}
  void Prim(const char*, Quat&) override {}
  void Prim(const char*, Rgba&) override {}
  void Prim(const char*, RectF&) override {}
  void EnumField(const char*, int64_t&, std::span<const char* const>) override {}
  void ObjectRef(const char*, Handle&, const RefInfo&) override {}
  void AssetRef(const char*, const AssetAdapter&) override {}
  void List(const char*, const ListAdapter& a) override {
    for (size_t i = 0; i < a.size; ++i) a.element(i, *this);
  }
  void Record(const char*, const std::function<void(Reflector&)>& reflect) override { reflect(*this); }
  void Map(const char*, std::vector<std::string>& keys, const std::function<void(size_t, Reflector&)>& value,
           const std::function<void(size_t)>&) override {
    for (size_t i = 0; i < keys.size(); ++i) value(i, *this);
  }
};

/// Rewrites references that point into a copied tree so that they point at the copies. The pairs
/// (original, copy) are sorted by original.
class RemapReflector : public NullReflector {
 public:
  using Pairs = std::vector<std::pair<const Object*, Object*>>;
  explicit RemapReflector(const Pairs& sorted) : pairs_(sorted) {}
  void ObjectRef(const char*, Handle& h, const RefInfo&) override {
    Object* o = h.Get();
    if (!o) return;
    auto it = std::lower_bound(
        pairs_.begin(), pairs_.end(), o,
        [](const std::pair<const Object*, Object*>& p, const Object* x) { return p.first < x; });
    if (it != pairs_.end() && it->first == o) h = it->second->handle();
  }

 private:
  const Pairs& pairs_;
};

}  // namespace morvane
