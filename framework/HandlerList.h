// Handler kinds of the hub and the subscribable lists that hold them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/BoxedValue.h"
#include "framework/SmallFunction.h"

namespace morvane {

class Node;
class UnitBase;

/// A game event between two units, with an optional value.
using Event_UnitAndUnit = std::function<void(const std::string& EventName, UnitBase* UnitTarget,
                                             UnitBase* UnitSource, const BoxedValue& _Object)>;
/// A scene-object lookup by group and entry name; null when unknown.
using GetSundriesEvent = std::function<Node*(const std::string& Class, const std::string& Name)>;
/// A callback given a node (for example the setup step of a spawn).
using ObejctEvent = std::function<void(Node* Object)>;
// The delayed actions' callbacks keep what they capture inside themselves (up to 64 bytes).
/// A callback without arguments.
using VoidEvent = SmallFunction<void()>;
/// A condition.
using BoolEvent = SmallFunction<bool()>;
/// A callback given a time in seconds.
using FloatEvent = SmallFunction<void(float time)>;

/// Identifies one subscription of a handler list; 0 is never handed out.
using HandlerToken = uint64_t;

template <class F>
class HandlerList;

/// Handlers called in subscription order. Subscribing hands out a token that unsubscribes.
/// A handler unsubscribed while the list is being raised is not called any more in that raise;
/// one subscribed meanwhile waits for the next raise.
template <class R, class... A>
class HandlerList<std::function<R(A...)>> {
 public:
  using Handler = std::function<R(A...)>;

  HandlerList() = default;
  /// Subscriptions belong to the running game, not to scene data: a copy starts empty.
  HandlerList(const HandlerList&) {}
  HandlerList& operator=(const HandlerList&) = delete;

  /// Appends a handler; the token removes it again.
  HandlerToken Subscribe(Handler h) {
    auto e = std::make_shared<Entry>();
    e->token = nextToken_++;
    e->fn = std::move(h);
    entries_.push_back(e);
    return e->token;
  }

  /// Removes the handler of that token; false when it is not subscribed.
  bool Unsubscribe(HandlerToken token) {
    for (size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i]->token != token || !entries_[i]->alive) continue;
      entries_[i]->alive = false;
      if (raising_ == 0) {
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      } else {
        dirty_ = true;
      }
      return true;
    }
    return false;
  }

  /// Number of subscribed handlers.
  size_t size() const {
    size_t n = 0;
    for (auto& e : entries_) n += e->alive ? 1 : 0;
    return n;
  }
  bool empty() const { return size() == 0; }
  /// Removes every handler.
  void Clear() {
    for (auto& e : entries_) e->alive = false;
    if (raising_ == 0)
      entries_.clear();
    else
      dirty_ = true;
  }

  /// Calls every handler in order; the result is the last handler's (a default value when none).
  R Invoke(A... args) {
    ++raising_;
    const size_t n = entries_.size();
    if constexpr (std::is_void_v<R>) {
      for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<Entry> e = entries_[i];  // the handler may change the list
        if (e->alive && e->fn) e->fn(args...);
      }
      Settle();
    } else {
      R result{};
      for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<Entry> e = entries_[i];
        if (e->alive && e->fn) result = e->fn(args...);
      }
      Settle();
      return result;
    }
  }

 private:
  struct Entry {
    HandlerToken token = 0;
    Handler fn;
    bool alive = true;
  };

  void Settle() {
    if (--raising_ > 0 || !dirty_) return;
    dirty_ = false;
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return !e->alive; });
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  HandlerToken nextToken_ = 1;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace morvane
