// The registry of component types (by name) and of the methods that scene data may bind to.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace morvane {

class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Method = std::function<void(Component*, const std::string& arg)>;
  static ComponentRegistry& Get();

  template <class T>
  void Register() {
    factories_[T::kTypeName] = [] { return std::make_unique<T>(); };
  }
  /// Creates a component by type name, or null when the name is unknown.
  std::unique_ptr<Component> Create(const std::string& typeName) const;
  bool Has(const std::string& typeName) const { return factories_.count(typeName) > 0; }
  std::vector<std::string> TypeNames() const;

  /// Binds a callable method of T under a name; the argument text is converted for it.
  template <class T>
  void AddMethod(const std::string& name, void (T::*m)()) {
    methods_[T::kTypeName][name] = [m](Component* c, const std::string&) { (static_cast<T*>(c)->*m)(); };
  }
  template <class T>
  void AddMethod(const std::string& name, void (T::*m)(std::string)) {
    methods_[T::kTypeName][name] = [m](Component* c, const std::string& a) { (static_cast<T*>(c)->*m)(a); };
  }
  template <class T>
  void AddMethod(const std::string& name, void (T::*m)(const std::string&)) {
    methods_[T::kTypeName][name] = [m](Component* c, const std::string& a) { (static_cast<T*>(c)->*m)(a); };
  }
  template <class T>
  void AddMethod(const std::string& name, void (T::*m)(int)) {
    methods_[T::kTypeName][name] = [m](Component* c, const std::string& a) {
      (static_cast<T*>(c)->*m)(static_cast<int>(std::strtol(a.c_str(), nullptr, 10)));
    };
  }
  template <class T>
  void AddMethod(const std::string& name, void (T::*m)(float)) {
    methods_[T::kTypeName][name] = [m](Component* c, const std::string& a) {
      (static_cast<T*>(c)->*m)(std::strtof(a.c_str(), nullptr));
    };
  }
  template <class T>
  void AddMethod(const std::string& name, void (T::*m)(bool)) {
    methods_[T::kTypeName][name] = [m](Component* c, const std::string& a) {
      (static_cast<T*>(c)->*m)(a == "true" || a == "1");
    };
  }
  /// The bound method of that type and name, or null.
  const Method* FindMethod(const std::string& typeName, const std::string& name) const;

 private:
  std::map<std::string, Factory> factories_;
  std::map<std::string, std::map<std::string, Method>> methods_;
};

}  // namespace morvane

#define MORVANE_CONCAT_INNER(a, b) a##b
#define MORVANE_CONCAT(a, b) MORVANE_CONCAT_INNER(a, b)
/// Registers a component type by its name (at namespace scope in the type's .cpp).
#define MORVANE_REGISTER_COMPONENT(T)                                            \
  static const bool MORVANE_CONCAT(kMorvaneRegistered_, __COUNTER__) = [] {         \
    ::morvane::ComponentRegistry::Get().Register<T>();                           \
    return true;                                                                 \
  }()
