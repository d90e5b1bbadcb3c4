/*
 * Looks up component factories and bindable methods by name, and runs the calls that scene data
 * attaches to an event. A call is stored as text: component type, method and argument, next to a
 * target node. Invoking the event resolves the target, finds the method through the registry and
 * runs it; the functions in listeners_ run after the stored calls.
 */
#include "engine/scene_data/ComponentRegistry.h"

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Reflect.h"

namespace morvane {

// Built on first use, so registrations made by static initialisers in other .cpp files work in
// whatever order they run.
ComponentRegistry& ComponentRegistry::Get() {
  static ComponentRegistry r;
  return r;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& typeName) const {
  auto it = factories_.find(typeName);
  return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
  std::vector<std::string> out;
  for (auto& [n, f] : factories_) out.push_back(n);
  return out;
}

const ComponentRegistry::Method* ComponentRegistry::FindMethod(const std::string& typeName,
                                                               const std::string& name) const {
  auto t = methods_.find(typeName);
  if (t == methods_.end()) return nullptr;
  auto m = t->second.find(name);
  return m == t->second.end() ? nullptr : &m->second;
}

void PersistentCall::Reflect(Reflector& r) {
  r.Field("target", target);
  r.Field("component", component);
  r.Field("method", method);
  r.Field("arg", arg);
}

void ActionEvent::Reflect(Reflector& r) { r.Field("calls", calls); }

void ActionEvent::Invoke() { Invoke(std::string()); }

void ActionEvent::Invoke(const std::string& dynamicArg) {
  auto& reg = ComponentRegistry::Get();
  // Copies: a call may rebind this event while it runs.
  std::vector<PersistentCall> bound = calls;
  for (auto& call : bound) {
    Node* n = call.target.Get();
    if (!n) continue;
    bool done = false;
    for (auto& c : n->components()) {
      if (c->IsDestroyPending()) continue;
      // An empty component name fits any type, so the first live component with such a method
      // takes the call.
      if (!call.component.empty() && call.component != c->TypeName()) continue;
      if (const auto* m = reg.FindMethod(c->TypeName(), call.method)) {
        (*m)(c.get(), call.arg.empty() ? dynamicArg : call.arg);
        done = true;
        break;
      }
    }
    if (!done) Log::Warning("unbound call " + call.component + "." + call.method + " on " + n->name());
  }
  std::vector<std::function<void()>> ls = listeners_;
  for (auto& f : ls) f();
}

}  // namespace morvane
