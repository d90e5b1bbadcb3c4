// Click actions and similar callbacks: calls bound in the scene data plus listeners added at run time.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace morvane {

class Reflector;

/// A call bound in the scene: a method of a component on a target node, with an optional argument.
struct PersistentCall {
  NodeRef target;
  std::string component;  ///< the component's type name
  std::string method;
  std::string arg;  ///< text of the argument, converted to the method's parameter type
  void Reflect(Reflector& r);
};

/// The calls a button or similar control makes when it fires.
class ActionEvent {
 public:
  void AddListener(std::function<void()> f) { listeners_.push_back(std::move(f)); }
  /// Removes the listeners added at run time and the calls bound in the scene.
  void RemoveAllListeners() {
    listeners_.clear();
    calls.clear();
  }
  /// Runs the bound calls, then the listeners, in order.
  void Invoke();
  /// The same, passing dynamicArg to every bound call whose own argument is empty (text fields
  /// hand their text over this way).
  void Invoke(const std::string& dynamicArg);
  size_t listenerCount() const { return listeners_.size() + calls.size(); }
  void Reflect(Reflector& r);

  std::vector<PersistentCall> calls;

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace morvane
