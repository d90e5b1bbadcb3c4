// What the scene ends of both bridge channels share: one live component of each kind, and the
// reading of the messages the host delivers to it.
#pragma once

#include <string>

namespace morvane {

class Component;

/// The kind-wide state of one bridge component class.
class BridgeEnd {
 public:
  /// kind's flag (the class's public alreadyCreate) and the name its log lines carry.
  BridgeEnd(bool& alreadyCreate, const char* name) : alreadyCreate_(alreadyCreate), name_(name) {}

  /// In OnCreated: the first component of the kind takes it; a later one is destroyed at the end
  /// of the frame. False for such a duplicate, which then ignores everything.
  bool Claim(Component& c);
  /// In OnDestroyed: the owner frees the kind, so that a later scene can make its own.
  void Release(const Component& c);
  /// Splits an inbound "kind,payload" message; a malformed one is logged and gives false.
  bool Read(const std::string& msg, int& type, std::string& payload) const;

 private:
  bool& alreadyCreate_;
  const char* name_;
  const Component* owner_ = nullptr;
};

}  // namespace morvane
